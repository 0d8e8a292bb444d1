#include "core/account/feedback_api_service.h"

#include <variant>

#include "core/common/text.h"
#include "core/config/package_info.h"
#include "core/http/kestrun_http_client.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
Json buildFeedbackBody(const FeedbackSubmission& s, const std::string& appVersion) {
  Json body = Json::object();
  body["type"] = s.type;
  body["message"] = trimmed(s.message);
  if (const std::string contact = trimmed(s.contactEmail); !contact.empty()) body["contactEmail"] = contact;
  body["appVersion"] = appVersion;
  body["platform"] = "linux";
  body["source"] = "app";
  body["includeDiagnostics"] = s.includeDiagnostics;
  body["context"] = s.context;
  if (s.includeDiagnostics) body["diagnostics"] = s.diagnostics;
  return body;
}

FeedbackApiService::FeedbackApiService(std::shared_ptr<http::HttpClient> client) : client_(std::move(client)) {}

void FeedbackApiService::submitFeedback(const FeedbackSubmission& submission) {
  std::shared_ptr<http::HttpClient> client = client_;
  if (!client) client = ServiceContainer::instance().tryFind<http::KestrunHttpClient>();
  if (!client) throw FeedbackSendError("No Kestrun Cloud client");
  http::HttpRequest request;
  request.method = "POST";
  request.path = "/api/feedback";
  request.headers = {{"Content-Type", "application/json"}};
  request.jsonBody = buildFeedbackBody(submission, packageInfo().version);
  request.sendTimeout = std::chrono::seconds(15);
  request.receiveTimeout = std::chrono::seconds(20);
  const http::Outcome outcome = client->sendAndWait(std::move(request));
  if (const auto* error = std::get_if<http::HttpError>(&outcome)) {
    getLogger().error("FeedbackApiService: failed to submit feedback", error->message);
    throw FeedbackSendError(error->message);
  }
  // An answered refusal is no delivery: only 2xx counts as sent.
  const int status = std::get<http::HttpResponse>(outcome).statusCode;
  if (status < 200 || status >= 300) throw FeedbackSendError("Feedback refused with status " + std::to_string(status));
}

}  // namespace kestrun
