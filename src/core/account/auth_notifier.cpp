#include "core/account/auth_notifier.h"

#include <QThreadPool>
#include <variant>

#include "core/account/auth_repository.h"
#include "core/account/kestrun_user_api.h"
#include "core/http/kestrun_http_client.h"
#include "core/integrations/connected_integrations_sync.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

constexpr auto kReloadThrottle = std::chrono::seconds(30);

// The notifier whose event handler runs on this thread, so a handler that disposes it does not wait
// for itself.
thread_local const AuthNotifier* tHandling = nullptr;

std::shared_ptr<ConnectedIntegrationsSync> registeredIntegrationsSync() {
  try {
    return ServiceContainer::instance().tryFind<ConnectedIntegrationsSync>(kSyncFunctionTag);
  } catch (const std::exception& e) {
    getLogger().warning("The integration sync function could not be looked up", e.what());
    return nullptr;
  }
}

}  // namespace

const AuthUserNotice& AuthNotifier::sessionExpiredNotice() {
  static const AuthUserNotice notice{"Session expired",
                                     "Couldn't restore your session. Please sign in again to continue.", true};
  return notice;
}

const AuthUserNotice& AuthNotifier::deletionPendingNotice() {
  static const AuthUserNotice notice{"Account deletion pending", "Your account deletion is still in progress.", false};
  return notice;
}

AuthNotifier::AuthNotifier(std::shared_ptr<AuthRepository> repository, QObject* parent)
    : AuthNotifier(std::move(repository), AuthNotifierServices{}, parent) {}

AuthNotifier::AuthNotifier(std::shared_ptr<AuthRepository> repository, AuthNotifierServices services, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), services_(std::move(services)) {
  if (!repository_) throw ArgumentError("An account repository is required");
  if (!services_.runHandler)
    services_.runHandler = [](std::function<void()> task) { QThreadPool::globalInstance()->start(std::move(task)); };
  // Until the integration framework registers its sync function there is nothing to sync.
  if (!services_.integrationsSync) services_.integrationsSync = registeredIntegrationsSync();
}

AuthNotifier::~AuthNotifier() { dispose(); }

void AuthNotifier::initialize() {
  const auto session = repository_->getCurrentSession();
  if (!session) {
    clearUser();
  } else {
    const uint64_t epoch = setUser(session->user);
    if (repository_->isSessionExpired())
      safeRefreshSession();
    else
      fetchUserRecord(epoch);
  }
  bool first;
  {
    std::lock_guard lock(mutex_);
    first = !initialized_;
    initialized_ = true;  // before following events, so a replayed event's integration sync sees it
  }
  auto subscription = repository_->authStateChanges().listen([this](const AuthStateChange& change) {
    {
      std::lock_guard gate(handlersMutex_);
      if (disposed_) return;
      ++runningHandlers_;
    }
    services_.runHandler([this, change] {
      const AuthNotifier* previous = tHandling;
      tHandling = this;
      bool disposed;
      {
        std::lock_guard gate(handlersMutex_);
        disposed = disposed_;
      }
      try {
        if (!disposed) handleEvent(change);
      } catch (const std::exception& e) {
        getLogger().error("Error handling auth state change", e.what());
      }
      tHandling = previous;
      std::lock_guard gate(handlersMutex_);
      --runningHandlers_;
      handlersIdle_.notify_all();
    });
  });
  {
    std::lock_guard lock(mutex_);
    subscription_ = subscription;
  }
  if (first) notify();
}

bool AuthNotifier::isInitialized() const {
  std::lock_guard lock(mutex_);
  return initialized_;
}

void AuthNotifier::safeRefreshSession() {
  const bool hadUser = currentUser().has_value();
  const auto refreshed = repository_->refreshSession();
  if (refreshed.isFailure() && refreshed.failure().is<NetworkFailure>()) {
    // Unreachable is no refusal: the session stays, and the first request that needs it refreshes it.
    getLogger().warning("Could not refresh session: the account service is unreachable; keeping it",
                        refreshed.failure().toString());
    return;
  }
  if (refreshed.isFailure()) {
    getLogger().warning("Failed to refresh session, clearing auth state", refreshed.failure().toString());
    clearUser();
    try {
      (void)repository_->signOut();
    } catch (const std::exception& e) {
      getLogger().error("Failed to sign out after refresh error", e.what());
    }
    if (hadUser) {
      std::lock_guard lock(mutex_);
      notice_ = sessionExpiredNotice();
    }
    return;
  }
  if (const auto session = repository_->getCurrentSession()) fetchUserRecord(setUser(session->user));
}

void AuthNotifier::handleEvent(const AuthStateChange& change) {
  getLogger().debug("Auth state changed: " + enumToString(change.event) +
                    ", session: " + (change.session ? "true" : "false"));
  switch (change.event) {
    case AuthChangeEvent::initialSession:
    case AuthChangeEvent::signedIn:
      if (!change.session) return;
      fetchUserRecord(setUser(change.session->user));
      notify();
      syncAllIntegrations();
      return;
    case AuthChangeEvent::signedOut:
      clearUser();
      notify();
      return;
    case AuthChangeEvent::tokenRefreshed: {
      if (!change.session) return;
      uint64_t epoch;
      {
        std::lock_guard lock(mutex_);
        epoch = epoch_;
      }
      fetchUserRecord(epoch);
      notify();
      return;
    }
    case AuthChangeEvent::accountDeletionPending:
      clearUser();
      {
        std::lock_guard lock(mutex_);
        notice_ = deletionPendingNotice();
      }
      notify();
      return;
    case AuthChangeEvent::other:
      return;
  }
}

uint64_t AuthNotifier::setUser(std::optional<AuthUser> user) {
  std::lock_guard lock(mutex_);
  if (!user || !currentUser_ || currentUser_->id != user->id) {
    ++epoch_;
    userInfo_.reset();
  }
  currentUser_ = std::move(user);
  return epoch_;
}

void AuthNotifier::clearUser() {
  std::lock_guard lock(mutex_);
  currentUser_.reset();
  userInfo_.reset();
  ++epoch_;
}

void AuthNotifier::fetchUserRecord(uint64_t epoch) {
  auto record = getMe();
  const auto backendUser = repository_->getCurrentUser();
  std::lock_guard lock(mutex_);
  if (epoch != epoch_) return;  // fetched for a session that has ended: never shown
  if (!backendUser || (currentUser_ && currentUser_->id != backendUser->id)) {
    // The backend moved on (signed out, or another user) before its event reached us.
    ++epoch_;
    currentUser_ = backendUser;
    userInfo_.reset();
    return;
  }
  currentUser_ = backendUser;
  userInfo_ = std::move(record);
}

AuthResult<AuthResponse> AuthNotifier::signInWithEmailAndPassword(const std::string& email,
                                                                 const std::string& password) {
  auto result = repository_->signInWithEmailAndPassword(email, password);
  if (result.isFailure()) return result;
  const AuthResponse& response = result.value();
  const bool hasToken = response.session && !response.session->accessToken.empty();
  const auto user = response.user ? response.user : response.session ? response.session->user : std::nullopt;
  if (!hasToken || !user) return AuthResult<AuthResponse>::failure(NoSessionFailure("No session created"));
  try {
    fetchUserRecord(setUser(user));
  } catch (const std::exception& e) {
    getLogger().error("Failed to fetch user profile after sign in", e.what());
    return AuthResult<AuthResponse>::failure(UnknownAuthFailure("Could not load user profile after sign in"));
  }
  notify();
  return result;
}

AuthResult<AuthResponse> AuthNotifier::signUpWithEmailAndPassword(const std::string& email,
                                                                 const std::string& password) {
  auto result = repository_->signUpWithEmailAndPassword(email, password);
  if (result.isFailure() || !result.value().session) return result;
  const AuthResponse& response = result.value();
  try {
    fetchUserRecord(setUser(response.user ? response.user : response.session->user));
  } catch (const std::exception& e) {
    getLogger().error("Failed to fetch user profile after sign up", e.what());
  }
  notify();
  return result;
}

void AuthNotifier::signOut() {
  const auto result = repository_->signOut();
  if (result.isFailure()) getLogger().error("Sign out failed: " + result.failure().toString());
  clearUser();
  notify();
}

void AuthNotifier::deleteSelf() {
  auto client = ServiceContainer::instance().find<http::KestrunHttpClient>();
  if (!currentUser() && !repository_->getCurrentUser()) throw StateError("No user logged in");
  http::HttpRequest request;
  request.method = "DELETE";
  request.path = "/api/users/me";
  auto outcome = client->sendAndWait(std::move(request));
  if (const auto* error = std::get_if<http::HttpError>(&outcome)) throw std::runtime_error(error->message);
  const int status = std::get<http::HttpResponse>(outcome).statusCode;
  if (status != 200 && status != 202 && status != 204)
    throw StateError("Failed to delete account, " + std::to_string(status));
  signOut();
}

std::optional<std::string> AuthNotifier::idToken() {
  if (!currentUser()) return std::nullopt;
  try {
    return repository_->getCurrentToken();
  } catch (const std::exception& e) {
    getLogger().error("Failed to get access token", e.what());
    return std::nullopt;
  }
}

std::optional<KestrunUserInfo> AuthNotifier::getActiveUser() {
  if (!isInitialized()) {
    getLogger().warning("getActiveUser() called before initialization complete");
    return std::nullopt;
  }
  return userInfo();
}

std::vector<IntegrationWithMethod> AuthNotifier::getActiveIntegrations() {
  if (!isInitialized()) {
    getLogger().warning("getActiveIntegrations() called before initialization");
    return {};
  }
  reload({.notify = false});
  const auto info = userInfo();
  return info ? info->integrations : std::vector<IntegrationWithMethod>{};
}

void AuthNotifier::reload(ReloadOptions options) {
  const DateTime now = clock().now();
  {
    std::lock_guard lock(mutex_);
    if (!options.force && lastReloadAt_ && *lastReloadAt_ > now.subtract(kReloadThrottle)) return;
    lastReloadAt_ = now;
  }
  if (const auto session = repository_->getCurrentSession())
    fetchUserRecord(setUser(session->user));
  else
    clearUser();
  if (options.notify) notify();
}

void AuthNotifier::syncAllIntegrations() {
  const auto integrations = getActiveIntegrations();
  if (services_.integrationsSync) services_.integrationsSync->syncOAuthAndLocalIntegrations(integrations);
}

std::optional<AuthUserNotice> AuthNotifier::startupNotice() const {
  std::lock_guard lock(mutex_);
  return notice_;
}

void AuthNotifier::clearStartupNotice() {
  std::lock_guard lock(mutex_);
  notice_.reset();
}

void AuthNotifier::dispose() {
  std::optional<int> subscription;
  {
    std::lock_guard lock(mutex_);
    subscription.swap(subscription_);
    listeners_.clear();
  }
  if (subscription) repository_->authStateChanges().cancel(*subscription);
  std::unique_lock gate(handlersMutex_);
  disposed_ = true;
  const int own = tHandling == this ? 1 : 0;
  handlersIdle_.wait(gate, [&] { return runningHandlers_ <= own; });
}

std::optional<AuthUser> AuthNotifier::currentUser() const {
  std::lock_guard lock(mutex_);
  return currentUser_;
}

std::optional<KestrunUserInfo> AuthNotifier::userInfo() const {
  std::lock_guard lock(mutex_);
  return userInfo_;
}

int AuthNotifier::addListener(std::function<void()> listener) {
  std::lock_guard lock(mutex_);
  listeners_[++nextListener_] = std::move(listener);
  return nextListener_;
}

void AuthNotifier::removeListener(int id) {
  std::lock_guard lock(mutex_);
  listeners_.erase(id);
}

void AuthNotifier::notify() {
  {
    std::lock_guard gate(handlersMutex_);
    if (disposed_) return;
  }
  std::map<int, std::function<void()>> listeners;
  {
    std::lock_guard lock(mutex_);
    listeners = listeners_;
  }
  for (auto& [id, listener] : listeners) listener();
  emit changed();
}

}  // namespace kestrun
