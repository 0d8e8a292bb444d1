#pragma once
// A small HTTP client over QNetworkAccessManager with an interceptor chain. Lives on the thread that
// created it (the UI thread); callbacks arrive there.
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "core/http/http_types.h"

class QNetworkAccessManager;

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

struct HttpClientOptions {
  std::string baseUrl;
  std::chrono::milliseconds connectTimeout{20'000};
  std::chrono::milliseconds sendTimeout{120'000};
  std::chrono::milliseconds receiveTimeout{120'000};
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

  // Sends through the whole chain; `done` runs once on this client's thread.
  void send(HttpRequest request, Completion done);
  // Blocks in a local event loop; for tests and tools, never on the UI thread of the app.
  Outcome sendAndWait(HttpRequest request);

  std::string resolveUri(const HttpRequest& request) const;

 private:
  struct Call;
  void runRequestInterceptors(std::shared_ptr<Call> call, size_t index, HttpRequest request);
  void perform(std::shared_ptr<Call> call, HttpRequest request);
  void runResponseInterceptors(std::shared_ptr<Call> call, size_t index, HttpResponse response);
  void runErrorInterceptors(std::shared_ptr<Call> call, size_t index, HttpError error);

  HttpClientOptions options_;
  std::vector<std::shared_ptr<Interceptor>> interceptors_;
  QNetworkAccessManager* network_;  // released with deleteLater: its connections post events after a call
};

}  // namespace kestrun::http
