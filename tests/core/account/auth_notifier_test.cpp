#include "core/account/auth_notifier.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "core/account/auth_repository.h"
#include "core/account/onboarding_completion_store.h"
#include "core/integrations/connected_integrations_sync.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/settings/preferences.h"
#include "fake_account_services.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

class RecordingSync : public ConnectedIntegrationsSync {
 public:
  void syncOAuthAndLocalIntegrations(const std::vector<IntegrationWithMethod>& integrations) override {
    std::lock_guard lock(mutex);
    runs.push_back(integrations);
  }
  std::mutex mutex;
  std::vector<std::vector<IntegrationWithMethod>> runs;
};

// Handlers run on the emitting thread, so every test finishes its work before it checks.
AuthNotifierServices inlineServices(std::shared_ptr<RecordingSync> sync = std::make_shared<RecordingSync>()) {
  return {[](std::function<void()> task) { task(); }, std::move(sync)};
}

class AuthNotifierTest : public ::testing::Test {
 protected:
  void SetUp() override { setClock(clock_); }
  void TearDown() override { setClock(nullptr); }
  int64_t nowSeconds() const { return clock_->now().millisecondsSinceEpoch() / 1000; }

  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(DateTime::utc(2025, 3, 1, 8));
};

TEST_F(AuthNotifierTest, StartUpStates) {
  struct Case {
    const char* name;
    bool kept;
    bool expired;
    std::optional<test::FakeRefusal> refusal;
    bool unreachable;
    bool signedIn;  // with the user record
    std::optional<AuthUserNotice> notice;
  };
  const auto expiredNotice = AuthNotifier::sessionExpiredNotice();
  const auto refused = test::FakeRefusal{400, R"({"code":"refresh_token_not_found","message":"Invalid Refresh Token"})"};
  const Case cases[] = {
      {"no session", false, false, std::nullopt, false, false, std::nullopt},
      {"valid session", true, false, std::nullopt, false, true, std::nullopt},
      {"expired, refreshed", true, true, std::nullopt, false, true, std::nullopt},
      {"expired, refresh refused", true, true, refused, false, false, expiredNotice},
      // Offline is no refusal: the session is kept for the first request to refresh.
      {"expired, service unreachable", true, true, std::nullopt, true, true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LogCapture log;
    test::AccountRig rig;
    if (c.kept) {
      rig.keepSession("kept-access", "kept-refresh", nowSeconds() + (c.expired ? -60 : 3600));
      rig.auth.activeRefreshTokens.insert("kept-refresh");
    }
    rig.auth.refuseRefresh = c.refusal;
    if (c.unreachable) rig.auth.stop();
    rig.client->restoreSession();
    AuthNotifier auth(rig.repository, inlineServices());
    int heard = 0;
    auth.addListener([&] { ++heard; });
    auth.initialize();
    EXPECT_TRUE(auth.isInitialized());
    EXPECT_EQ(auth.isSignedIn(), c.signedIn);
    EXPECT_EQ(auth.userInfo().has_value(), c.signedIn);
    EXPECT_EQ(auth.startupNotice(), c.notice);
    EXPECT_EQ(rig.auth.refreshCalls, c.expired && !c.unreachable ? 1 : 0);
    EXPECT_GE(heard, 1);
    if (c.notice) {
      EXPECT_TRUE(log.contains("Failed to refresh session, clearing auth state"));
      EXPECT_FALSE(rig.repository->getCurrentSession());
      EXPECT_FALSE(rig.keptSession());
      EXPECT_EQ(rig.cloud.meCalls, 0);
    }
    if (c.signedIn) { EXPECT_EQ(auth.idToken(), rig.repository->getCurrentToken()); }
    if (c.unreachable) { EXPECT_TRUE(rig.keptSession()); }
    auth.clearStartupNotice();
    EXPECT_FALSE(auth.startupNotice());
  }
}

TEST_F(AuthNotifierTest, SignInLoadsTheRecordSyncsAndSignOutClears) {
  test::AccountRig rig;
  rig.client->restoreSession();
  auto sync = std::make_shared<RecordingSync>();
  AuthNotifier auth(rig.repository, inlineServices(sync));
  auth.initialize();
  EXPECT_FALSE(auth.idToken());
  int heard = 0;
  auth.addListener([&] { ++heard; });

  const auto wrong = auth.signInWithEmailAndPassword(test::FakeHostedAuthService::kEmail, "wrong");
  ASSERT_TRUE(wrong.isFailure());
  EXPECT_TRUE(wrong.failure().is<InvalidCredentialsFailure>());
  EXPECT_FALSE(auth.isSignedIn());
  EXPECT_EQ(heard, 0);

  const auto result = auth.signInWithEmailAndPassword(test::FakeHostedAuthService::kEmail, test::FakeHostedAuthService::kPassword);
  ASSERT_TRUE(result.isSuccess());
  EXPECT_EQ(auth.currentUser()->id, test::FakeHostedAuthService::kUserId);
  ASSERT_TRUE(auth.getActiveUser());
  EXPECT_EQ(auth.getActiveUser()->user.displayName, "Mika");
  EXPECT_EQ(auth.getActiveIntegrations(),
            (std::vector<IntegrationWithMethod>{{"garmin", IntegrationMethod::oauth}, {"oura", IntegrationMethod::oauth}}));
  EXPECT_EQ(auth.idToken(), rig.auth.lastAccessToken());
  EXPECT_GE(heard, 2);  // the signed-in event and the sign-in itself
  ASSERT_EQ(sync->runs.size(), 1u);  // the signed-in event syncs the connected integrations
  EXPECT_EQ(sync->runs[0].size(), 2u);

  auth.signOut();
  EXPECT_FALSE(auth.isSignedIn());
  EXPECT_FALSE(auth.userInfo());
  EXPECT_FALSE(auth.idToken());
  EXPECT_TRUE(auth.getActiveIntegrations().empty());
}

// A backend whose answers and events the test sets.
class ScriptedRepository : public AuthRepository {
 public:
  using AuthRepository::refreshSession;
  using AuthRepository::signOut;
  std::optional<AuthSession> session;
  std::optional<AuthResult<AuthResponse>> signInAnswer;
  bool signOutFails = false;

  AuthResult<AuthResponse> signInWithEmailAndPassword(const std::string&, const std::string&) override {
    return *signInAnswer;
  }
  AuthResult<Unit> signOut() override {
    session.reset();
    if (signOutFails) return AuthResult<Unit>::failure(NetworkFailure("offline"));
    return AuthResult<Unit>::success({});
  }
  std::optional<AuthSession> getCurrentSession() override { return session; }
  std::optional<std::string> getCurrentToken() override {
    return session ? std::optional<std::string>(session->accessToken) : std::nullopt;
  }
  void announce(AuthChangeEvent event, std::optional<AuthSession> with = std::nullopt) { publish({event, std::move(with)}); }
};

TEST_F(AuthNotifierTest, EventsSignInEdgeCasesAndAFailingSignOut) {
  testing::LogCapture log;
  test::AccountRig rig;  // Kestrun Cloud for the record
  auto repository = std::make_shared<ScriptedRepository>();
  AuthNotifier auth(repository, inlineServices());
  EXPECT_FALSE(auth.getActiveUser());
  EXPECT_TRUE(auth.getActiveIntegrations().empty());
  EXPECT_TRUE(log.contains("getActiveUser() called before initialization complete"));
  EXPECT_TRUE(log.contains("getActiveIntegrations() called before initialization"));
  auth.initialize();

  // A token without any user is no sign-in.
  repository->signInAnswer = AuthResult<AuthResponse>::success({AuthSession{"t", std::nullopt}, std::nullopt});
  const auto noUser = auth.signInWithEmailAndPassword("a@b.test", "pw");
  ASSERT_TRUE(noUser.isFailure());
  EXPECT_TRUE(noUser.failure().is<NoSessionFailure>());
  EXPECT_EQ(noUser.failure().message(), "No session created");
  EXPECT_FALSE(auth.isSignedIn());

  const AuthSession session{"t1", AuthUser{"u1", std::string("a@b.test")}};
  repository->session = session;
  repository->announce(AuthChangeEvent::signedIn, session);
  EXPECT_TRUE(auth.isSignedIn());
  EXPECT_TRUE(auth.userInfo());
  repository->announce(AuthChangeEvent::other, session);
  repository->announce(AuthChangeEvent::tokenRefreshed);  // without a session: nothing
  EXPECT_TRUE(auth.isSignedIn());

  repository->announce(AuthChangeEvent::accountDeletionPending);
  EXPECT_FALSE(auth.isSignedIn());
  EXPECT_EQ(auth.startupNotice(), AuthNotifier::deletionPendingNotice());

  repository->session = session;
  repository->announce(AuthChangeEvent::initialSession, session);
  ASSERT_TRUE(auth.isSignedIn());
  repository->signOutFails = true;
  int heard = 0;
  auth.addListener([&] { ++heard; });
  auth.signOut();
  EXPECT_FALSE(auth.isSignedIn());
  EXPECT_EQ(heard, 1);
  EXPECT_TRUE(log.contains("Sign out failed: NetworkFailure"));

  auth.dispose();  // no longer follows the backend
  repository->session = session;
  repository->announce(AuthChangeEvent::signedIn, session);
  EXPECT_FALSE(auth.isSignedIn());
  EXPECT_EQ(heard, 1);
}

TEST_F(AuthNotifierTest, ReloadRunsAtMostOnceIn30SecondsUnlessForced) {
  test::AccountRig rig;
  rig.keepSession("kept-access", "kept-refresh", nowSeconds() + 3600);
  rig.client->restoreSession();
  AuthNotifier auth(rig.repository, inlineServices());
  int heard = 0;
  auth.addListener([&] { ++heard; });
  struct Step {
    std::chrono::seconds advance;
    ReloadOptions options;
    int gets;
    int heard;
  };
  const Step steps[] = {
      {std::chrono::seconds(0), {}, 1, 1},
      {std::chrono::seconds(0), {}, 1, 1},  // throttled: no request, no notification
      {std::chrono::seconds(29), {}, 1, 1},
      {std::chrono::seconds(2), {}, 2, 2},
      {std::chrono::seconds(1), {.notify = false, .force = true}, 3, 2},  // after a connect or disconnect
      {std::chrono::seconds(1), {.notify = false}, 3, 2},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    SCOPED_TRACE(i);
    clock_->advance(steps[i].advance);
    auth.reload(steps[i].options);
    EXPECT_EQ(rig.cloud.meCalls, steps[i].gets);
    EXPECT_EQ(heard, steps[i].heard);
  }
  EXPECT_TRUE(auth.userInfo());
}

TEST_F(AuthNotifierTest, DeleteSelf) {
  struct Case {
    int status;
    std::optional<std::string> error;
  };
  const Case cases[] = {{204, std::nullopt}, {200, std::nullopt}, {202, std::nullopt},
                        {403, "Failed to delete account, 403"}, {404, "Failed to delete account, 404"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    test::AccountRig rig;
    rig.client->restoreSession();
    AuthNotifier auth(rig.repository, inlineServices());
    auth.initialize();
    try {
      auth.deleteSelf();
      FAIL() << "signed out: expected a refusal";
    } catch (const StateError& e) {
      EXPECT_STREQ(e.what(), "No user logged in");
    }
    EXPECT_EQ(rig.cloud.deleteCalls, 0);
    ASSERT_TRUE(auth.signInWithEmailAndPassword(test::FakeHostedAuthService::kEmail, test::FakeHostedAuthService::kPassword)
                    .isSuccess());
    rig.cloud.deleteStatus = c.status;
    if (c.error) {
      try {
        auth.deleteSelf();
        FAIL() << "expected a refusal";
      } catch (const std::exception& e) {
        EXPECT_EQ(e.what(), *c.error);
      }
      EXPECT_TRUE(auth.isSignedIn());
    } else {
      auth.deleteSelf();
      EXPECT_FALSE(auth.isSignedIn());
      EXPECT_FALSE(rig.repository->getCurrentSession());
    }
    EXPECT_EQ(rig.cloud.deleteCalls, 1);
  }
}

TEST_F(AuthNotifierTest, ASignOutDuringASlowRecordFetchLeavesNoRecord) {
  test::AccountRig rig;
  rig.keepSession("kept-access", "kept-refresh", nowSeconds() + 3600);
  rig.client->restoreSession();
  AuthNotifier auth(rig.repository, inlineServices());
  // The user signs out while Kestrun Cloud is still answering: here, on the server's thread.
  rig.cloud.beforeMeAnswer = [&] { auth.signOut(); };
  auth.reload();
  EXPECT_EQ(rig.cloud.meCalls, 1);
  EXPECT_FALSE(auth.isSignedIn());
  EXPECT_FALSE(auth.userInfo());
}

TEST(OnboardingCompletionStore, ReadsAndStoresTheFlag) {
  auto previous = Preferences::shared();
  QTemporaryDir dir;
  Preferences::setShared(std::make_shared<Preferences>(dir.filePath("prefs.ini").toStdString()));
  EXPECT_FALSE(OnboardingCompletionStore::isCompleted());  // absent = false
  EXPECT_FALSE(OnboardingCompletionStore::instance().completed());
  OnboardingCompletionStore::setCompleted();
  EXPECT_TRUE(OnboardingCompletionStore::instance().completed());
  Preferences::setShared(std::make_shared<Preferences>(dir.filePath("prefs.ini").toStdString()));
  EXPECT_TRUE(OnboardingCompletionStore::isCompleted());  // read back from the file

  // A preferences file that cannot be written is refused loudly, and the flag is left as it was.
  Preferences::setShared(std::make_shared<Preferences>("/proc/no-such-place/prefs.ini"));
  EXPECT_FALSE(OnboardingCompletionStore::isCompleted());
  try {
    OnboardingCompletionStore::setCompleted();
    FAIL() << "expected a refusal";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "Could not save onboarding completion");
  }
  EXPECT_FALSE(OnboardingCompletionStore::instance().completed());
  Preferences::setShared(previous);
}

}  // namespace
}  // namespace kestrun
