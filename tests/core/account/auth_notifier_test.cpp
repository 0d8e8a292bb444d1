#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include "core/account/auth_notifier.h"
#include "core/account/auth_repository.h"
#include "core/account/onboarding_completion_store.h"
#include "core/kernel/errors.h"
#include "core/settings/preferences.h"

namespace kestrun {
namespace {

// A stored session that may have run out; the refresh answers on a later turn of the event loop, as a
// network call would.
class StoredSession : public AuthRepository {
 public:
  std::optional<std::string> token;
  bool expired = false;
  std::optional<std::string> refreshFailure;
  int refreshes = 0;

  std::optional<std::string> getCurrentToken() override { return token; }
  bool isSessionExpired() override { return expired; }
  std::optional<KestrunUserInfo> loadCurrentUser() override {
    if (!token) return std::nullopt;
    return KestrunUserInfo{"u1", "mika@example.com", "Mika"};
  }
  void refreshSession(Done done) override {
    ++refreshes;
    QTimer::singleShot(5, [this, done] {
      if (refreshFailure) {
        done(Result<Unit>::failure({*refreshFailure}));
      } else {
        expired = false;
        done(Result<Unit>::success({}));
      }
    });
  }
  void signOut(Done done) override {
    token.reset();
    publish(AuthStateChange::signedOut);
    done(Result<Unit>::success({}));
  }
};

TEST(AuthNotifier, StartUpStates) {
  struct Case {
    const char* name;
    std::optional<std::string> token;
    bool expired;
    std::optional<std::string> refreshFailure;
    bool signedIn;
    std::optional<StartupNotice> notice;
  };
  const StartupNotice sessionExpired{"Session expired",
                                     "Couldn't restore your session. Please sign in again to continue.", true};
  const StartupNotice deletionPending{"Account deletion pending", "Your account deletion is still in progress.",
                                      false};
  const Case cases[] = {
      {"no session", std::nullopt, false, std::nullopt, false, std::nullopt},
      {"valid session", "t1", false, std::nullopt, true, std::nullopt},
      {"expired, refreshed", "t1", true, std::nullopt, true, std::nullopt},
      {"expired, refresh refused", "t1", true, "invalid refresh token", false, sessionExpired},
      {"expired, deletion pending", "t1", true, "accountDeletionPending", false, deletionPending},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto repository = std::make_shared<StoredSession>();
    repository->token = c.token;
    repository->expired = c.expired;
    repository->refreshFailure = c.refreshFailure;
    AuthNotifier auth(repository);
    auth.initialize();
    EXPECT_TRUE(auth.isInitialized());
    EXPECT_EQ(auth.isSignedIn(), c.signedIn);
    EXPECT_EQ(auth.startupNotice(), c.notice);
    EXPECT_EQ(repository->refreshes, c.expired ? 1 : 0);
  }
}

TEST(AuthNotifier, FollowsSignOutAndClearsTheNoticeOnce) {
  auto repository = std::make_shared<StoredSession>();
  repository->token = "t1";
  AuthNotifier auth(repository);
  auth.initialize();
  int heard = 0;
  const int id = auth.addListener([&] { ++heard; });
  repository->signOut([](const Result<Unit>&) {});
  EXPECT_FALSE(auth.isSignedIn());
  EXPECT_EQ(heard, 1);
  EXPECT_THROW(auth.deleteSelf(), StateError);  // nobody signed in
  auth.clearStartupNotice();                     // none: nothing to tell
  EXPECT_EQ(heard, 1);
  auth.removeListener(id);

  auth.dispose();  // no longer follows the repository
  repository->token = "t2";
  repository->signOut([](const Result<Unit>&) {});
  EXPECT_EQ(heard, 1);
}

TEST(AuthNotifier, LocalOnlyRepositoryStartsSignedOutWithoutNotice) {
  AuthNotifier auth(std::make_shared<DemoAuthRepository>());
  auth.initialize();
  EXPECT_TRUE(auth.isInitialized());
  EXPECT_FALSE(auth.isSignedIn());
  EXPECT_FALSE(auth.startupNotice());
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
