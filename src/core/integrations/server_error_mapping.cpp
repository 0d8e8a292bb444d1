#include "core/integrations/server_error_mapping.h"

#include <nlohmann/json.hpp>

#include "core/http/http_types.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

// The body as a JSON object: the client's decoded body, else the raw bytes when they hold one.
std::optional<Json> jsonObjectBody(const http::HttpResponse& response) {
  if (response.data.is_object()) return response.data;
  if (response.body.isEmpty()) return std::nullopt;
  Json parsed = Json::parse(response.body.constData(), response.body.constData() + response.body.size(), nullptr,
                            /*allow_exceptions=*/false);
  if (parsed.is_object()) return parsed;
  return std::nullopt;
}

ApiError fromStatus(int status) {
  const auto make = [status](const char* code, const char* message) {
    return ApiError{code, message, std::nullopt, status > 0 ? std::optional<int>(status) : std::nullopt};
  };
  switch (status) {
    case 400: return make("badRequest", "Bad request to API");
    case 401: return make("integrationUnauthorized", "Unauthorized - token may be expired");
    case 403: return make("integrationForbidden", "Forbidden - insufficient permissions");
    case 404: return make("resourceNotFound", "Resource not found");
    case 409: return make("versionConflict", "Conflict - the resource was modified by another client");
    case 429: return make("rateLimitExceeded", "Rate limit exceeded - please try again later");
    case 500: return make("providerApiError", "Server error - please try again later");
    case 502:
    case 503:
    case 504: return make("providerApiError", "Service temporarily unavailable");
    default: return make("proxyError", "An error occurred");
  }
}

}  // namespace

ApiError parseApiError(const http::HttpResponse* response) {
  if (!response) return ApiError{"proxyError", "No response from server", std::nullopt, std::nullopt};
  if (const auto body = jsonObjectBody(*response)) {
    try {
      return ApiError::fromJson(*body).copyWith(response->statusCode > 0 ? std::optional<int>(response->statusCode)
                                                                         : std::nullopt);
    } catch (const std::exception& e) {
      getLogger().warning("Failed to parse API error response", e.what());
    }
  }
  return fromStatus(response->statusCode);
}

ApiError parseApiError(const http::HttpError& error) {
  return parseApiError(error.response ? &*error.response : nullptr);
}

std::string getUserFriendlyMessage(const std::string& errorCode, const std::string& integrationName) {
  const std::string& n = integrationName;
  if (errorCode == "integrationNotActive") return "Please connect your " + n + " account first";
  if (errorCode == "integrationTokenExpired" || errorCode == "integrationUnauthorized")
    return "Your " + n + " connection has expired. Please reconnect.";
  if (errorCode == "integrationForbidden") return "You need to grant additional permissions for " + n;
  if (errorCode == "rateLimitExceeded") return "Too many requests to " + n + ". Please try again in a few moments.";
  if (errorCode == "providerApiError") return "The " + n + " service is temporarily unavailable. Please try again.";
  if (errorCode == "invalidProxyPath" || errorCode == "badRequest") return "Invalid request to " + n + " API";
  if (errorCode == "resourceNotFound") return "Resource not found in " + n;
  if (errorCode == "proxyError") return "An unexpected error occurred. Please try again later.";
  return "An error occurred with " + n;
}

}  // namespace kestrun
