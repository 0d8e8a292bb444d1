#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/http/http_types.h"
#include "core/integrations/server_error_mapping.h"
#include "support/log_capture.h"

using namespace kestrun;

namespace {

http::HttpResponse answer(int status, const std::string& body, bool decodedAsJson) {
  http::HttpResponse r;
  r.statusCode = status;
  r.body = QByteArray::fromStdString(body);
  if (decodedAsJson) r.data = Json::parse(body, nullptr, false);
  return r;
}

}  // namespace

TEST(ServerErrorMappingTest, ParseApiErrorPrefersAJsonBodyAndElseMapsTheStatus) {
  struct Case {
    const char* label;
    std::optional<http::HttpResponse> response;
    ApiError expected;
  };
  const std::vector<Case> cases{
      {"no answer", std::nullopt, {"proxyError", "No response from server", std::nullopt, std::nullopt}},
      {"401 with only a message", answer(401, R"({"message":"expired"})", true), {"proxyError", "expired", std::nullopt, 401}},
      {"full body", answer(403, R"({"errorCode":"integrationNotActive","message":"Connect first","details":{"svc":"oura"}})", true),
       {"integrationNotActive", "Connect first", Json{{"svc", "oura"}}, 403}},
      {"JSON body the client did not decode", answer(429, R"({"errorCode":"rateLimitExceeded"})", false),
       {"rateLimitExceeded", "An unknown error occurred", std::nullopt, 429}},
      {"503 with HTML", answer(503, "<html>Bad gateway</html>", false),
       {"providerApiError", "Service temporarily unavailable", std::nullopt, 503}},
      {"418 with an empty body", answer(418, "", false), {"proxyError", "An error occurred", std::nullopt, 418}},
      {"JSON list body", answer(404, "[1,2]", true), {"resourceNotFound", "Resource not found", std::nullopt, 404}},
      {"400", answer(400, "", false), {"badRequest", "Bad request to API", std::nullopt, 400}},
      {"409", answer(409, "", false),
       {"versionConflict", "Conflict - the resource was modified by another client", std::nullopt, 409}},
      {"500", answer(500, "", false), {"providerApiError", "Server error - please try again later", std::nullopt, 500}},
      {"502", answer(502, "", false), {"providerApiError", "Service temporarily unavailable", std::nullopt, 502}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(parseApiError(c.response ? &*c.response : nullptr), c.expected);
  }
}

TEST(ServerErrorMappingTest, AnUnreadableErrorBodyFallsBackToTheStatus) {
  kestrun::testing::LogCapture logs;
  const auto response = answer(401, R"({"errorCode":42,"message":"x"})", true);
  EXPECT_EQ(parseApiError(&response),
            (ApiError{"integrationUnauthorized", "Unauthorized - token may be expired", std::nullopt, 401}));
  EXPECT_TRUE(logs.contains("Failed to parse API error response"));

  http::HttpError failed;
  failed.kind = http::HttpError::Kind::connectionTimeout;
  EXPECT_EQ(parseApiError(failed).message, "No response from server");
  failed.response = answer(502, "", false);
  EXPECT_EQ(parseApiError(failed).httpStatus, 502);
}

TEST(ServerErrorMappingTest, ApiErrorForms) {
  const ApiError error{"badRequest", "Bad request to API", std::nullopt, 400};
  EXPECT_EQ(error.toJson().dump(), R"({"errorCode":"badRequest","message":"Bad request to API","details":null,"httpStatus":400})");
  EXPECT_EQ(error.copyWith(std::nullopt).httpStatus, 400);
  EXPECT_EQ(error.copyWith(404).httpStatus, 404);
  EXPECT_EQ(ApiError::fromJson(Json::object()), (ApiError{"proxyError", "An unknown error occurred", std::nullopt, std::nullopt}));
  EXPECT_FALSE(ApiError::fromJson(Json{{"httpStatus", 500}}).httpStatus);  // the reader takes no status
}

TEST(ServerErrorMappingTest, UserSentencesByErrorCode) {
  const std::vector<std::tuple<std::string, std::string, std::string>> cases{
      {"integrationNotActive", "Oura", "Please connect your Oura account first"},
      {"integrationTokenExpired", "Oura", "Your Oura connection has expired. Please reconnect."},
      {"integrationUnauthorized", "Polar", "Your Polar connection has expired. Please reconnect."},
      {"integrationForbidden", "Garmin", "You need to grant additional permissions for Garmin"},
      {"rateLimitExceeded", "Oura", "Too many requests to Oura. Please try again in a few moments."},
      {"providerApiError", "Polar", "The Polar service is temporarily unavailable. Please try again."},
      {"invalidProxyPath", "Oura", "Invalid request to Oura API"},
      {"badRequest", "Garmin", "Invalid request to Garmin API"},
      {"resourceNotFound", "Polar", "Resource not found in Polar"},
      {"proxyError", "Oura", "An unexpected error occurred. Please try again later."},
      {"versionConflict", "Garmin", "An error occurred with Garmin"},
      {"ProxyError", "Oura", "An error occurred with Oura"},  // codes compare exactly
  };
  for (const auto& [code, name, sentence] : cases) EXPECT_EQ(getUserFriendlyMessage(code, name), sentence) << code;
}
