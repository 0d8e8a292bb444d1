#include <gtest/gtest.h>

#include "core/features/agent/local/llm/llm_http_exception.h"
#include "core/http/http_types.h"

namespace kestrun::agent {
namespace {

http::HttpError failureWith(std::optional<int> status, const std::string& body,
                            http::HttpError::Kind kind = http::HttpError::Kind::badResponse) {
  http::HttpError error;
  error.kind = kind;
  if (status) {
    http::HttpResponse response;
    response.statusCode = *status;
    response.body = QByteArray::fromStdString(body);
    error.response = response;
  }
  return error;
}

TEST(LLMHttpExceptionTest, BodiesGiveCodeAndDetail) {
  struct Case {
    std::string body;
    std::optional<std::string> code, detail;
  } cases[] = {
      {R"({"error":{"code":"rate_limited","message":"slow down"}})", "rate_limited", "slow down"},
      {R"({"errorCode":"E1","message":"top","error":{"code":"inner","message":"inner text"}})", "E1", "top"},
      {R"({"error":"plain error text"})", std::nullopt, "plain error text"},
      {R"({"detail":"  from detail  "})", std::nullopt, "from detail"},
      {"  Bad gateway  ", std::nullopt, "Bad gateway"},
      {"[1,2]", std::nullopt, "[1,2]"},  // JSON but not an object: the text itself
      {"   ", std::nullopt, std::nullopt},
      {R"({"error":{"message":"  "},"code":42})", "42", std::nullopt},
  };
  for (const auto& c : cases) {
    const auto e = LLMHttpException::fromHttpFailure(failureWith(500, c.body));
    EXPECT_EQ(e.errorCode, c.code) << c.body;
    EXPECT_EQ(e.detail, c.detail) << c.body;
  }
}

TEST(LLMHttpExceptionTest, KindsFollowStatusAndCancellation) {
  using K = LLMHttpErrorKind;
  EXPECT_EQ(LLMHttpException::fromHttpFailure(failureWith(401, "")).kind, K::sessionExpired);
  EXPECT_EQ(LLMHttpException::fromHttpFailure(failureWith(403, "")).kind, K::forbidden);
  EXPECT_EQ(LLMHttpException::fromHttpFailure(failureWith(428, "")).kind, K::consentRequired);
  EXPECT_EQ(LLMHttpException::fromHttpFailure(failureWith(429, "")).kind, K::other);
  EXPECT_EQ(LLMHttpException::fromHttpFailure(failureWith(std::nullopt, "", http::HttpError::Kind::connectionError)).kind,
            K::network);
  // A cancelled request is "other" even with a status.
  EXPECT_EQ(LLMHttpException::fromHttpFailure(failureWith(401, "", http::HttpError::Kind::cancel)).kind, K::other);
  EXPECT_EQ(LLMHttpException::fromHttpFailure(failureWith(std::nullopt, "", http::HttpError::Kind::cancel)).kind, K::other);
}

TEST(LLMHttpExceptionTest, UserTextsAndEventDataRoundTrip) {
  const auto withDetail = LLMHttpException::fromHttpFailure(failureWith(500, R"({"error":{"message":"x"}})"));
  EXPECT_EQ(withDetail.eventMessage(), "Model provider request failed (HTTP 500): x");
  EXPECT_EQ(LLMHttpException::fromHttpFailure(failureWith(500, "")).eventMessage(),
            "The AI service returned an error. Please try again.");
  EXPECT_EQ(LLMHttpException(std::nullopt, {}, "d", nullptr, LLMHttpErrorKind::other).eventMessage(),
            "Model provider request failed: d");
  EXPECT_EQ(LLMHttpException::fromHttpFailure(failureWith(428, R"({"message":"m"})")).eventMessage(),
            "Cloud AI permission needs to be renewed. Send your message again to review it.");
  EXPECT_EQ(withDetail.eventData(), Json::parse(R"({"type":"llm_http_error","kind":"other","statusCode":500,"detail":"x"})"));
  EXPECT_STREQ(withDetail.what(), "LLMHttpException(status: 500, kind: other, detail: x)");

  for (auto kind : {LLMHttpErrorKind::sessionExpired, LLMHttpErrorKind::forbidden, LLMHttpErrorKind::consentRequired,
                    LLMHttpErrorKind::network, LLMHttpErrorKind::other})
    EXPECT_EQ(LLMHttpException::kindFromEventData(LLMHttpException(401, {}, {}, nullptr, kind).eventData()), kind);
  EXPECT_EQ(LLMHttpException::kindFromEventData(Json::parse(R"({"type":"llm_http_error","kind":"weird"})")),
            LLMHttpErrorKind::other);
  EXPECT_EQ(LLMHttpException::kindFromEventData(Json::parse(R"({"type":"other","kind":"network"})")), std::nullopt);
  EXPECT_EQ(LLMHttpException::kindFromEventData(Json()), std::nullopt);
}

}  // namespace
}  // namespace kestrun::agent
