#pragma once
// The typed failure of a chat-model request: its status, what the error body says, and the kind the chat
// turns into its own words.
#include <QByteArray>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

#include "core/kernel/json.h"
#include "core/local_agent_core/agent/agent_structured_error.h"

namespace kestrun::http {
struct HttpError;
}

namespace kestrun::agent {

// Value names "sessionExpired", "forbidden", "consentRequired", "network", "other".
enum class LLMHttpErrorKind { sessionExpired, forbidden, consentRequired, network, other };
std::string llmHttpErrorKindName(LLMHttpErrorKind kind);

class LLMHttpException : public std::runtime_error, public AgentStructuredError {
 public:
  LLMHttpException(std::optional<int> statusCode, std::optional<std::string> errorCode,
                   std::optional<std::string> detail, Json body, LLMHttpErrorKind kind);

  static LLMHttpException fromHttpFailure(const http::HttpError& failure);
  // The error body: a JSON object, else its trimmed text, else null.
  static Json decodeErrorBody(const Json& data);
  static Json decodeErrorBody(const QByteArray& bytes);
  struct Extracted {
    std::optional<std::string> code;
    std::optional<std::string> detail;
  };
  static Extracted extractFromBody(const Json& body);
  static std::optional<LLMHttpErrorKind> kindFromEventData(const Json& data);

  std::string eventMessage() const override;
  Json eventData() const override;
  std::string toString() const;

  std::optional<int> statusCode;
  std::optional<std::string> errorCode;
  std::optional<std::string> detail;
  Json body;
  LLMHttpErrorKind kind;
};

}  // namespace kestrun::agent
