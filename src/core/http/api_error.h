#pragma once
// The error record of Kestrun Cloud answers and of the local REST API: a code, a message, optional
// details and the HTTP status it came with.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun {

struct ApiError {
  std::string errorCode;
  std::string message;
  std::optional<Json> details;  // a JSON object
  std::optional<int> httpStatus;

  // Reads "errorCode" (missing: "proxyError"), "message" (missing: "An unknown error occurred") and
  // "details"; never a status. A value of the wrong kind throws TypeError.
  static ApiError fromJson(const Json& json);
  // errorCode, message, details, httpStatus.
  Json toJson() const;
  // The status replaced when one is given.
  ApiError copyWith(std::optional<int> httpStatus) const;

  bool operator==(const ApiError&) const = default;
};

}  // namespace kestrun
