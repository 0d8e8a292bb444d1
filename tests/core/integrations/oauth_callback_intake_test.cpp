#include "core/integrations/oauth/oauth_callback_intake.h"

#include <gtest/gtest.h>

#include "core/integrations/oauth/deep_link_handler.h"
#include "core/kernel/errors.h"
#include "oauth_test_support.h"
#include "support/log_capture.h"

using namespace kestrun;
using kestrun::oauth_test::FakeLinkReceiver;
using kestrun::oauth_test::FakeTimers;

namespace {

struct WaitOutcome {
  std::optional<OAuthCallback> callback;
  std::exception_ptr error;
  bool done = false;
};

class OAuthCallbackIntakeTest : public ::testing::Test {
 protected:
  OAuthCallbackIntakeTest() {
    intake.initialize();
    handler->initialize();
  }

  void link(const std::string& service, const std::string& code) {
    receiver->deliver("kestrun://oauth/callback/" + service + "?code=" + code + "&state=s");
  }
  std::shared_ptr<WaitOutcome> wait(const std::string& service, std::shared_ptr<OAuthCancelSignal> cancel = nullptr) {
    auto outcome = std::make_shared<WaitOutcome>();
    intake.waitForServiceCallback(cancel ? cancel : std::make_shared<OAuthCancelSignal>(), service,
                                  [outcome](std::optional<OAuthCallback> c, std::exception_ptr e) {
                                    EXPECT_FALSE(outcome->done) << "answered twice";
                                    outcome->callback = std::move(c);
                                    outcome->error = e;
                                    outcome->done = true;
                                  });
    return outcome;
  }

  kestrun::testing::LogCapture log;
  std::shared_ptr<FakeLinkReceiver> receiver = std::make_shared<FakeLinkReceiver>();
  std::shared_ptr<DeepLinkHandler> handler = std::make_shared<DeepLinkHandler>(receiver, [](const std::string&) {});
  FakeTimers timers;
  OAuthCallbackIntake intake{handler, timers.factory()};
};

template <class E>
bool failsWith(const WaitOutcome& o) {
  if (!o.error) return false;
  try {
    std::rethrow_exception(o.error);
  } catch (const E&) {
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace

TEST_F(OAuthCallbackIntakeTest, DropsACallbackWhenNoFlowOfItsServiceRuns) {
  link("garmin", "planted");
  EXPECT_FALSE(intake.hasPendingQueue("garmin"));
  EXPECT_TRUE(log.contains("[OAuthCallbackIntake] Dropped callback with no connection flow running service=garmin"));

  // A planted code never reaches a flow that starts later.
  intake.beginFlow("garmin");
  auto outcome = wait("garmin");
  EXPECT_FALSE(outcome->done);
  link("garmin", "real");
  ASSERT_TRUE(outcome->done);
  EXPECT_EQ(outcome->callback->code, "real");
  for (const auto& line : log.lines()) EXPECT_EQ(line.find("planted"), std::string::npos) << line;
}

TEST_F(OAuthCallbackIntakeTest, DuringAFlowCallbacksGoToSuccessiveWaitsOldestFirstThenTheQueueIsGone) {
  intake.beginFlow("garmin");
  link("garmin", "first");
  link("garmin", "second");
  EXPECT_EQ(intake.pendingCount("garmin"), 2u);
  EXPECT_TRUE(log.contains("[OAuthCallbackIntake] Buffered callback service=garmin code=true state=true"));
  auto one = wait("garmin");  // arrived before the wait: answered at once
  ASSERT_TRUE(one->done);
  EXPECT_EQ(one->callback->code, "first");
  EXPECT_TRUE(intake.hasPendingQueue("garmin"));
  auto two = wait("garmin");
  ASSERT_TRUE(two->done);
  EXPECT_EQ(two->callback->code, "second");
  EXPECT_FALSE(intake.hasPendingQueue("garmin"));
  EXPECT_EQ(timers.count(), 0u);  // no wait needed a timer
}

TEST_F(OAuthCallbackIntakeTest, KeepsServicesApartAndDropsAFlowsLeftoversWhenItEnds) {
  intake.beginFlow("oura");
  intake.beginFlow("garmin");
  auto oura = wait("oura");
  link("garmin", "g1");
  EXPECT_FALSE(oura->done);  // a wait for oura never takes a Garmin callback
  EXPECT_EQ(intake.pendingCount("garmin"), 1u);
  link("oura", "o1");
  ASSERT_TRUE(oura->done);
  EXPECT_EQ(oura->callback->service, "oura");

  intake.endFlow("garmin");
  EXPECT_FALSE(intake.hasPendingQueue("garmin"));
  EXPECT_TRUE(log.contains("[OAuthCallbackIntake] Dropped 1 leftover callback(s) service=garmin"));
  link("garmin", "late");
  EXPECT_FALSE(intake.hasPendingQueue("garmin"));
}

TEST_F(OAuthCallbackIntakeTest, AWaitEndsAfter300SecondsOrWhenItsCancelSignalFires) {
  intake.beginFlow("polar");
  auto timedOut = wait("polar");
  ASSERT_EQ(timers.count(), 1u);
  EXPECT_EQ(timers.last().lastDelay, std::chrono::milliseconds(300'000));
  EXPECT_FALSE(timedOut->done);
  timers.last().fire();
  ASSERT_TRUE(timedOut->done);
  EXPECT_TRUE(failsWith<OAuthIntakeTimeoutException>(*timedOut));
  try {
    std::rethrow_exception(timedOut->error);
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Timed out waiting for OAuth callback");
  }

  auto cancel = std::make_shared<OAuthCancelSignal>();
  auto cancelled = wait("polar", cancel);
  cancel->fire();
  ASSERT_TRUE(cancelled->done);
  EXPECT_TRUE(failsWith<OAuthIntakeCancelledException>(*cancelled));
  EXPECT_FALSE(timers.last().pending);  // its timer stopped with it

  // An ended wait takes nothing: a later callback stays for the next wait.
  link("polar", "after");
  EXPECT_EQ(intake.pendingCount("polar"), 1u);
}

TEST_F(OAuthCallbackIntakeTest, TwoWaitsForOneServiceShareASignalAndTheSecondFindsTheQueueEmpty) {
  intake.beginFlow("oura");
  auto first = wait("oura");
  auto second = wait("oura");
  link("oura", "only");
  ASSERT_TRUE(first->done && second->done);
  EXPECT_EQ(first->callback->code, "only");
  ASSERT_TRUE(failsWith<StateError>(*second));
  try {
    std::rethrow_exception(second->error);
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "OAuth callback signal received but queue was empty for service=oura");
  }
}
