#include "core/http/auth_interceptor.h"

#include <map>
#include <mutex>
#include <vector>

#include "core/account/auth_repository.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun::http {
namespace {

// Refreshes in flight, per account repository: every waiter gets the one result. An account repository
// may answer on another thread than the network thread, hence the lock.
std::mutex refreshesMutex;
std::map<const AuthRepository*, std::vector<std::function<void(bool)>>>& refreshes() {
  static std::map<const AuthRepository*, std::vector<std::function<void(bool)>>> table;
  return table;
}

void finishRefresh(const AuthRepository* key, bool ok) {
  std::vector<std::function<void(bool)>> waiters;
  {
    std::lock_guard lock(refreshesMutex);
    auto it = refreshes().find(key);
    if (it == refreshes().end()) return;
    waiters = std::move(it->second);
    refreshes().erase(it);
  }
  for (auto& w : waiters) w(ok);
}

std::string textField(const Json& body, const char* key) {
  if (!body.is_object()) return {};
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

size_t AuthInterceptor::pendingRefreshes() {
  std::lock_guard lock(refreshesMutex);
  return refreshes().size();
}

void AuthInterceptor::onRequest(HttpRequest request, RequestHandler handler) {
  if (request.extraFlag("skip_auth")) {
    handler.next(std::move(request));
    return;
  }
  try {
    const auto token = repository_->getCurrentToken();
    if (token && !token->empty()) setHeader(request.headers, "Authorization", "Bearer " + *token);
  } catch (const std::exception& e) {
    getLogger().error("AuthInterceptor: Error adding auth token to request", e.what());
  }
  handler.next(std::move(request));
}

void AuthInterceptor::onResponse(HttpResponse response, ResponseHandler handler) {
  if (!handle4xxAnswers_ || (response.statusCode != 401 && response.statusCode != 403)) {
    handler.next(std::move(response));
    return;
  }
  const HttpRequest request = response.request;
  const int status = response.statusCode;
  const Json body = response.data;
  auto shared = std::make_shared<HttpResponse>(std::move(response));
  handleAuthFailure(
      request, status, body, [handler, shared] { handler.next(*shared); },
      [handler](Outcome retried) {
        // The retry went through the whole chain already: its answer ends the request as it is.
        if (auto* r = std::get_if<HttpResponse>(&retried))
          handler.complete(std::move(*r));
        else
          handler.reject(std::get<HttpError>(std::move(retried)));
      });
}

void AuthInterceptor::onError(HttpError error, ErrorHandler handler) {
  const int status = error.response ? error.response->statusCode : 0;
  const Json body = error.response ? error.response->data : Json();
  const HttpRequest request = error.request;
  auto shared = std::make_shared<HttpError>(std::move(error));
  handleAuthFailure(
      request, status, body, [handler, shared] { handler.next(*shared); },
      [handler](Outcome retried) {
        if (auto* r = std::get_if<HttpResponse>(&retried))
          handler.complete(std::move(*r));
        else
          handler.next(std::get<HttpError>(std::move(retried)));
      });
}

void AuthInterceptor::handleAuthFailure(const HttpRequest& request, int status, const Json& body,
                                        std::function<void()> fallback, std::function<void(Outcome)> retried) {
  auto signOutThen = [this, fallback] {
    try {
      repository_->signOut([fallback](const Result<Unit>&) { fallback(); });
    } catch (const std::exception& e) {
      getLogger().error("Failed to clear session for deleted account", e.what());
      fallback();
    }
  };
  if (status == 403 && body.is_object()) {
    const std::string code = textField(body, "errorCode");
    const std::string error = textField(body, "error");
    if (code == "accountDeletionPending" || error == "accountDeletionPending") {
      if (code == "accountDeletionPending")
        signOutThen();
      else
        fallback();
      return;
    }
    if (code == "accountDeleted" || error == "accountDeleted") {
      signOutThen();
      return;
    }
  }
  if (status != 401) {
    fallback();
    return;
  }
  getLogger().warning("AuthInterceptor: Received 401 for " + request.uri);
  if (request.extraFlag("skip_auth") || request.extraFlag("auth_retry")) {
    fallback();
    return;
  }
  const std::string* sent = findHeader(request.headers, "Authorization");
  const std::string sentHeader = sent ? *sent : std::string();

  auto afterRefresh = [this, request, fallback, retried](bool ok) {
    const auto token = repository_->getCurrentToken();
    if (!ok || !token || token->empty()) {
      fallback();
      return;
    }
    auto client = client_.lock();
    if (!client) {
      getLogger().error("AuthInterceptor: retry failed", "the client is gone");
      fallback();
      return;
    }
    HttpRequest retry = request;
    setHeader(retry.headers, "Authorization", "Bearer " + *token);
    retry.extra["auth_retry"] = true;
    client->send(std::move(retry), retried);
  };

  const auto current = repository_->getCurrentToken();
  if (current && !current->empty() && "Bearer " + *current != sentHeader) {
    afterRefresh(true);  // renewed after this request left: no new refresh
    return;
  }
  refresh(afterRefresh);
}

void AuthInterceptor::refresh(std::function<void(bool)> done) {
  const AuthRepository* key = repository_.get();
  {
    std::lock_guard lock(refreshesMutex);
    auto& table = refreshes();
    if (auto it = table.find(key); it != table.end()) {
      it->second.push_back(std::move(done));
      return;
    }
    table[key].push_back(std::move(done));
  }
  try {
    repository_->refreshSession([key](const Result<Unit>& r) { finishRefresh(key, r.isSuccess()); });
  } catch (const std::exception& e) {
    getLogger().error("AuthInterceptor: refresh failed", e.what());
    finishRefresh(key, false);
  }
}

}  // namespace kestrun::http
