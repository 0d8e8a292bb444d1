#pragma once
// The one account state of the running app: whether anybody is signed in to Kestrun Cloud, the signed-in
// user and the Kestrun Cloud user record, the account events of the backend, and sign-in, sign-up,
// sign-out, account deletion, the access token and the connected integrations for everyone else.
//
// Operations block on the network: call them on a worker, never on the UI thread. State reads are cheap
// and safe from any thread; listeners may be called on any thread (and `changed` is emitted there).
// Account events are handled on a worker each, without waiting for one another; a user record fetched
// for a session that has ended meanwhile is dropped, never shown.
#include <QObject>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/account/account_state.h"
#include "core/account/auth_failure.h"
#include "core/kernel/date_time.h"

namespace kestrun {

class AuthRepository;
class ConnectedIntegrationsSync;

// A message for the user produced while restoring the account, shown once by the app shell.
struct AuthUserNotice {
  std::string title;
  std::string message;
  bool offerSignIn = false;  // the shell adds a "Sign in" action
  bool operator==(const AuthUserNotice&) const = default;
};

struct AuthNotifierServices {
  // Runs one account-event handler. Default: a pool thread.
  std::function<void(std::function<void()>)> runHandler;
  // Default: the integration framework's, registered under "syncFunction"; without one nothing is synced.
  std::shared_ptr<ConnectedIntegrationsSync> integrationsSync;
};

struct ReloadOptions {
  bool notify = true;
  // Skips the 30-second throttle: after an explicit connect or disconnect of an integration.
  bool force = false;
};

class AuthNotifier : public QObject, public AccountState {
  Q_OBJECT
 public:
  explicit AuthNotifier(std::shared_ptr<AuthRepository> repository, QObject* parent = nullptr);
  AuthNotifier(std::shared_ptr<AuthRepository> repository, AuthNotifierServices services, QObject* parent = nullptr);
  ~AuthNotifier() override;

  // Restores the account (refreshing an expired session once) and starts following account events.
  // Called once. May throw what the repository's queries throw.
  void initialize();
  bool isInitialized() const;
  bool isSignedIn() const { return currentUser().has_value(); }

  AuthResult<AuthResponse> signInWithEmailAndPassword(const std::string& email, const std::string& password);
  AuthResult<AuthResponse> signUpWithEmailAndPassword(const std::string& email, const std::string& password);
  // Never fails towards the caller: the state is cleared whatever the backend answers.
  void signOut();
  // DELETE "/api/users/me" through the Kestrun Cloud client; then signs out.
  void deleteSelf() override;

  std::optional<std::string> idToken();
  std::optional<KestrunUserInfo> getActiveUser();
  std::vector<IntegrationWithMethod> getActiveIntegrations();
  // Reads the session and the user record again, at most once in 30 seconds unless forced.
  void reload(ReloadOptions options = {});
  void syncAllIntegrations();

  std::optional<AuthUserNotice> startupNotice() const;
  // Without notifying.
  void clearStartupNotice();
  // Stops following account events and telling listeners; waits for running event handlers.
  void dispose();

  std::optional<AuthUser> currentUser() const override;
  std::optional<KestrunUserInfo> userInfo() const override;
  int addListener(std::function<void()> listener) override;
  void removeListener(int id) override;

  static const AuthUserNotice& sessionExpiredNotice();
  static const AuthUserNotice& deletionPendingNotice();

 signals:
  void changed();

 private:
  void handleEvent(const AuthStateChange& change);
  void safeRefreshSession();
  // Sets the signed-in user; a different user (or none) ends the previous session's epoch.
  uint64_t setUser(std::optional<AuthUser> user);
  void clearUser();
  // Fetches the record for the session of `epoch`; applies it only while that session is current.
  void fetchUserRecord(uint64_t epoch);
  void notify();

  std::shared_ptr<AuthRepository> repository_;
  AuthNotifierServices services_;

  mutable std::mutex mutex_;
  std::optional<AuthUser> currentUser_;
  std::optional<KestrunUserInfo> userInfo_;
  std::optional<AuthUserNotice> notice_;
  std::optional<DateTime> lastReloadAt_;
  bool initialized_ = false;
  uint64_t epoch_ = 0;  // changes whenever the signed-in session ends or another user signs in
  std::optional<int> subscription_;
  std::map<int, std::function<void()>> listeners_;
  int nextListener_ = 0;

  std::mutex handlersMutex_;
  std::condition_variable handlersIdle_;
  int runningHandlers_ = 0;
  bool disposed_ = false;
};

}  // namespace kestrun
