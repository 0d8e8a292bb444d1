#include "core/http/kestrun_http_client.h"

#include <iostream>
#include <mutex>

#include "core/config/kestrun_config.h"
#include "core/http/auth_interceptor.h"
#include "core/http/http_logs/http_logging_interceptor.h"
#include "core/http/http_logs/request_log_provider.h"
#include "core/http/http_logs/secret_masking.h"
#include "core/kernel/clock.h"

namespace kestrun::http {
namespace {

std::mutex traceMutex;
std::function<void(const std::string&)>& traceSink() {
  static std::function<void(const std::string&)> sink;
  return sink;
}

void trace(const std::string& text) {
  std::lock_guard lock(traceMutex);
  if (traceSink())
    traceSink()(text);
  else
    std::cout << text << std::endl;
}

std::vector<std::string> maskedBodyKeysOf(const HttpRequest& request) {
  std::vector<std::string> keys;
  const auto it = request.extra.find(kMaskedBodyKeysExtra);
  if (it != request.extra.end() && it->is_array())
    for (const auto& key : *it)
      if (key.is_string()) keys.push_back(key.get<std::string>());
  return keys;
}

std::string durationLine(const HttpRequest& request) {
  const auto ms = requestDurationMs(request);
  return ms ? "duration: " + std::to_string(*ms) + "ms\n" : std::string();
}

}  // namespace

void setConsoleTraceSink(std::function<void(const std::string&)> sink) {
  std::lock_guard lock(traceMutex);
  traceSink() = std::move(sink);
}

void ConsoleTraceInterceptor::onRequest(HttpRequest request, RequestHandler handler) {
  request.extra["startTime"] = clock().now().millisecondsSinceEpoch();
  handler.next(std::move(request));
}

void ConsoleTraceInterceptor::onResponse(HttpResponse response, ResponseHandler handler) {
  std::string text = "*** Response ***\nuri: " + response.request.uri +
                     "\nstatusCode: " + std::to_string(response.statusCode) + "\n" + durationLine(response.request) +
                     "headers:";
  for (const auto& [k, v] : response.headers) text += "\n " + k + ": " + maskHeaderValue(k, v);
  trace(text);
  handler.next(std::move(response));
}

void ConsoleTraceInterceptor::onError(HttpError error, ErrorHandler handler) {
  std::string text = "*** Error Response ***\nuri: " + error.request.uri + "\n" + durationLine(error.request) +
                     "error: " + error.message;
  if (error.response) {
    text += "\nstatusCode: " + std::to_string(error.response->statusCode) + "\nresponseBody: " +
            maskBody(error.response->body.toStdString(), maskedBodyKeysOf(error.request));
  }
  trace(text);
  handler.next(std::move(error));
}

std::shared_ptr<KestrunHttpClient> createKestrunHttpClient(std::shared_ptr<RequestLogProvider> requestLog,
                                                           std::shared_ptr<AuthRepository> authRepository,
                                                           std::string baseUrl) {
  HttpClientOptions options;
  options.baseUrl = baseUrl.empty() ? KestrunConfig::production().apiBaseUrl : std::move(baseUrl);
  options.connectTimeout = std::chrono::seconds(20);
  options.sendTimeout = std::chrono::seconds(120);
  options.receiveTimeout = std::chrono::seconds(120);
  options.validateStatus = [](int status) { return status > 0 && status < 500; };
  // The account token goes to the hosted service only.
  options.sameOriginRedirectsOnly = true;
  auto client = std::make_shared<KestrunHttpClient>(std::move(options));
  client->addInterceptor(std::make_shared<AuthInterceptor>(std::move(authRepository), client, true));
  client->addInterceptor(std::make_shared<ConsoleTraceInterceptor>());
  client->addInterceptor(std::make_shared<HttpLoggingInterceptor>(std::move(requestLog)));
  return client;
}

}  // namespace kestrun::http
