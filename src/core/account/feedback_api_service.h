#pragma once
// Sends a bug report, an idea or a data issue to Kestrun Cloud ("POST /api/feedback"). Blocking: callers on
// the UI thread run it on a worker.
#include <memory>
#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun::http {
class HttpClient;
}

namespace kestrun {

struct FeedbackSubmission {
  std::string type = "bug";
  std::string message;       // trimmed before it is sent
  std::string contactEmail;  // as typed; left out when blank
  bool includeDiagnostics = false;
  Json context = Json::object();
  Json diagnostics = Json::object();  // sent only with includeDiagnostics
};

// The feedback was not taken: a transport failure, or an answer other than 2xx.
class FeedbackSendError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The request body, keys in the order the service expects.
Json buildFeedbackBody(const FeedbackSubmission& submission, const std::string& appVersion);

class FeedbackApiService {
 public:
  // Default: the Kestrun Cloud client of the service container.
  explicit FeedbackApiService(std::shared_ptr<http::HttpClient> client = nullptr);
  // Throws FeedbackSendError unless Kestrun Cloud answers with a 2xx status.
  void submitFeedback(const FeedbackSubmission& submission);

 private:
  std::shared_ptr<http::HttpClient> client_;
};

}  // namespace kestrun
