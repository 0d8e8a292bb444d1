#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTimer>
#include <atomic>

#include "core/account/auth_repository.h"
#include "core/features/agent/local/consent/cloud_ai_consent_preferences.h"
#include "core/features/agent/local/llm/anthropic_provider.h"
#include "core/http/http_exception.h"
#include "core/features/agent/local/llm/kestrun_backend_provider.h"
#include "core/features/agent/local/llm/llm_http_exception.h"
#include "core/features/agent/local/llm/openai_compatible_provider.h"
#include "core/local_agent_core/local_agent_logger.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/preferences.h"
#include "provider_test_support.h"
#include "support/fake_llm_server.h"

namespace kestrun::agent {
namespace {

using namespace provider_test;
using test::FakeLlmServer;

// An account whose refresh answers on the next pass of the event loop, as a network call would.
class TokenAccount : public AuthRepository {
 public:
  explicit TokenAccount(std::string current, std::string afterRefresh = "")
      : token_(std::move(current)), afterRefresh_(std::move(afterRefresh)) {}
  std::optional<std::string> getCurrentToken() override {
    std::lock_guard lock(mutex_);
    return token_;
  }
  void refreshSession(Done done) override {
    ++refreshes;
    QTimer::singleShot(0, [this, done] {
      {
        std::lock_guard lock(mutex_);
        if (!afterRefresh_.empty()) token_ = afterRefresh_;
      }
      done(afterRefresh_.empty() ? Result<Unit>::failure({"refresh refused"}) : Result<Unit>::success({}));
    });
  }
  std::atomic<int> refreshes = 0;

 private:
  std::mutex mutex_;
  std::string token_;
  std::string afterRefresh_;
};

class KestrunBackendProviderTest : public ::testing::Test {
 protected:
  void SetUp() override { preferences = std::make_shared<Preferences>(dir.filePath("prefs.ini").toStdString()); }

  void storeConsent(std::optional<int> version) {
    if (version)
      preferences->setString(CloudAiConsentPreferences::kPreferenceKey, std::to_string(*version));
    else
      preferences->remove(CloudAiConsentPreferences::kPreferenceKey);
  }

  std::shared_ptr<KestrunBackendProvider> provider(const std::string& base, const std::string& model,
                                                   KestrunBackendFormat format, std::shared_ptr<AuthRepository> account) {
    return KestrunBackendProvider::create({base, model, format}, std::move(account), preferences);
  }

  static Json chatRoute(std::vector<Json> answers, Json checks = Json::array()) {
    return Json{{"path", "/v1/chat/completions"}, {"checks", std::move(checks)}, {"answers", std::move(answers)}};
  }

  QTemporaryDir dir;
  std::shared_ptr<Preferences> preferences;
  std::vector<LLMToolDefinition> tools{{"list_tags", "Lists tags", Json::parse(R"({"type":"object"})")}};
};

TEST_F(KestrunBackendProviderTest, OpenAiFormatSendsTheTokenConsentAndNoForcedToolChoice) {
  FakeLlmServer server(Json{{"routes", {chatRoute({{{"body", FakeLlmServer::sse({Json::parse(R"({"choices":[{"delta":{"content":"ok"}}]})")})}}},
                                                  Json::parse(R"([{"header":"Authorization","equals":"Bearer acct-token-1"},
                                                                  {"header":"X-Kestrun-Cloud-AI-Consent-Version","equals":"2","status":428}])"))}}});
  server.start();
  storeConsent(2);
  auto cloud = provider(server.baseUrl() + "/", "auto", KestrunBackendFormat::openAI, std::make_shared<TokenAccount>("acct-token-1"));
  EXPECT_EQ(cloud->providerId(), "kestrun_backend_openAI_" + server.baseUrl() + "/");
  LLMCompletionOptions options;
  options.toolChoice = LLMToolChoice::required;
  EXPECT_EQ(describeAll(runStream(cloud->chatCompletion({LLMMessage::user("hi")}, options, tools))),
            (std::vector<std::string>{"text:ok", "done"}));
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.path, "/v1/chat/completions");
  EXPECT_EQ(request.json()["model"], "auto");
  EXPECT_EQ(request.json()["tool_choice"], "auto");
  EXPECT_FALSE(request.hasHeader("x-api-key"));
  EXPECT_EQ(request.header("Content-Type"), "application/json");
}

TEST_F(KestrunBackendProviderTest, AnthropicFormatGoesToMessagesWithTheVersionHeaderAndNoKey) {
  const std::string body = FakeLlmServer::events({{"message_stop", Json::object()}});
  FakeLlmServer server(Json{{"routes", {{{"path", "/v1/messages"}, {"answers", {{{"body", body}}}}}}}});
  server.start();
  storeConsent(1);
  auto cloud = provider(server.baseUrl() + "/", "anthropic:claude-sonnet", KestrunBackendFormat::anthropic,
                        std::make_shared<TokenAccount>("acct-token-1"));
  LLMCompletionOptions options;
  options.toolChoice = LLMToolChoice::required;
  EXPECT_EQ(describeAll(runStream(cloud->chatCompletion({LLMMessage::user("hi")}, options, tools))),
            (std::vector<std::string>{"done"}));
  const auto request = server.requests().at(0);
  EXPECT_EQ(request.json()["model"], "anthropic:claude-sonnet");
  EXPECT_EQ(request.json()["tool_choice"], Json::parse(R"({"type":"auto"})"));
  EXPECT_EQ(request.header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(request.header("Authorization"), "Bearer acct-token-1");
  EXPECT_FALSE(request.hasHeader("x-api-key"));
  EXPECT_FALSE(request.hasHeader(CloudAiConsentInterceptor::kHeader));  // version 1 is no consent
  EXPECT_EQ(cloud->providerId(), "kestrun_backend_anthropic_" + server.baseUrl() + "/");
}

TEST_F(KestrunBackendProviderTest, ConsentHeaderOnlyForTheCurrentVersion) {
  FakeLlmServer server(Json{{"routes", {chatRoute({{{"body", FakeLlmServer::sse({})}}})}}});
  server.start();
  auto cloud = provider(server.baseUrl(), "auto", KestrunBackendFormat::openAI, std::make_shared<TokenAccount>("t"));
  const std::pair<std::optional<int>, std::string> cases[] = {{std::nullopt, ""}, {1, ""}, {3, ""}, {2, "2"}};
  for (size_t i = 0; i < std::size(cases); ++i) {
    storeConsent(cases[i].first);
    runStream(cloud->chatCompletion({LLMMessage::user("hi")}, {}, std::nullopt));
    EXPECT_EQ(server.requests().at(i).header(CloudAiConsentInterceptor::kHeader), cases[i].second) << i;
  }
}

TEST_F(KestrunBackendProviderTest, FailedAnswersGiveTheirKindsAndA428ClearsTheConsent) {
  struct Case {
    int status;
    LLMHttpErrorKind kind;
    std::string message;
  } cases[] = {
      {428, LLMHttpErrorKind::consentRequired, "Cloud AI permission needs to be renewed. Send your message again to review it."},
      {403, LLMHttpErrorKind::forbidden, "Your account is not allowed to use this feature right now."},
      {401, LLMHttpErrorKind::sessionExpired, "Your session has expired. Sign in again to continue."},
      {500, LLMHttpErrorKind::other, "Model provider request failed (HTTP 500): x"},
  };
  for (const auto& c : cases) {
    FakeLlmServer server(Json{{"routes", {chatRoute({{{"status", c.status}, {"json", {{"error", {{"message", "x"}}}}}}})}}});
    server.start();
    storeConsent(2);
    auto account = std::make_shared<TokenAccount>("t");  // its refresh fails
    auto cloud = provider(server.baseUrl(), "auto", KestrunBackendFormat::openAI, account);
    const Events events = runStream(cloud->chatCompletion({LLMMessage::user("hi")}, {}, std::nullopt));
    ASSERT_EQ(events.size(), 1u) << c.status;
    const auto error = errorAs<LLMHttpException>(events[0]);
    EXPECT_EQ(error.kind, c.kind) << c.status;
    EXPECT_EQ(error.eventMessage(), c.message) << c.status;
    EXPECT_EQ(CloudAiConsentPreferences::readStoredVersion(preferences), c.status == 428 ? std::nullopt : std::optional(2));
    EXPECT_EQ(account->refreshes, c.status == 401 ? 1 : 0);
  }
}

TEST_F(KestrunBackendProviderTest, A428ReplacesTheFailureMessageForTheAnthropicFormat) {
  FakeLlmServer server(Json{{"routes", {{{"path", "/v1/messages"}, {"answers", {{{"status", 428}, {"body", ""}}}}}}}});
  server.start();
  storeConsent(2);
  auto cloud = provider(server.baseUrl(), "anthropic:c", KestrunBackendFormat::anthropic, std::make_shared<TokenAccount>("t"));
  const Events events = runStream(cloud->chatCompletion({LLMMessage::user("hi")}, {}, std::nullopt));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(errorAs<http::HttpException>(events[0]).what(), std::string(CloudAiConsentInterceptor::kRenewMessage));
  EXPECT_EQ(CloudAiConsentPreferences::readStoredVersion(preferences), std::nullopt);
}

TEST_F(KestrunBackendProviderTest, An401RefreshesOnceAndRepeatsTheStreamWithTheNewToken) {
  FakeLlmServer server(Json{{"routes", {chatRoute({{{"body", FakeLlmServer::sse({Json::parse(R"({"choices":[{"delta":{"content":"again"}}]})")})},
                                                    {"splitAt", {10}}}},
                                                  Json::parse(R"([{"header":"Authorization","equals":"Bearer fresh-token"}])"))}}});
  server.start();
  // Neither token reaches a log line, of the app or of the agent.
  std::string logged;
  LogManager::setConsoleSink([&](const std::string& line) { logged += line + "\n"; });
  setLocalAgentLogFunction([&](LocalAgentLogLevel, const std::string& message, const std::optional<std::string>& error,
                               const std::optional<std::string>&) { logged += message + error.value_or("") + "\n"; });
  auto account = std::make_shared<TokenAccount>("stale-token", "fresh-token");
  auto cloud = provider(server.baseUrl(), "auto", KestrunBackendFormat::openAI, account);
  EXPECT_EQ(describeAll(runStream(cloud->chatCompletion({LLMMessage::user("hi")}, {}, std::nullopt))),
            (std::vector<std::string>{"text:again", "done"}));
  EXPECT_EQ(account->refreshes, 1);
  ASSERT_EQ(server.requests().size(), 2u);
  EXPECT_EQ(server.requests()[1].header("Authorization"), "Bearer fresh-token");
  setLocalAgentLogFunction(nullptr);
  LogManager::setConsoleSink(nullptr);
  EXPECT_EQ(logged.find("stale-token"), std::string::npos);
  EXPECT_EQ(logged.find("fresh-token"), std::string::npos);
}

TEST_F(KestrunBackendProviderTest, OnlyARequiredToolChoiceIsDowngraded) {
  for (auto [choice, sent] : {std::pair{LLMToolChoice::required, LLMToolChoice::automatic},
                              std::pair{LLMToolChoice::automatic, LLMToolChoice::automatic},
                              std::pair{LLMToolChoice::none, LLMToolChoice::none}}) {
    LLMCompletionOptions options{0.3, 512, "r1", choice};
    const LLMCompletionOptions downgraded = KestrunBackendProvider::downgradeToolChoice(options);
    options.toolChoice = sent;
    EXPECT_EQ(downgraded, options);
  }
}

TEST(CloudAiConsentPreferencesTest, GrantStoresTheCurrentVersionOnceAndTellsListeners) {
  QTemporaryDir dir;
  auto preferences = std::make_shared<Preferences>(dir.filePath("prefs.ini").toStdString());
  CloudAiConsentPreferences consent(preferences);
  int told = 0;
  const int id = consent.addListener([&] { ++told; });
  EXPECT_FALSE(consent.hasCurrentConsent());
  preferences->setString(CloudAiConsentPreferences::kPreferenceKey, "1");
  EXPECT_FALSE(consent.hasCurrentConsent());
  consent.grantCurrentConsent();
  consent.grantCurrentConsent();
  EXPECT_TRUE(consent.hasCurrentConsent());
  EXPECT_EQ(told, 1);
  EXPECT_EQ(CloudAiConsentPreferences::readStoredVersion(preferences), 2);
  CloudAiConsentPreferences::invalidateStoredConsent(preferences);
  EXPECT_EQ(CloudAiConsentPreferences::readStoredVersion(preferences), std::nullopt);
  consent.removeListener(id);
  consent.grantCurrentConsent();
  EXPECT_EQ(told, 1);
  preferences->setString(CloudAiConsentPreferences::kPreferenceKey, "two");
  EXPECT_EQ(CloudAiConsentPreferences::readStoredVersion(preferences), std::nullopt);
}

}  // namespace
}  // namespace kestrun::agent
