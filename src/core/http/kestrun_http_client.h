#pragma once
// The client for Kestrun Cloud's REST API: base address from the build configuration, 20 s connect and
// 120 s send/receive time-outs, answers below 500 delivered as answers, and three interceptors:
// auth, console trace, request log.
#include <functional>
#include <memory>
#include <string>

#include "core/http/http_client.h"

namespace kestrun {
class AuthRepository;
}

namespace kestrun::http {

class RequestLogProvider;

// The registered type of the hosted-service client.
class KestrunHttpClient : public HttpClient {
 public:
  using HttpClient::HttpClient;
};

std::shared_ptr<KestrunHttpClient> createKestrunHttpClient(std::shared_ptr<RequestLogProvider> requestLog,
                                                           std::shared_ptr<AuthRepository> authRepository,
                                                           std::string baseUrl = {});

// Plain lines on standard output (not the app log); credentials are masked. Tests may redirect it.
void setConsoleTraceSink(std::function<void(const std::string&)> sink);

class ConsoleTraceInterceptor final : public Interceptor {
 public:
  void onRequest(HttpRequest request, RequestHandler handler) override;
  void onResponse(HttpResponse response, ResponseHandler handler) override;
  void onError(HttpError error, ErrorHandler handler) override;
};

}  // namespace kestrun::http
