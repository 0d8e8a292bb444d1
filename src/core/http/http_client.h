#pragma once
// A small HTTP client over QNetworkAccessManager with an interceptor chain, safe to call from any thread.
// Requests are handed to one network thread of the process, where the interceptors and the transfer run;
// the caller's completion and progress callbacks come back to the calling thread.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "core/http/http_types.h"

namespace kestrun::http {

using Outcome = std::variant<HttpResponse, HttpError>;
using Completion = std::function<void(Outcome)>;

// One interceptor. Each hook ends by calling exactly one of its continuations, now or later.
class Interceptor {
 public:
  virtual ~Interceptor() = default;
  struct RequestHandler {
    std::function<void(HttpRequest)> next;
    std::function<void(HttpResponse)> resolve;
    std::function<void(HttpError)> reject;
  };
  struct ResponseHandler {
    std::function<void(HttpResponse)> next;
    std::function<void(HttpError)> reject;
    // Ends the request with this answer; no later interceptor sees it.
    std::function<void(HttpResponse)> complete;
  };
  struct ErrorHandler {
    std::function<void(HttpError)> next;
    std::function<void(HttpResponse)> resolve;
    // Ends the request with this answer; no later interceptor sees it.
    std::function<void(HttpResponse)> complete;
  };
  virtual void onRequest(HttpRequest request, RequestHandler handler) { handler.next(std::move(request)); }
  virtual void onResponse(HttpResponse response, ResponseHandler handler) { handler.next(std::move(response)); }
  virtual void onError(HttpError error, ErrorHandler handler) { handler.next(std::move(error)); }
};

// Time-outs of zero mean none. The connect time-out covers only connecting; the send time-out, the gaps
// while the request body goes out; the receive time-out, the wait for the answer and the gaps between its
// bytes (none by default, so streamed answers may stay quiet for as long as they like).
struct HttpClientOptions {
  std::string baseUrl;
  std::chrono::milliseconds connectTimeout{20'000};
  std::chrono::milliseconds sendTimeout{0};
  std::chrono::milliseconds receiveTimeout{0};
  // An answer whose status passes is delivered as an answer; otherwise it fails as a bad response.
  std::function<bool(int)> validateStatus = [](int s) { return s >= 200 && s < 300; };
  // JSON bodies at least this long are decoded on a worker thread.
  size_t backgroundDecodeThreshold = 51'200;
};

class HttpClient : public std::enable_shared_from_this<HttpClient> {
 public:
  explicit HttpClient(HttpClientOptions options = {});
  ~HttpClient();

  void addInterceptor(std::shared_ptr<Interceptor> interceptor);
  const HttpClientOptions& options() const { return options_; }

  // Sends through the whole chain from any thread. `done` runs once, and a download's progress as it
  // comes, on the calling thread's event loop: the UI thread's, or that of a thread running one. A worker
  // that runs no event loop gets them on the network thread instead (or uses sendAndWait).
  void send(HttpRequest request, Completion done);
  // Blocks the calling thread until the outcome; for workers, tools and tests, never the app's UI thread.
  Outcome sendAndWait(HttpRequest request);

  std::string resolveUri(const HttpRequest& request) const;

 private:
  struct Call;
  void start(std::shared_ptr<Call> call, HttpRequest request);
  void runRequestInterceptors(std::shared_ptr<Call> call, size_t index, HttpRequest request);
  void perform(std::shared_ptr<Call> call, HttpRequest request);
  void runResponseInterceptors(std::shared_ptr<Call> call, size_t index, HttpResponse response);
  void runErrorInterceptors(std::shared_ptr<Call> call, size_t index, HttpError error);
  void fail(std::shared_ptr<Call> call, HttpError::Kind kind, std::string message, HttpRequest request);

  HttpClientOptions options_;
  mutable std::mutex interceptorsMutex_;
  std::vector<std::shared_ptr<Interceptor>> interceptors_;
};

}  // namespace kestrun::http
