#pragma once
// Requests, answers and errors of the HTTP client. Header names keep their case; lookups ignore it.
#include <QByteArray>
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Case-insensitive header access.
const std::string* findHeader(const Headers& headers, std::string_view name);
void setHeader(Headers& headers, const std::string& name, const std::string& value);
void removeHeader(Headers& headers, std::string_view name);

struct HttpRequest {
  std::string method = "GET";
  std::string path;  // relative to the client's base address, or a full URL
  std::vector<std::pair<std::string, std::string>> query;
  Headers headers;
  std::optional<Json> jsonBody;   // encoded as JSON when set
  QByteArray rawBody;             // sent as is otherwise
  Json extra = Json::object();    // per-request options of the interceptors ("skip_auth", …)
  std::string uri;                // filled by the client before the interceptors see the request

  bool extraFlag(const char* key) const;
};

struct HttpResponse {
  int statusCode = 0;
  Headers headers;  // one entry per header, values joined with ", "
  QByteArray body;
  Json data;  // the decoded JSON body, or null
  HttpRequest request;
};

struct HttpError {
  enum class Kind { connectionTimeout, sendTimeout, receiveTimeout, badResponse, connectionError, cancel, unknown };
  Kind kind = Kind::unknown;
  std::string message;
  std::optional<HttpResponse> response;
  HttpRequest request;
};

}  // namespace kestrun::http
