#pragma once
// Records every request of the client, with its answer or failure, in the request log.
#include <memory>

#include "core/http/http_client.h"

namespace kestrun::http {

class RequestLogProvider;

class HttpLoggingInterceptor final : public Interceptor {
 public:
  explicit HttpLoggingInterceptor(std::shared_ptr<RequestLogProvider> log) : log_(std::move(log)) {}
  void onRequest(HttpRequest request, RequestHandler handler) override;
  void onResponse(HttpResponse response, ResponseHandler handler) override;
  void onError(HttpError error, ErrorHandler handler) override;

 private:
  std::shared_ptr<RequestLogProvider> log_;
};

// Milliseconds since "startTime" in the request's extra; none when it was never stamped.
std::optional<int64_t> requestDurationMs(const HttpRequest& request);

}  // namespace kestrun::http
