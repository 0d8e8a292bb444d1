#pragma once
// The chat models an endpoint offers, for the agent settings' model picker: OpenAI, an Ollama server and
// an LM Studio server. Each failure of the request is a LocalServerApiException whose message the screen
// shows; an invalid base URL or answer is a FormatError.
#include <QFuture>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/kernel/json.h"

namespace kestrun::http {
class HttpClient;
}

namespace kestrun::agent {

struct LmStudioModel {
  std::string id;           // the model name stored in the settings
  std::string displayName;  // shown in the picker
  bool operator==(const LmStudioModel&) const = default;
};

class LocalServerApiException : public std::runtime_error {
 public:
  LocalServerApiException(std::string message, std::string request)
      : std::runtime_error(message), message_(std::move(message)), request_(std::move(request)) {}
  const std::string& message() const { return message_; }
  const std::string& request() const { return request_; }
  // "<message> Request: <uri>"
  std::string toString() const { return message_ + " Request: " + request_; }

 private:
  std::string message_;
  std::string request_;
};

// The shared request and answer handling; the three clients differ in address, header rule and parsing.
class ModelListApi {
 public:
  struct Timeouts {
    std::chrono::milliseconds connect{10'000};
    std::chrono::milliseconds receive{10'000};
  };
  virtual ~ModelListApi();

  // The models, sorted by display name; fails as described above.
  QFuture<std::vector<LmStudioModel>> listModels(const std::string& apiKey, const std::string& baseUrl);
  // The address listModels asks; throws FormatError for a base without scheme or host.
  virtual std::string modelsUri(const std::string& baseUrl) const = 0;

 protected:
  ModelListApi(std::string serviceName, Timeouts timeouts);
  // "OpenAI", "Ollama", "LM Studio": in the error texts.
  const std::string& serviceName() const { return serviceName_; }
  virtual bool alwaysSendsKey() const { return false; }
  virtual std::string unauthorisedMessage(int status) const;
  // The models of a decoded answer, unsorted; a free function, so an answer may outlive the client.
  using Parser = std::vector<LmStudioModel> (*)(const Json& answer);
  virtual Parser parser() const = 0;
  // Scheme and host are required.
  std::string checkedBase(const std::string& baseUrl) const;

 private:
  std::string serviceName_;
  std::shared_ptr<http::HttpClient> client_;
};

class OpenAiApi final : public ModelListApi {
 public:
  explicit OpenAiApi(Timeouts timeouts = {}) : ModelListApi("OpenAI", timeouts) {}
  std::string modelsUri(const std::string& baseUrl) const override;
  // Chat models only: "gpt-", "o1-", "o3-", "o4-" and "chatgpt-" names.
  static bool isChatModel(const std::string& id);

 protected:
  bool alwaysSendsKey() const override { return true; }
  std::string unauthorisedMessage(int status) const override;
  Parser parser() const override;
};

class OllamaApi final : public ModelListApi {
 public:
  explicit OllamaApi(Timeouts timeouts = {}) : ModelListApi("Ollama", timeouts) {}
  std::string modelsUri(const std::string& baseUrl) const override;

 protected:
  Parser parser() const override;
};

class LmStudioApi final : public ModelListApi {
 public:
  explicit LmStudioApi(Timeouts timeouts = {}) : ModelListApi("LM Studio", timeouts) {}
  std::string modelsUri(const std::string& baseUrl) const override;

 protected:
  Parser parser() const override;
};

}  // namespace kestrun::agent
