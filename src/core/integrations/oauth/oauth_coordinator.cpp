#include "core/integrations/oauth/oauth_coordinator.h"

#include <QHostAddress>
#include <QPointer>
#include <QPromise>
#include <QUrl>
#include <cctype>

#include "core/http/http_client.h"
#include "core/http/http_exception.h"
#include "core/http/http_logs/secret_masking.h"
#include "core/integrations/oauth/deep_link_query.h"
#include "core/integrations/oauth/oauth_callback_intake.h"
#include "core/integrations/oauth/oauth_exceptions.h"
#include "core/integrations/oauth/oauth_redirect_uri_resolver.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/platform/url_launcher.h"

namespace kestrun {
namespace {

// The key becomes part of the server paths: ASCII letters, digits and underscores only.
bool isServiceKey(const std::string& service) {
  if (service.empty()) return false;
  for (const unsigned char c : service)
    if (!(std::isalnum(c) && c < 0x80) && c != '_') return false;
  return true;
}

// A server answer must not make the app start an arbitrary program: only a web page over https opens,
// or over http on this machine (where a test's fake service lives).
bool isOpenableConsentAddress(const QUrl& url) {
  if (!url.isValid() || url.host().isEmpty()) return false;
  if (url.scheme() == QLatin1String("https")) return true;
  if (url.scheme() != QLatin1String("http")) return false;
  return url.host() == QLatin1String("localhost") || QHostAddress(url.host()).isLoopback();
}

std::optional<std::string> jsonText(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::string> nonEmpty(std::string text) {
  if (text.empty()) return std::nullopt;
  return text;
}

}  // namespace

struct OAuthCoordinator::Flow : std::enable_shared_from_this<Flow> {
  QPointer<OAuthCoordinator> owner;
  int generation = 0;
  std::string service;
  std::shared_ptr<http::HttpClient> client;
  std::shared_ptr<OAuthCallbackIntake> intake;
  std::shared_ptr<UrlLauncher> launcher;
  QPromise<OAuthResult> promise;
  bool holdsIntake = false;
  bool finished = false;

  bool isCurrent() const { return owner && owner->flowGeneration_ == generation; }

  template <class Step>
  void guarded(Step&& step) {
    try {
      step();
    } catch (...) {
      fail(std::current_exception());
    }
  }

  void requestConsentAddress() {
    intake->beginFlow(service);
    holdsIntake = true;
    http::HttpRequest request;
    request.method = "POST";
    request.path = "/api/" + service + "/oauth2/connect";
    request.jsonBody = Json{{"redirectUri", OAuthRedirectUriResolver::buildNativeRedirectUri(service)}};
    client->send(std::move(request), [self = shared_from_this()](http::Outcome outcome) {
      self->guarded([&] { self->openConsentPage(outcome); });
    });
  }

  void openConsentPage(const http::Outcome& outcome) {
    if (const auto* error = std::get_if<http::HttpError>(&outcome)) throw http::HttpException(*error);
    const auto& answer = std::get<http::HttpResponse>(outcome);
    const Json& body = answer.data;
    if (!body.is_object() || !body.contains("url") || !body["url"].is_string())
      throw FormatError("Kestrun Cloud's connect answer (status " + std::to_string(answer.statusCode) +
                        ") carries no provider URL text");
    const std::string address = body["url"].get<std::string>();
    if (address.empty()) throw OAuthStateException::invalidResponse();
    const QUrl url(QString::fromStdString(address));
    if (!isOpenableConsentAddress(url)) {
      getLogger().warning("[OAuthCoordinator] Refusing provider URL that is not a web page: scheme=" +
                          url.scheme().toStdString());
      throw OAuthStateException::invalidResponse();
    }
    getLogger().info("[OAuthCoordinator] Opening provider URL: " + loggableLink(url));
    if (!launcher || !launcher->launch(QString::fromStdString(address))) throw OAuthStateException::launchFailed();
    awaitCallback();
  }

  void awaitCallback() {
    getLogger().info("[OAuthCoordinator] Waiting for deep-link callback...");
    auto cancel = std::make_shared<OAuthCancelSignal>();
    if (owner) owner->pendingCancel_ = cancel;
    intake->waitForServiceCallback(
        cancel, service, [self = shared_from_this()](std::optional<OAuthCallback> callback, std::exception_ptr error) {
          // Whichever flow set it: the single field follows the wait that ended last.
          if (self->owner) self->owner->pendingCancel_.reset();
          self->guarded([&] {
            if (error) {
              try {
                std::rethrow_exception(error);
              } catch (const OAuthIntakeTimeoutException&) {
                getLogger().warning("[OAuthCoordinator] Timeout waiting for callback");
                throw OAuthTimeoutException();
              } catch (const OAuthIntakeCancelledException&) {
                throw OAuthFlowCancelledException();
              }
            }
            self->received(*callback);
          });
        });
  }

  void received(const OAuthCallback& callback) {
    getLogger().info("[OAuthCoordinator] Received callback for " + service);
    if (!callback.code || !callback.state) throw OAuthStateException::missingParameters();
    getLogger().info("[OAuthCoordinator] Exchanging callback for token...");
    http::HttpRequest request;
    request.method = "POST";
    request.path = "/api/" + service + "/oauth2/callback";
    request.jsonBody = Json{{"code", *callback.code}, {"state", *callback.state}};
    // The code and state are secrets: the console trace and the request log mask them.
    request.extra[http::kMaskedBodyKeysExtra] = Json::array({"code", "state"});
    client->send(std::move(request), [self = shared_from_this()](http::Outcome outcome) {
      self->guarded([&] { self->exchanged(outcome); });
    });
  }

  // Only a 2xx answer means connected; anything else is a refused exchange.
  void exchanged(const http::Outcome& outcome) {
    const http::HttpResponse* answer = std::get_if<http::HttpResponse>(&outcome);
    const http::HttpError* error = std::get_if<http::HttpError>(&outcome);
    if (answer && answer->statusCode >= 200 && answer->statusCode < 300) {
      getLogger().info("[OAuthCoordinator] Successfully connected to " + service);
      if (isCurrent()) owner->resetState();
      succeed(OAuthResult::connected());
      return;
    }
    const http::HttpResponse* failed = answer ? answer : (error && error->response ? &*error->response : nullptr);
    std::optional<std::string> code;
    std::optional<std::string> message;
    if (failed && !failed->body.isEmpty()) {
      if (!failed->data.is_object())
        throw FormatError("Kestrun Cloud's refusal of the exchange (status " + std::to_string(failed->statusCode) +
                          ") is not a JSON object");
      code = jsonText(failed->data, "errorCode");
      message = jsonText(failed->data, "message");
    }
    const std::optional<std::string> ownMessage =
        error ? nonEmpty(error->message)
              : std::optional<std::string>("Request failed with status " + std::to_string(answer->statusCode));
    throw OAuthStateException(code.value_or(OAuthStateException::kNetworkError),
                              message ? *message : ownMessage.value_or("Network error occurred"));
  }

  void end() {
    finished = true;
    if (holdsIntake) intake->endFlow(service);
    holdsIntake = false;
  }

  void succeed(OAuthResult result) {
    if (finished) return;
    end();
    promise.addResult(std::move(result));
    promise.finish();
  }

  void fail(std::exception_ptr error) {
    if (finished) return;
    try {
      std::rethrow_exception(error);
    } catch (const OAuthFlowCancelledException&) {
      getLogger().info("[OAuthCoordinator] OAuth flow cancelled by user");
      if (isCurrent()) owner->resetState();
    } catch (...) {
      if (isCurrent()) owner->recordFailure(*this, error);
    }
    end();
    promise.setException(error);
    promise.finish();
  }
};

OAuthCoordinator::OAuthCoordinator(std::shared_ptr<http::HttpClient> client,
                                   std::shared_ptr<OAuthCallbackIntake> intake, std::shared_ptr<UrlLauncher> launcher,
                                   std::optional<OAuthHelper> webFlow, QObject* parent)
    : QObject(parent),
      client_(std::move(client)),
      intake_(std::move(intake)),
      launcher_(launcher),
      webFlow_(webFlow ? std::move(*webFlow) : OAuthHelper(launcher)) {}

OAuthCoordinator::~OAuthCoordinator() = default;

QFuture<OAuthResult> OAuthCoordinator::startOAuthFlow(const std::string& service, bool useWebFallback) {
  auto flow = std::make_shared<Flow>();
  flow->owner = this;
  flow->generation = ++flowGeneration_;
  flow->service = service;
  flow->client = client_;
  flow->intake = intake_;
  flow->launcher = launcher_;
  flow->promise.start();
  QFuture<OAuthResult> future = flow->promise.future();

  resetState();
  setState(true, service, std::nullopt, std::nullopt);
  flow->guarded([&] {
    if (!isServiceKey(service)) throw ArgumentError("Not an integration key: " + service);
    if (useWebFallback) {
      getLogger().info("[OAuthCoordinator] Starting web fallback flow for " + service);
      webFlow_.startOAuthFlow(service);
      if (flow->isCurrent()) resetState();
      flow->succeed(OAuthResult::webFlowOpened());
      return;
    }
    flow->requestConsentAddress();
  });
  return future;
}

void OAuthCoordinator::cancelPendingOAuthFlow() {
  if (auto cancel = pendingCancel_; cancel && !cancel->hasFired()) cancel->fire();
}

void OAuthCoordinator::resetState() { setState(false, std::nullopt, std::nullopt, std::nullopt); }

void OAuthCoordinator::setState(bool connecting, std::optional<std::string> service, std::optional<std::string> message,
                                std::optional<std::string> code) {
  bool changed = false;
  if (connecting != isConnecting_) {
    isConnecting_ = connecting;
    changed = true;
    emit isConnectingChanged(connecting);
  }
  if (service != currentService_) {
    currentService_ = std::move(service);
    changed = true;
    emit currentServiceChanged(QString::fromStdString(currentService_.value_or("")));
  }
  if (message != errorMessage_) {
    errorMessage_ = std::move(message);
    changed = true;
    emit errorMessageChanged(QString::fromStdString(errorMessage_.value_or("")));
  }
  if (code != errorCode_) {
    errorCode_ = std::move(code);
    changed = true;
    emit errorCodeChanged(QString::fromStdString(errorCode_.value_or("")));
  }
  if (changed) emit stateChanged();
}

void OAuthCoordinator::recordFailure(const Flow& flow, const std::exception_ptr& error) {
  try {
    std::rethrow_exception(error);
  } catch (const OAuthTimeoutException&) {
    setState(false, flow.service, std::string(kTimeoutMessage), std::string(kTimeoutCode));
  } catch (const OAuthStateException& e) {
    setState(false, flow.service, e.message(), e.code());
  } catch (...) {
    setState(false, flow.service, exceptionMessage(error), std::string(kUnexpectedErrorCode));
  }
}

}  // namespace kestrun
