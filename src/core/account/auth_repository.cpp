#include "core/account/auth_repository.h"

#include <QCoreApplication>
#include <QThread>
#include <QThreadPool>

namespace kestrun {
namespace {

const char* const kDemoText = "Authentication is disabled in demo mode";
const char* const kUnsupported = "This account backend does not support the operation";

// Where an asynchronous answer goes: back to the calling thread when it runs an event loop (the UI
// thread, or a thread waiting in one), else straight from the worker that produced it.
std::function<void(std::function<void()>)> answerOnCallingThread() {
  QThread* caller = QThread::currentThread();
  const auto* app = QCoreApplication::instance();
  if (app && (caller == app->thread() || caller->loopLevel() > 0)) {
    auto* receiver = new QObject;  // lives on the calling thread; gone after the answer
    return [receiver](std::function<void()> answer) {
      QMetaObject::invokeMethod(
          receiver,
          [receiver, answer = std::move(answer)] {
            answer();
            delete receiver;
          },
          Qt::QueuedConnection);
    };
  }
  return [](std::function<void()> answer) { answer(); };
}

template <class Op>
void runOnWorker(AuthRepository& repository, AuthRepository::Done done, Op op) {
  auto deliver = answerOnCallingThread();
  // Keeps the repository alive while the call runs when it is shared-owned (it always is in the app).
  std::shared_ptr<AuthRepository> keep = repository.weak_from_this().lock();
  QThreadPool::globalInstance()->start([&repository, keep, done = std::move(done), deliver, op] {
    Result<Unit> result = Result<Unit>::failure({kUnsupported});
    try {
      result = toPlainResult(op(repository));
    } catch (const std::exception& e) {
      result = Result<Unit>::failure({e.what()});
    }
    deliver([done, result] { done(result); });
  });
}

AuthFailure unsupported() { return UnknownAuthFailure(kUnsupported); }

}  // namespace

Result<Unit> toPlainResult(const AuthResult<Unit>& result) {
  if (result.isSuccess()) return Result<Unit>::success({});
  return Result<Unit>::failure({std::string(result.failure().userMessage())});
}

AuthResult<AuthResponse> AuthRepository::signInWithEmailAndPassword(const std::string&, const std::string&) {
  return AuthResult<AuthResponse>::failure(unsupported());
}
AuthResult<AuthResponse> AuthRepository::signUpWithEmailAndPassword(const std::string&, const std::string&) {
  return AuthResult<AuthResponse>::failure(unsupported());
}
AuthResult<Unit> AuthRepository::signOut() { return AuthResult<Unit>::failure(unsupported()); }
AuthResult<Unit> AuthRepository::refreshSession() { return AuthResult<Unit>::failure(unsupported()); }

void AuthRepository::signOut(Done done) {
  runOnWorker(*this, std::move(done), [](AuthRepository& r) { return r.signOut(); });
}
void AuthRepository::refreshSession(Done done) {
  runOnWorker(*this, std::move(done), [](AuthRepository& r) { return r.refreshSession(); });
}

std::optional<AuthSession> AuthRepository::getCurrentSession() {
  const auto token = getCurrentToken();
  if (!token) return std::nullopt;
  return AuthSession{*token, std::nullopt};
}

std::optional<AuthUser> AuthRepository::getCurrentUser() {
  const auto session = getCurrentSession();
  return session ? session->user : std::nullopt;
}

AuthResult<AuthResponse> DemoAuthRepository::signInWithEmailAndPassword(const std::string&, const std::string&) {
  return AuthResult<AuthResponse>::failure(UnknownAuthFailure(kDemoText));
}
AuthResult<AuthResponse> DemoAuthRepository::signUpWithEmailAndPassword(const std::string& email,
                                                                       const std::string& password) {
  return signInWithEmailAndPassword(email, password);
}
AuthResult<Unit> DemoAuthRepository::refreshSession() { return AuthResult<Unit>::failure(UnknownAuthFailure(kDemoText)); }
AuthResult<Unit> DemoAuthRepository::signOut() {
  publish(AuthChangeEvent::signedOut);
  return AuthResult<Unit>::success({});
}
void DemoAuthRepository::signOut(Done done) { done(toPlainResult(signOut())); }
void DemoAuthRepository::refreshSession(Done done) { done(toPlainResult(refreshSession())); }

}  // namespace kestrun
