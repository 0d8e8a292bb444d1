#include "core/integrations/oauth/oauth_coordinator.h"

#include <gtest/gtest.h>

#include "core/integrations/oauth/deep_link_handler.h"
#include "core/integrations/oauth/oauth_callback_intake.h"
#include "core/integrations/oauth/oauth_exceptions.h"
#include "oauth_test_support.h"
#include "support/log_capture.h"

using namespace kestrun;
using namespace kestrun::oauth_test;

namespace {

using Answer = FakeKestrunCloud::Answer;

class OAuthCoordinatorTest : public ::testing::Test {
 protected:
  OAuthCoordinatorTest() {
    http::setConsoleTraceSink([this](const std::string& text) { trace += text + "\n"; });
    intake->initialize();
    handler->initialize();
  }
  ~OAuthCoordinatorTest() override { http::setConsoleTraceSink(nullptr); }

  // Starts a flow and runs until it waits for its callback (or has ended).
  QFuture<OAuthResult> startAndWait(const std::string& service) {
    auto future = coordinator.startOAuthFlow(service);
    const size_t opened = browser->opened().size();
    runUntil([&] { return future.isFinished() || browser->opened().size() > opened; });
    return future;
  }
  void link(const std::string& text) { receiver->deliver(text); }

  void expectIdle() const {
    EXPECT_FALSE(coordinator.isConnecting());
    EXPECT_EQ(coordinator.currentService(), std::nullopt);
    EXPECT_EQ(coordinator.errorMessage(), std::nullopt);
    EXPECT_EQ(coordinator.errorCode(), std::nullopt);
  }
  void expectFailedState(const std::string& service, const std::string& code, const std::string& message) const {
    EXPECT_FALSE(coordinator.isConnecting());
    EXPECT_EQ(coordinator.currentService(), service);
    EXPECT_EQ(coordinator.errorCode(), code);
    EXPECT_EQ(coordinator.errorMessage(), message);
  }

  kestrun::testing::LogCapture log;
  std::string trace;
  FakeKestrunCloud cloud;
  std::shared_ptr<http::RequestLogProvider> requests = std::make_shared<http::RequestLogProvider>();
  std::shared_ptr<http::KestrunHttpClient> client =
      http::createKestrunHttpClient(requests, std::make_shared<SignedOutAccount>(), cloud.baseUrl());
  std::shared_ptr<FakeLinkReceiver> receiver = std::make_shared<FakeLinkReceiver>();
  std::shared_ptr<DeepLinkHandler> handler = std::make_shared<DeepLinkHandler>(receiver, [](const std::string&) {});
  FakeTimers timers;
  std::shared_ptr<OAuthCallbackIntake> intake = std::make_shared<OAuthCallbackIntake>(handler, timers.factory());
  std::shared_ptr<FakeBrowser> browser = std::make_shared<FakeBrowser>();
  OAuthCoordinator coordinator{client, intake, browser, OAuthHelper(browser, std::string("https://kestrun.example"))};
};

}  // namespace

TEST_F(OAuthCoordinatorTest, ConnectsAndHandsCodeAndStateToKestrunCloud) {
  std::vector<bool> connecting;
  QObject::connect(&coordinator, &OAuthCoordinator::isConnectingChanged, [&](bool c) { connecting.push_back(c); });
  auto future = startAndWait("oura");
  EXPECT_TRUE(coordinator.isConnecting());
  EXPECT_EQ(coordinator.currentService(), "oura");
  ASSERT_EQ(browser->opened(), std::vector<std::string>{cloud.consentAddress("oura")});
  const auto connect = cloud.callsTo("/api/oura/oauth2/connect");
  ASSERT_EQ(connect.size(), 1u);
  EXPECT_EQ(connect[0].body, (nlohmann::json{{"redirectUri", "kestrun://oauth/callback/oura"}}));

  link("kestrun://oauth/callback/oura?code=A&state=B");
  ASSERT_TRUE(runUntilFinished(future));
  EXPECT_EQ(failureOf(future), nullptr);
  EXPECT_EQ(future.result(), OAuthResult::connected());
  const auto exchange = cloud.callsTo("/api/oura/oauth2/callback");
  ASSERT_EQ(exchange.size(), 1u);
  EXPECT_EQ(exchange[0].body, (nlohmann::json{{"code", "A"}, {"state", "B"}}));
  expectIdle();
  EXPECT_EQ(connecting, (std::vector<bool>{true, false}));
  EXPECT_TRUE(log.contains("[OAuthCoordinator] Successfully connected to oura"));
  EXPECT_FALSE(intake->isFlowRunning("oura"));
}

TEST_F(OAuthCoordinatorTest, ConnectAnswersThatOpenNothing) {
  const struct {
    const char* name;
    std::string body;
    const char* code;
  } cases[] = {
      {"empty address", R"({"url":""})", "INVALID_RESPONSE"},
      {"a local file", R"({"url":"file:///etc/passwd"})", "INVALID_RESPONSE"},
      {"another program's scheme", R"({"url":"ssh://evil.example/x"})", "INVALID_RESPONSE"},
      {"plain http elsewhere", R"({"url":"http://consent.example/authorize"})", "INVALID_RESPONSE"},
      {"no address at all", R"({"error":"nope"})", "UNEXPECTED_ERROR"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cloud.answerConnect("garmin", Answer{200, c.body});
    auto future = coordinator.startOAuthFlow("garmin");
    ASSERT_TRUE(runUntilFinished(future));
    const auto error = failureOf(future);
    EXPECT_TRUE(browser->opened().empty());
    if (std::string(c.code) == "INVALID_RESPONSE") {
      const auto* state = errorAs<OAuthStateException>(error);
      ASSERT_NE(state, nullptr);
      EXPECT_EQ(state->code(), "INVALID_RESPONSE");
      EXPECT_STREQ(state->what(),
                   "OAuthStateException: Kestrun Cloud did not return a provider URL (code: INVALID_RESPONSE)");
      expectFailedState("garmin", "INVALID_RESPONSE", "Kestrun Cloud did not return a provider URL");
    } else {
      EXPECT_EQ(errorAs<OAuthStateException>(error), nullptr);
      EXPECT_EQ(coordinator.errorCode(), "UNEXPECTED_ERROR");
      EXPECT_EQ(coordinator.currentService(), "garmin");
    }
    EXPECT_FALSE(intake->isFlowRunning("garmin"));
  }
}

TEST_F(OAuthCoordinatorTest, ABrowserThatDoesNotOpenFailsTheFlow) {
  browser->opens = false;
  auto future = coordinator.startOAuthFlow("polar");
  ASSERT_TRUE(runUntilFinished(future));
  const auto* error = errorAs<OAuthStateException>(failureOf(future));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), "LAUNCH_FAILED");
  expectFailedState("polar", "LAUNCH_FAILED", "Could not open the browser for the connection flow");
}

TEST_F(OAuthCoordinatorTest, CallbacksAndExchangeAnswersThatFailTheFlow) {
  const struct {
    const char* name;
    std::function<void(FakeKestrunCloud&)> arrange;
    const char* link;
    std::string code;
    std::string message;
  } cases[] = {
      {"a callback without state",
       {},
       "kestrun://oauth/callback/polar?code=A",
       "MISSING_PARAMETERS",
       "Missing code or state in callback"},
      {"a 502 naming its code only",
       [](FakeKestrunCloud& c) {
         c.answerExchange("polar", Answer{502, R"({"errorCode":"providerApiError"})"});
       },
       "kestrun://oauth/callback/polar?code=A&state=B", "providerApiError",
       "The request returned an invalid status code of 502."},
      {"a 400 with code and message",
       [](FakeKestrunCloud& c) {
         c.answerExchange("polar", Answer{400, R"({"errorCode":"invalidGrant","message":"Code expired"})"});
       },
       "kestrun://oauth/callback/polar?code=A&state=B", "invalidGrant", "Code expired"},
      {"a 409 without a body",
       [](FakeKestrunCloud& c) {
         c.answerExchange("polar", Answer{409, ""});
       },
       "kestrun://oauth/callback/polar?code=A&state=B", "NETWORK_ERROR", "Request failed with status 409"},
      {"a 403 that is not JSON",
       [](FakeKestrunCloud& c) {
         c.answerExchange("polar", Answer{403, "<html>no</html>", "text/html"});
       },
       "kestrun://oauth/callback/polar?code=A&state=B", "UNEXPECTED_ERROR", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.arrange) c.arrange(cloud);
    const size_t exchangesBefore = cloud.callsTo("/api/polar/oauth2/callback").size();
    auto future = startAndWait("polar");
    ASSERT_FALSE(future.isFinished());
    link(c.link);
    ASSERT_TRUE(runUntilFinished(future));
    const auto error = failureOf(future);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(coordinator.errorCode(), c.code);
    if (!c.message.empty()) {
      const auto* state = errorAs<OAuthStateException>(error);
      ASSERT_NE(state, nullptr);
      EXPECT_EQ(state->code(), c.code);
      EXPECT_EQ(state->message(), c.message);
      expectFailedState("polar", c.code, c.message);
    }
    const size_t exchanges = cloud.callsTo("/api/polar/oauth2/callback").size() - exchangesBefore;
    EXPECT_EQ(exchanges, c.code == "MISSING_PARAMETERS" ? 0u : 1u);
  }
}

TEST_F(OAuthCoordinatorTest, AnExchangeWithTheNetworkDownIsANetworkError) {
  auto future = startAndWait("oura");
  cloud.stop();
  link("kestrun://oauth/callback/oura?code=A&state=B");
  ASSERT_TRUE(runUntilFinished(future));
  const auto* error = errorAs<OAuthStateException>(failureOf(future));
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->code(), "NETWORK_ERROR");
  EXPECT_FALSE(error->message().empty());
  expectFailedState("oura", "NETWORK_ERROR", error->message());
}

TEST_F(OAuthCoordinatorTest, CancellingTheWaitReturnsToIdleAndDoesNothingWhenNoneWaits) {
  coordinator.cancelPendingOAuthFlow();  // nothing waits: nothing happens
  expectIdle();
  auto future = startAndWait("garmin");
  EXPECT_TRUE(coordinator.hasPendingCancel());
  coordinator.cancelPendingOAuthFlow();
  ASSERT_TRUE(runUntilFinished(future));
  const auto error = failureOf(future);
  ASSERT_NE(errorAs<OAuthFlowCancelledException>(error), nullptr);
  EXPECT_STREQ(errorAs<OAuthFlowCancelledException>(error)->what(),
               "OAuthFlowCancelledException: User cancelled OAuth flow");
  expectIdle();
  EXPECT_FALSE(coordinator.hasPendingCancel());
  EXPECT_TRUE(log.contains("[OAuthCoordinator] OAuth flow cancelled by user"));
}

TEST_F(OAuthCoordinatorTest, NoCallbackFor300SecondsTimesOut) {
  auto future = startAndWait("oura");
  EXPECT_EQ(timers.last().lastDelay, std::chrono::milliseconds(300'000));
  timers.last().fire();
  ASSERT_TRUE(runUntilFinished(future));
  const auto error = failureOf(future);
  ASSERT_NE(errorAs<OAuthTimeoutException>(error), nullptr);
  EXPECT_STREQ(errorAs<OAuthTimeoutException>(error)->what(), "OAuthTimeoutException: OAuth flow timed out");
  expectFailedState("oura", "TIMEOUT", "Connection timed out. Please try again or use web fallback.");
  EXPECT_TRUE(log.contains("[OAuthCoordinator] Timeout waiting for callback"));
}

TEST_F(OAuthCoordinatorTest, AnOvertakenFlowStillAnswersButLeavesTheStateToTheNewestFlow) {
  cloud.answerExchange("oura", Answer{400, R"({"errorCode":"invalidGrant","message":"Code expired"})"});
  auto oura = startAndWait("oura");
  auto garmin = startAndWait("garmin");
  EXPECT_EQ(coordinator.flowGeneration(), 2);
  link("kestrun://oauth/callback/oura?code=A&state=B");
  ASSERT_TRUE(runUntilFinished(oura));
  EXPECT_NE(errorAs<OAuthStateException>(failureOf(oura)), nullptr);
  EXPECT_TRUE(coordinator.isConnecting());
  EXPECT_EQ(coordinator.currentService(), "garmin");
  EXPECT_EQ(coordinator.errorCode(), std::nullopt);
  EXPECT_FALSE(garmin.isFinished());

  link("kestrun://oauth/callback/garmin?code=C&state=D");
  ASSERT_TRUE(runUntilFinished(garmin));
  EXPECT_EQ(garmin.result(), OAuthResult::connected());
  expectIdle();
}

TEST_F(OAuthCoordinatorTest, TheWebFlowOpensKestrunCloudsPageAndLeavesTheStateIdle) {
  auto future = coordinator.startOAuthFlow("polar", true);
  ASSERT_TRUE(runUntilFinished(future));
  EXPECT_EQ(future.result(), OAuthResult::webFlowOpened());
  EXPECT_EQ(future.result().message, "Waiting for web flow completion");
  EXPECT_EQ(browser->opened(), std::vector<std::string>{"https://kestrun.example/oauth-start/polar"});
  EXPECT_TRUE(cloud.calls().empty());
  expectIdle();

  // A platform that cannot open the page is silent.
  browser->opens = false;
  auto silent = coordinator.startOAuthFlow("polar", true);
  ASSERT_TRUE(runUntilFinished(silent));
  EXPECT_EQ(silent.result(), OAuthResult::webFlowOpened());
}

TEST_F(OAuthCoordinatorTest, ACallbackThatArrivedBeforeTheFlowIsNeverExchanged) {
  link("kestrun://oauth/callback/garmin?code=planted&state=planted");
  auto future = startAndWait("garmin");
  EXPECT_FALSE(future.isFinished());
  timers.last().fire();
  ASSERT_TRUE(runUntilFinished(future));
  EXPECT_NE(errorAs<OAuthTimeoutException>(failureOf(future)), nullptr);
  EXPECT_TRUE(cloud.callsTo("/api/garmin/oauth2/callback").empty());
}

TEST_F(OAuthCoordinatorTest, CodeAndStateStayOutOfTheRequestLogAndTheConsoleTrace) {
  // A refusal that echoes the values back must not show them either.
  cloud.answerExchange("oura",
                       Answer{502, R"({"errorCode":"providerApiError","code":"sEcReT-c0de","state":"sEcReT-st4te"})"});
  auto future = startAndWait("oura");
  link("kestrun://oauth/callback/oura?code=sEcReT-c0de&state=sEcReT-st4te");
  ASSERT_TRUE(runUntilFinished(future));
  EXPECT_NE(trace.find("*** Error Response ***"), std::string::npos);
  EXPECT_NE(trace.find("\"code\":\"********\""), std::string::npos) << trace;
  for (const std::string secret : {"sEcReT-c0de", "sEcReT-st4te"}) {
    EXPECT_EQ(trace.find(secret), std::string::npos) << trace;
    for (const auto& entry : requests->logs()) {
      EXPECT_EQ(entry.url.find(secret), std::string::npos);
      EXPECT_EQ(entry.errorMessage.value_or("").find(secret), std::string::npos);
    }
    for (const auto& line : log.lines()) EXPECT_EQ(line.find(secret), std::string::npos) << line;
  }
}
