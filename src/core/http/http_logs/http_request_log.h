#pragma once
// One recorded request of the hosted-service client. Immutable: changes make a copy.
#include <map>
#include <optional>
#include <string>

#include "core/kernel/date_time.h"

namespace kestrun::http {

struct HttpRequestLog {
  std::string id;
  std::string method;
  std::string url;
  std::optional<int> statusCode;
  DateTime timestamp;
  std::optional<int64_t> duration;  // milliseconds
  std::map<std::string, std::string> requestHeaders;
  std::optional<std::map<std::string, std::string>> responseHeaders;
  std::optional<std::string> errorMessage;

  // An argument that is not given keeps the old value.
  HttpRequestLog copyWith(std::optional<int> statusCode = {}, std::optional<int64_t> duration = {},
                          std::optional<std::map<std::string, std::string>> responseHeaders = {},
                          std::optional<std::string> errorMessage = {}) const;
};

}  // namespace kestrun::http
