#include "core/http/api_error.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/kernel/errors.h"

namespace kestrun {

ApiError ApiError::fromJson(const Json& json) {
  if (!json.is_object()) throw TypeError("An API error must be a JSON object");
  ApiError error;
  error.errorCode = json_fields::text(json, "errorCode", "proxyError");
  error.message = json_fields::text(json, "message", "An unknown error occurred");
  if (const Json* details = json_fields::optObject(json, "details")) error.details = *details;
  return error;
}

Json ApiError::toJson() const {
  Json json = Json::object();
  json["errorCode"] = errorCode;
  json["message"] = message;
  json["details"] = details ? *details : Json(nullptr);
  json["httpStatus"] = httpStatus ? Json(*httpStatus) : Json(nullptr);
  return json;
}

ApiError ApiError::copyWith(std::optional<int> status) const {
  ApiError copy = *this;
  if (status) copy.httpStatus = status;
  return copy;
}

}  // namespace kestrun
