#pragma once
// Requests, answers and errors of the HTTP client. Header names keep their case; lookups ignore it.
#include <QByteArray>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun::http {

using Headers = std::vector<std::pair<std::string, std::string>>;

// Case-insensitive header access.
const std::string* findHeader(const Headers& headers, std::string_view name);
void setHeader(Headers& headers, const std::string& name, const std::string& value);
void removeHeader(Headers& headers, std::string_view name);

// Cancels a running request, from any thread; the request then fails with an error of kind `cancel`
// carrying the reason.
class CancelToken {
 public:
  void cancel(const std::string& reason = "cancelled");
  bool isCancelled() const { return cancelled_; }
  const std::string& reason() const { return reason_; }  // set once, before isCancelled turns true
  void setOnCancel(std::function<void()> onCancel);  // set by the client while the request runs

 private:
  std::mutex mutex_;
  std::atomic<bool> cancelled_ = false;
  std::string reason_;
  std::function<void()> onCancel_;
};

struct HttpRequest {
  std::string method = "GET";
  std::string path;  // relative to the client's base address, or a full URL
  std::vector<std::pair<std::string, std::string>> query;
  Headers headers;
  std::optional<Json> jsonBody;   // encoded as JSON when set
  QByteArray rawBody;             // sent as is otherwise
  Json extra = Json::object();    // per-request options of the interceptors ("skip_auth", …)
  std::string uri;                // filled by the client before the interceptors see the request

  // Downloads: the body goes to this file instead of memory; the file appears only for a 2xx answer.
  std::string saveToPath;
  std::function<void(int64_t received, int64_t total)> onReceiveProgress;  // total -1 when unknown
  // Streaming: the pieces of a successful (2xx) answer as they arrive, in order, on the caller's thread,
  // before the completion; that answer then carries an empty body. Other answers are read whole.
  std::function<void(QByteArray piece)> onData;
  std::shared_ptr<CancelToken> cancelToken;
  // This request's own send and receive time-outs, instead of the client's.
  std::optional<std::chrono::milliseconds> sendTimeout;
  std::optional<std::chrono::milliseconds> receiveTimeout;

  bool extraFlag(const char* key) const;
};

struct HttpResponse {
  int statusCode = 0;
  Headers headers;  // one entry per header, values joined with ", "
  QByteArray body;
  Json data;  // the decoded JSON body, or null
  HttpRequest request;
};

struct HttpError {
  enum class Kind { connectionTimeout, sendTimeout, receiveTimeout, badResponse, connectionError, cancel, unknown };
  Kind kind = Kind::unknown;
  std::string message;
  std::optional<HttpResponse> response;
  HttpRequest request;
};

}  // namespace kestrun::http
