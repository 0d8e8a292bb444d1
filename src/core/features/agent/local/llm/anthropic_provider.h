#pragma once
// The chat-model provider of servers that speak the Anthropic messages protocol: Anthropic itself with the
// user's key, and the cloud proxy when its model name selects that format.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/features/agent/local/llm/openai_compatible_provider.h"
#include "core/local_agent_core/llm/llm_provider.h"

namespace kestrun::http {
class HttpClient;
class CancelToken;
struct HttpRequest;
}  // namespace kestrun::http

namespace kestrun::agent {

struct AnthropicConfig {
  std::string apiKey;  // "x-api-key"; empty for the cloud proxy
  std::string model;
  std::string baseUrl;  // requests go to the base followed by "/v1/messages"
  std::string anthropicVersion = "2023-06-01";
  std::chrono::milliseconds timeout{120'000};
};

// Turns an Anthropic messages event stream into stream events. Malformed UTF-8 or a tool-use block without
// a text id or name throws; the caller ends the stream with that error.
class AnthropicSseParser {
 public:
  using Emit = std::function<void(LLMStreamEvent)>;
  AnthropicSseParser(std::string model, Emit onEvent);

  // True once the message has ended ("message_stop") or the server sent an error event.
  bool feed(std::string_view piece);
  // The body ended; ends the message when it has not ended yet.
  void finish();
  bool ended() const { return ended_; }

 private:
  void line(const std::string& text);
  void dispatch(const Json& data);
  void end();

  std::string model_;
  Emit emit_;
  SseLineReader reader_;
  ToolCallBuffers buffers_;
  std::string event_;
  std::optional<LLMUsage> usage_;
  bool ended_ = false;
};

// "input_tokens" and "output_tokens", the total only when both are there; none for a value that is no object.
std::optional<LLMUsage> parseAnthropicUsage(const Json& usage);

class AnthropicProvider : public LLMProvider {
 public:
  // Without a client the provider makes its own (key and version headers, 120 s time-outs); an injected
  // client brings its own headers.
  explicit AnthropicProvider(AnthropicConfig config, std::shared_ptr<http::HttpClient> client = nullptr);
  ~AnthropicProvider() override;

  const AnthropicConfig& config() const { return config_; }
  std::string providerId() const override { return "anthropic_" + config_.model; }
  std::shared_ptr<LLMStream> chatCompletion(const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
                                            const std::optional<std::vector<LLMToolDefinition>>& tools) override;
  QFuture<LLMMessage> complete(const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
                               const std::optional<std::vector<LLMToolDefinition>>& tools = std::nullopt) override;
  // Closes the stream of the call in progress at once; its request is abandoned without further events.
  void cancel() override;
  void dispose() override {}

  // The request body, keys in wire order; `streaming` false gives the one-shot form (no "stream", no
  // "tool_choice").
  Json requestBody(const std::vector<LLMMessage>& messages, const LLMCompletionOptions& options,
                   const std::optional<std::vector<LLMToolDefinition>>& tools, bool streaming) const;
  // The one-shot answer's assistant message.
  static LLMMessage messageFromResponse(const Json& response);

 private:
  void prepare(http::HttpRequest& request) const;

  AnthropicConfig config_;
  std::shared_ptr<http::HttpClient> client_;
  bool ownClient_ = false;
  std::weak_ptr<LLMStream> inProgress_;
  std::shared_ptr<http::CancelToken> inFlight_;
};

}  // namespace kestrun::agent
