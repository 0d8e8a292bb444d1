#include "core/http/http_logs/http_logging_interceptor.h"

#include <QUuid>

#include "core/http/http_logs/request_log_provider.h"
#include "core/http/http_logs/secret_masking.h"
#include "core/kernel/clock.h"

namespace kestrun::http {
namespace {

std::map<std::string, std::string> maskedHeaderMap(const Headers& headers) {
  std::map<std::string, std::string> out;
  for (const auto& [k, v] : headers) {
    auto& slot = out[k];
    slot = slot.empty() ? maskHeaderValue(k, v) : slot + ", " + maskHeaderValue(k, v);
  }
  return out;
}

std::optional<std::string> logIdOf(const HttpRequest& request) {
  const auto it = request.extra.find("requestLogId");
  if (it == request.extra.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

}  // namespace

std::optional<int64_t> requestDurationMs(const HttpRequest& request) {
  const auto it = request.extra.find("startTime");
  if (it == request.extra.end() || !it->is_number_integer()) return std::nullopt;
  return clock().now().millisecondsSinceEpoch() - it->get<int64_t>();
}

void HttpLoggingInterceptor::onRequest(HttpRequest request, RequestHandler handler) {
  const std::string id = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
  const DateTime now = clock().now();
  request.extra["requestLogId"] = id;
  request.extra["startTime"] = now.millisecondsSinceEpoch();
  HttpRequestLog entry;
  entry.id = id;
  entry.method = request.method;
  std::transform(entry.method.begin(), entry.method.end(), entry.method.begin(), ::toupper);
  entry.url = request.uri;
  entry.timestamp = now;
  entry.requestHeaders = maskedHeaderMap(request.headers);
  log_->addLog(std::move(entry));
  handler.next(std::move(request));
}

void HttpLoggingInterceptor::onResponse(HttpResponse response, ResponseHandler handler) {
  if (const auto id = logIdOf(response.request)) {
    // An entry trimmed past the limit is simply not updated: the request itself succeeded.
    if (const auto entry = log_->find(*id))
      log_->updateLog(*id, entry->copyWith(response.statusCode, requestDurationMs(response.request),
                                           maskedHeaderMap(response.headers)));
  }
  handler.next(std::move(response));
}

void HttpLoggingInterceptor::onError(HttpError error, ErrorHandler handler) {
  if (const auto id = logIdOf(error.request)) {
    if (const auto entry = log_->find(*id)) {
      std::string text;
      std::optional<std::map<std::string, std::string>> headers;
      std::optional<int> status;
      if (error.response) {
        text = "HTTP " + std::to_string(error.response->statusCode) + ": " + error.message;
        headers = maskedHeaderMap(error.response->headers);
        status = error.response->statusCode;
      } else {
        text = error.message.empty() ? "Unknown error" : error.message;
      }
      log_->updateLog(*id, entry->copyWith(status, requestDurationMs(error.request), std::move(headers), text));
    }
  }
  handler.next(std::move(error));
}

}  // namespace kestrun::http
