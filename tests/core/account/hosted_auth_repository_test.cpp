#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <nlohmann/json.hpp>
#include <set>

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "core/account/auth_repository_factory.h"
#include "core/account/kestrun_user_api.h"
#include "core/account/hosted_auth_repository.h"
#include "core/account/pkce.h"
#include "core/config/kestrun_config.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/settings/preferences.h"
#include "fake_account_services.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using test::FakeHostedAuthService;

// Every event of a repository's stream, in order.
struct EventLog {
  explicit EventLog(AuthRepository& repository) : stream(repository.authStateChanges()) {
    id = stream.listen([this](const AuthStateChange& change) {
      std::lock_guard lock(mutex);
      events.push_back(change);
    });
  }
  ~EventLog() { stream.cancel(id); }
  std::vector<AuthChangeEvent> kinds() {
    std::lock_guard lock(mutex);
    std::vector<AuthChangeEvent> out;
    for (const auto& e : events) out.push_back(e.event);
    return out;
  }
  AuthStateStream& stream;
  int id;
  std::mutex mutex;
  std::vector<AuthStateChange> events;
};

bool anyLineHolds(const std::vector<std::string>& lines, const std::string& secret) {
  for (const auto& l : lines)
    if (l.find(secret) != std::string::npos) return true;
  return false;
}

TEST(HostedAuthRepository, PkceChallengeOfTheRfcVerifier) {
  // RFC 7636, Appendix B (the challenge agrees with Python's hashlib).
  EXPECT_EQ(pkce::codeChallengeS256("dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk"),
            "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM");
  const std::string a = pkce::generateCodeVerifier(), b = pkce::generateCodeVerifier();
  EXPECT_EQ(a.size(), 64u);
  EXPECT_NE(a, b);
  EXPECT_EQ(a.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~"), std::string::npos);
}

TEST(HostedAuthRepository, SignInExchangesTheCodeAndKeepsTheSessionInTheKeychainOnly) {
  testing::LogCapture log;
  test::AccountRig rig;
  EventLog events(*rig.repository);
  const auto result = rig.repository->signInWithEmailAndPassword(FakeHostedAuthService::kEmail,
                                                                 FakeHostedAuthService::kPassword);
  ASSERT_TRUE(result.isSuccess()) << result.failure().message();
  const std::string access = rig.auth.lastAccessToken();
  ASSERT_TRUE(result.value().session);
  EXPECT_EQ(result.value().session->accessToken, access);
  EXPECT_EQ(result.value().user, (AuthUser{FakeHostedAuthService::kUserId, std::string(FakeHostedAuthService::kEmail)}));
  EXPECT_EQ(rig.repository->getCurrentToken(), access);
  EXPECT_FALSE(rig.repository->isSessionExpired());
  EXPECT_EQ(events.kinds(), std::vector<AuthChangeEvent>{AuthChangeEvent::signedIn});

  // The kept session holds the refresh token; a later listener is handed the current state first.
  const auto kept = rig.keptSession();
  ASSERT_TRUE(kept);
  const auto keptJson = nlohmann::json::parse(*kept);
  const std::string refresh = keptJson["refresh_token"];
  EXPECT_EQ(refresh.rfind("refresh-", 0), 0u);
  EventLog late(*rig.repository);
  EXPECT_EQ(late.kinds(), std::vector<AuthChangeEvent>{AuthChangeEvent::signedIn});

  // A request to Kestrun Cloud carries the token; neither the request log nor the app log shows a secret.
  ASSERT_TRUE(getMe());
  EXPECT_EQ(rig.cloud.authorizations.back(), "Bearer " + access);
  std::vector<std::string> logged = log.lines();
  for (const auto& entry : rig.requestLog->logs()) {
    logged.push_back(entry.url);
    for (const auto& [name, value] : entry.requestHeaders) logged.push_back(name + ": " + value);
  }
  ASSERT_FALSE(rig.requestLog->logs().empty());
  for (const std::string& secret : {std::string(FakeHostedAuthService::kPassword), access, refresh})
    EXPECT_FALSE(anyLineHolds(logged, secret)) << secret;

  // A new process restores the kept session and starts from it.
  auto next = std::make_shared<HostedAuthClient>(rig.settings(), rig.secrets);
  next->restoreSession();
  HostedAuthRepository restored(next);
  EventLog initial(restored);
  ASSERT_EQ(initial.events.size(), 1u);
  EXPECT_EQ(initial.events[0].event, AuthChangeEvent::initialSession);
  EXPECT_EQ(initial.events[0].session->accessToken, access);
}

TEST(HostedAuthRepository, RefusalsBecomeTheirFailuresAndAreLogged) {
  struct Case {
    const char* name;
    std::optional<test::FakeRefusal> refusal;
    std::string password;
    bool stopService;
    AuthFailureKind expected;
  };
  const Case cases[] = {
      {"wrong password", std::nullopt, "wrong", false, AuthFailureKind::invalidCredentials},
      {"unconfirmed", test::FakeRefusal{400, R"({"code":"email_not_confirmed","message":"Email not confirmed"})"},
       FakeHostedAuthService::kPassword, false, AuthFailureKind::emailNotConfirmed},
      {"rate limited", test::FakeRefusal{429, R"({"code":"over_request_rate_limit","message":"Slow down"})"},
       FakeHostedAuthService::kPassword, false, AuthFailureKind::rateLimited},
      {"message only", test::FakeRefusal{400, R"({"message":"Invalid login credentials"})"},
       FakeHostedAuthService::kPassword, false, AuthFailureKind::invalidCredentials},
      {"not JSON", test::FakeRefusal{502, "<html>bad gateway</html>"}, FakeHostedAuthService::kPassword, false,
       AuthFailureKind::unknown},
      {"service unreachable", std::nullopt, FakeHostedAuthService::kPassword, true, AuthFailureKind::network},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::LogCapture log;
    test::AccountRig rig;
    rig.auth.refuseSignIn = c.refusal;
    if (c.stopService) rig.auth.stop();
    const auto result = rig.repository->signInWithEmailAndPassword(FakeHostedAuthService::kEmail, c.password);
    ASSERT_TRUE(result.isFailure());
    EXPECT_EQ(result.failure().kind(), c.expected);
    EXPECT_TRUE(log.contains("Authentication failed"));
    EXPECT_FALSE(rig.repository->getCurrentSession());
    EXPECT_FALSE(rig.keptSession());
    EXPECT_FALSE(anyLineHolds(log.lines(), FakeHostedAuthService::kPassword));
  }
}

TEST(HostedAuthRepository, SignUpWithAndWithoutASession) {
  testing::LogCapture log;
  test::AccountRig rig;
  rig.auth.signUpAwaitsConfirmation = true;
  auto pending = rig.repository->signUpWithEmailAndPassword("new@example.com", "long enough password");
  ASSERT_TRUE(pending.isSuccess());
  EXPECT_FALSE(pending.value().session);
  EXPECT_EQ(pending.value().user, (AuthUser{"user-2", std::string("new@example.com")}));
  EXPECT_FALSE(rig.repository->getCurrentSession());

  rig.auth.signUpAwaitsConfirmation = false;
  auto confirmed = rig.repository->signUpWithEmailAndPassword("mika@example.com", "long enough password");
  ASSERT_TRUE(confirmed.isSuccess());
  ASSERT_TRUE(confirmed.value().session);
  EXPECT_TRUE(rig.keptSession());

  rig.auth.refuseSignUp = test::FakeRefusal{422, R"({"code":"email_exists","message":"Already registered"})"};
  auto taken = rig.repository->signUpWithEmailAndPassword("mika@example.com", "long enough password");
  ASSERT_TRUE(taken.isFailure());
  EXPECT_TRUE(taken.failure().is<UserAlreadyExistsFailure>());
  EXPECT_TRUE(log.contains("Sign up failed"));
}

TEST(HostedAuthRepository, RefreshRotatesARefusedRefreshEndsTheSessionAnUnreachableOneKeepsIt) {
  testing::LogCapture log;
  test::AccountRig rig;
  ASSERT_TRUE(rig.repository->signInWithEmailAndPassword(FakeHostedAuthService::kEmail, FakeHostedAuthService::kPassword)
                  .isSuccess());
  const std::string before = *rig.keptSession();
  EventLog events(*rig.repository);  // replays signedIn

  ASSERT_TRUE(rig.repository->refreshSession().isSuccess());
  EXPECT_EQ(rig.repository->getCurrentToken(), rig.auth.lastAccessToken());
  EXPECT_NE(*rig.keptSession(), before);  // the rotated refresh token is kept

  // Another process of the app refreshed first: the kept, newer token is used instead of failing.
  const std::string access = "access-other", refresh = "refresh-other";
  rig.keepSession(access, refresh, 4102444800);
  {
    std::lock_guard lock(rig.auth.mutex_);
    rig.auth.activeRefreshTokens = {refresh};
  }
  ASSERT_TRUE(rig.repository->refreshSession().isSuccess());

  rig.auth.stop();
  const auto unreachable = rig.repository->refreshSession();
  ASSERT_TRUE(unreachable.isFailure());
  EXPECT_TRUE(unreachable.failure().is<NetworkFailure>());
  EXPECT_TRUE(rig.repository->getCurrentSession());
  EXPECT_TRUE(rig.keptSession());

  test::AccountRig refusing;
  ASSERT_TRUE(refusing.repository
                  ->signInWithEmailAndPassword(FakeHostedAuthService::kEmail, FakeHostedAuthService::kPassword)
                  .isSuccess());
  refusing.auth.refuseRefresh = test::FakeRefusal{400, R"({"code":"refresh_token_not_found","message":"Invalid Refresh Token"})"};
  EventLog refusedEvents(*refusing.repository);
  const auto refused = refusing.repository->refreshSession();
  ASSERT_TRUE(refused.isFailure());
  EXPECT_TRUE(log.contains("Session refresh failed"));
  EXPECT_FALSE(refusing.repository->getCurrentSession());
  EXPECT_TRUE(refusing.repository->isSessionExpired());
  EXPECT_FALSE(refusing.keptSession());
  EXPECT_EQ(refusedEvents.kinds(), (std::vector<AuthChangeEvent>{AuthChangeEvent::signedIn, AuthChangeEvent::signedOut}));
}

TEST(HostedAuthRepository, SignOutEndsTheSessionHereEvenWhenTheServiceFails) {
  struct Case {
    int logoutStatus;
    bool succeeds;
  };
  for (const Case c : {Case{204, true}, Case{404, true}, Case{500, false}}) {
    SCOPED_TRACE(c.logoutStatus);
    testing::LogCapture log;
    test::AccountRig rig;
    ASSERT_TRUE(rig.repository
                    ->signInWithEmailAndPassword(FakeHostedAuthService::kEmail, FakeHostedAuthService::kPassword)
                    .isSuccess());
    const std::string access = *rig.repository->getCurrentToken();
    rig.auth.logoutStatus = c.logoutStatus;
    EventLog events(*rig.repository);
    EXPECT_EQ(rig.repository->signOut().isSuccess(), c.succeeds);
    EXPECT_EQ(log.contains("Sign out failed"), !c.succeeds);
    EXPECT_FALSE(rig.repository->getCurrentToken());
    EXPECT_FALSE(rig.keptSession());
    EXPECT_EQ(events.kinds(), (std::vector<AuthChangeEvent>{AuthChangeEvent::signedIn, AuthChangeEvent::signedOut}));
    ASSERT_EQ(rig.auth.logoutAuthorizations.size(), 1u);
    EXPECT_EQ(rig.auth.logoutAuthorizations[0], "Bearer " + access);
  }
}

TEST(HostedAuthRepository, CallbackFormsAnswerOnTheCallingThread) {
  test::AccountRig rig;
  ASSERT_TRUE(rig.repository->signInWithEmailAndPassword(FakeHostedAuthService::kEmail, FakeHostedAuthService::kPassword)
                  .isSuccess());
  QEventLoop loop;
  std::optional<Result<Unit>> answer;
  QThread* answeredOn = nullptr;
  rig.repository->refreshSession([&](const Result<Unit>& r) {
    answer = r;
    answeredOn = QThread::currentThread();
    loop.quit();
  });
  if (!answer) loop.exec();
  ASSERT_TRUE(answer);
  EXPECT_TRUE(answer->isSuccess());
  EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
}

// Kestrun Cloud refuses the kept token: the client's interceptor refreshes through the repository once and
// the request goes again with the new token.
TEST(HostedAuthRepository, AnExpiredTokenIsRefreshedForAKestrunCloudRequest) {
  test::AccountRig rig;
  rig.keepSession("stale-access", "kept-refresh", 4102444800);
  rig.auth.activeRefreshTokens.insert("kept-refresh");
  rig.client->restoreSession();
  rig.cloud.acceptOnly = "Bearer access-1";  // the first session the fake hands out
  ASSERT_TRUE(getMe());
  EXPECT_EQ(rig.auth.refreshCalls, 1);
  EXPECT_EQ(rig.cloud.authorizations, (std::vector<std::string>{"Bearer stale-access", "Bearer access-1"}));
  EXPECT_EQ(nlohmann::json::parse(*rig.keptSession())["access_token"], "access-1");
}

TEST(HostedAuthRepository, WithoutAKeychainNoSessionOutlivesTheProcess) {
  testing::LogCapture log;
  test::AccountRig rig;
  rig.secrets->setUnavailable(true);
  ASSERT_TRUE(rig.repository->signInWithEmailAndPassword(FakeHostedAuthService::kEmail, FakeHostedAuthService::kPassword)
                  .isSuccess());
  EXPECT_TRUE(rig.repository->getCurrentToken());  // usable for this run
  EXPECT_TRUE(log.contains("it lasts for this run only"));
  rig.secrets->setUnavailable(false);
  EXPECT_FALSE(rig.keptSession());
  auto next = std::make_shared<HostedAuthClient>(rig.settings(), rig.secrets);
  next->restoreSession();
  EXPECT_FALSE(next->currentSession());
}

TEST(HostedAuthRepository, AMalformedKeptSessionIsIgnoredAndLeftAsItIs) {
  test::AccountRig rig;
  rig.secrets->write("kestrun_account", "test_hosted_auth_session", "{not json");
  rig.client->restoreSession();
  EXPECT_FALSE(rig.repository->getCurrentSession());
  EXPECT_TRUE(rig.repository->isSessionExpired());
  EXPECT_EQ(rig.keptSession(), "{not json");
}

TEST(HostedAuthRepository, WithoutAClientOperationsFailAndQueriesThrow) {
  testing::LogCapture log;
  HostedAuthRepository repository(nullptr);
  const auto result = repository.signInWithEmailAndPassword("a@b.test", "pw");
  ASSERT_TRUE(result.isFailure());
  EXPECT_TRUE(result.failure().is<UnknownAuthFailure>());
  EXPECT_EQ(result.failure().message().rfind("Unexpected error: ", 0), 0u);
  EXPECT_TRUE(log.contains("Unexpected error during sign in"));
  EXPECT_THROW(repository.getCurrentToken(), StateError);
  EXPECT_THROW(HostedAuthClient({.serviceUrl = "not an address"}), ArgumentError);
}

TEST(HostedAuthRepository, DemoBackendAndTheStartUpChoice) {
  auto demo = std::make_shared<DemoAuthRepository>();
  EXPECT_EQ(demo->signInWithEmailAndPassword("a@b.test", "pw").failure().message(),
            "Authentication is disabled in demo mode");
  EXPECT_TRUE(demo->signUpWithEmailAndPassword("a@b.test", "pw").failure().is<UnknownAuthFailure>());
  EXPECT_TRUE(demo->refreshSession().isFailure());
  EXPECT_FALSE(demo->getCurrentSession());
  EXPECT_FALSE(demo->getCurrentToken());
  EXPECT_TRUE(demo->isSessionExpired());
  {
    EventLog before(*demo);  // a broadcast stream: nothing replayed
    EXPECT_TRUE(before.events.empty());
    EXPECT_TRUE(demo->signOut().isSuccess());
    ASSERT_EQ(before.events.size(), 1u);
    EXPECT_EQ(before.events[0], (AuthStateChange{AuthChangeEvent::signedOut, std::nullopt}));
  }

  KestrunConfig local;
  EXPECT_NE(dynamic_cast<DemoAuthRepository*>(createAuthRepository(local).get()), nullptr);
  test::FakeHostedAuthService service;
  KestrunConfig hosted;
  hosted.authServiceUrl = service.baseUrl() + "/";
  auto secrets = std::make_shared<InMemorySecretStore>();
  auto repository = createAuthRepository(hosted, secrets);
  ASSERT_NE(dynamic_cast<HostedAuthRepository*>(repository.get()), nullptr);
  EXPECT_TRUE(repository->signInWithEmailAndPassword(FakeHostedAuthService::kEmail, FakeHostedAuthService::kPassword)
                  .isSuccess());
  EXPECT_EQ(secrets->size(), 1u);
}

// Opt-in: scripts/check-keychain-session runs it in a private D-Bus session with an unlocked keyring.
TEST(HostedAuthRepository, KeychainHoldsTheSessionAndNoSettingsOrLogFileDoes) {
  if (qEnvironmentVariableIsEmpty("KESTRUN_TEST_KEYCHAIN")) GTEST_SKIP() << "run by scripts/check-keychain-session";
  QTemporaryDir dataFolder;
  auto previous = Preferences::shared();
  Preferences::setShared(std::make_shared<Preferences>(dataFolder.filePath("settings/preferences.ini").toStdString()));
  Preferences::shared()->setBool("onboarding_completed", true);
  testing::LogCapture log(dataFolder.filePath("logs").toStdString());
  test::FakeHostedAuthService service;
  HostedAuthSettings settings;
  settings.serviceUrl = service.baseUrl();
  auto keychain = std::make_shared<KeychainSecretStore>();
  HostedAuthRepository repository(std::make_shared<HostedAuthClient>(settings, keychain));
  ASSERT_TRUE(repository.signInWithEmailAndPassword(FakeHostedAuthService::kEmail, "wrong").isFailure());
  ASSERT_TRUE(repository.signInWithEmailAndPassword(FakeHostedAuthService::kEmail, FakeHostedAuthService::kPassword)
                  .isSuccess());
  const SecretRead kept = keychain->read("kestrun_account", "hosted_auth_session");
  ASSERT_TRUE(kept.found()) << kept.error;
  const std::string refresh = nlohmann::json::parse(kept.value)["refresh_token"];
  const std::string access = *repository.getCurrentToken();

  QProcess search;
  search.start("secret-tool", {"search", "server", "kestrun_account"});
  ASSERT_TRUE(search.waitForFinished(10000));
  const QString found = QString::fromUtf8(search.readAllStandardOutput() + search.readAllStandardError());
  EXPECT_TRUE(found.contains("hosted_auth_session")) << found.toStdString();

  int files = 0;
  for (QDirIterator it(dataFolder.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const std::string text = file.readAll().toStdString();
    ++files;
    for (const std::string& secret : {std::string(FakeHostedAuthService::kPassword), refresh, access})
      EXPECT_EQ(text.find(secret), std::string::npos) << file.fileName().toStdString();
  }
  EXPECT_GE(files, 2);  // the preferences and the day's log

  ASSERT_TRUE(repository.signOut().isSuccess());
  EXPECT_FALSE(keychain->read("kestrun_account", "hosted_auth_session").found());
  Preferences::setShared(previous);
}

}  // namespace
}  // namespace kestrun
