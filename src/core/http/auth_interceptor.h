#pragma once
// Attaches the account's access token; on a 401 refreshes the session once (shared by every concurrent
// request of the same account) and retries once; signs out an account that is deleted or being deleted.
#include <memory>

#include "core/http/http_client.h"

namespace kestrun {
class AuthRepository;
}

namespace kestrun::http {

class AuthInterceptor final : public Interceptor {
 public:
  // `handle4xxAnswers`: the hosted-service client delivers 4xx statuses as answers, so its 401/403 rules
  // must run on answers too; the retry or sign-out then happens and the caller still gets an answer.
  AuthInterceptor(std::shared_ptr<AuthRepository> repository, std::weak_ptr<HttpClient> client,
                  bool handle4xxAnswers = false)
      : repository_(std::move(repository)), client_(std::move(client)), handle4xxAnswers_(handle4xxAnswers) {}

  void onRequest(HttpRequest request, RequestHandler handler) override;
  void onResponse(HttpResponse response, ResponseHandler handler) override;
  void onError(HttpError error, ErrorHandler handler) override;

  // Refreshes in flight, for tests.
  static size_t pendingRefreshes();

 private:
  // Applies the 401/403 rules. `fallback` passes the original outcome on; `retried` delivers the retry's.
  void handleAuthFailure(const HttpRequest& request, int status, const Json& body, std::function<void()> fallback,
                         std::function<void(Outcome)> retried);
  void refresh(std::function<void(bool)> done);

  std::shared_ptr<AuthRepository> repository_;
  std::weak_ptr<HttpClient> client_;
  bool handle4xxAnswers_;
};

}  // namespace kestrun::http
