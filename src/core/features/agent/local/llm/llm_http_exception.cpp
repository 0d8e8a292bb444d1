#include "core/features/agent/local/llm/llm_http_exception.h"

#include <QByteArray>
#include <QString>

#include "core/http/http_types.h"

namespace kestrun::agent {

namespace {

std::string trimmed(const std::string& text) {
  const auto begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string::npos) return {};
  return text.substr(begin, text.find_last_not_of(" \t\r\n") - begin + 1);
}

// A value as trimmed text; nothing when missing, null or blank.
std::optional<std::string> textOf(const Json& object, const char* key) {
  if (!object.is_object() || !object.contains(key) || object[key].is_null()) return std::nullopt;
  const Json& value = object[key];
  std::string text = trimmed(value.is_string() ? value.get<std::string>() : value.dump());
  if (text.empty()) return std::nullopt;
  return text;
}

std::optional<std::string> firstOf(const Json& object, const char* a, const char* b) {
  if (auto v = textOf(object, a)) return v;
  return textOf(object, b);
}

Json bodyFromText(const std::string& raw) {
  const std::string text = trimmed(raw);
  if (text.empty()) return nullptr;
  Json decoded = Json::parse(text, nullptr, false);
  if (!decoded.is_discarded() && decoded.is_object()) return decoded;
  return text;
}

}  // namespace

std::string llmHttpErrorKindName(LLMHttpErrorKind kind) {
  switch (kind) {
    case LLMHttpErrorKind::sessionExpired: return "sessionExpired";
    case LLMHttpErrorKind::forbidden: return "forbidden";
    case LLMHttpErrorKind::consentRequired: return "consentRequired";
    case LLMHttpErrorKind::network: return "network";
    case LLMHttpErrorKind::other: break;
  }
  return "other";
}

LLMHttpException::LLMHttpException(std::optional<int> status, std::optional<std::string> code,
                                   std::optional<std::string> detailText, Json errorBody, LLMHttpErrorKind errorKind)
    : std::runtime_error(""),
      statusCode(status),
      errorCode(std::move(code)),
      detail(std::move(detailText)),
      body(std::move(errorBody)),
      kind(errorKind) {
  static_cast<std::runtime_error&>(*this) = std::runtime_error(toString());
}

LLMHttpException LLMHttpException::fromHttpFailure(const http::HttpError& failure) {
  std::optional<int> status;
  Json body = nullptr;
  if (failure.response) {
    status = failure.response->statusCode;
    body = failure.response->data.is_object() ? failure.response->data : decodeErrorBody(failure.response->body);
  }
  Extracted extracted = extractFromBody(body);
  LLMHttpErrorKind kind = LLMHttpErrorKind::other;
  if (failure.kind == http::HttpError::Kind::cancel)
    kind = LLMHttpErrorKind::other;
  else if (!status)
    kind = LLMHttpErrorKind::network;
  else if (*status == 401)
    kind = LLMHttpErrorKind::sessionExpired;
  else if (*status == 403)
    kind = LLMHttpErrorKind::forbidden;
  else if (*status == 428)
    kind = LLMHttpErrorKind::consentRequired;
  return LLMHttpException(status, extracted.code, extracted.detail, std::move(body), kind);
}

Json LLMHttpException::decodeErrorBody(const Json& data) {
  if (data.is_object()) return data;
  if (data.is_string()) return bodyFromText(data.get<std::string>());
  return nullptr;
}

Json LLMHttpException::decodeErrorBody(const QByteArray& bytes) {
  // Malformed UTF-8 is replaced rather than failing the whole body.
  return bodyFromText(QString::fromUtf8(bytes).toStdString());
}

LLMHttpException::Extracted LLMHttpException::extractFromBody(const Json& body) {
  Extracted out;
  if (body.is_string()) {
    std::string text = trimmed(body.get<std::string>());
    if (!text.empty()) out.detail = std::move(text);
    return out;
  }
  if (!body.is_object()) return out;
  out.code = firstOf(body, "errorCode", "code");
  out.detail = firstOf(body, "message", "detail");
  const Json error = body.contains("error") ? body["error"] : Json();
  if (error.is_object()) {
    if (!out.code) out.code = firstOf(error, "errorCode", "code");
    if (!out.detail) out.detail = firstOf(error, "message", "detail");
  } else if (!out.detail) {
    out.detail = textOf(body, "error");
  }
  return out;
}

std::optional<LLMHttpErrorKind> LLMHttpException::kindFromEventData(const Json& data) {
  if (!data.is_object() || data.value("type", Json()) != "llm_http_error") return std::nullopt;
  const Json kind = data.value("kind", Json());
  for (auto k : {LLMHttpErrorKind::sessionExpired, LLMHttpErrorKind::forbidden, LLMHttpErrorKind::consentRequired,
                 LLMHttpErrorKind::network, LLMHttpErrorKind::other})
    if (kind.is_string() && kind.get<std::string>() == llmHttpErrorKindName(k)) return k;
  return LLMHttpErrorKind::other;
}

std::string LLMHttpException::eventMessage() const {
  switch (kind) {
    case LLMHttpErrorKind::sessionExpired: return "Your session has expired. Sign in again to continue.";
    case LLMHttpErrorKind::forbidden: return "Your account is not allowed to use this feature right now.";
    case LLMHttpErrorKind::consentRequired:
      return "Cloud AI permission needs to be renewed. Send your message again to review it.";
    case LLMHttpErrorKind::network: return "Could not reach the AI service. Check your connection and try again.";
    case LLMHttpErrorKind::other: break;
  }
  if (!detail || detail->empty()) return "The AI service returned an error. Please try again.";
  std::string text = "Model provider request failed";
  if (statusCode) text += " (HTTP " + std::to_string(*statusCode) + ")";
  return text + ": " + *detail;
}

Json LLMHttpException::eventData() const {
  Json data = Json::object();
  data["type"] = "llm_http_error";
  data["kind"] = llmHttpErrorKindName(kind);
  if (statusCode) data["statusCode"] = *statusCode;
  if (errorCode) data["errorCode"] = *errorCode;
  if (detail) data["detail"] = *detail;
  return data;
}

std::string LLMHttpException::toString() const {
  std::string text = "LLMHttpException(status: " + (statusCode ? std::to_string(*statusCode) : std::string("null")) +
                     ", kind: " + llmHttpErrorKindName(kind);
  if (errorCode) text += ", code: " + *errorCode;
  if (detail) text += ", detail: " + *detail;
  return text + ")";
}

}  // namespace kestrun::agent
