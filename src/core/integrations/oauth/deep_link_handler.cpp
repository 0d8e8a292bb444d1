#include "core/integrations/oauth/deep_link_handler.h"

#include <QUrl>
#include <cctype>
#include <exception>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <vector>

#include "core/integrations/oauth/deep_link_query.h"
#include "core/platform/deep_link_receiver.h"

namespace kestrun {
namespace {

// The service key of "/callback/{service}": ASCII letters, digits and underscores, nothing after it.
// Empty when the path has that form with no key; none when it does not match at all.
std::optional<std::string> callbackServiceOfPath(const std::string& path) {
  static const std::string prefix = "/callback/";
  if (path.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  const std::string service = path.substr(prefix.size());
  if (service.empty()) return std::nullopt;
  for (const unsigned char c : service)
    if (!(std::isalnum(c) && c < 0x80) && c != '_') return std::nullopt;
  return service;
}

std::string flag(bool value) { return value ? "true" : "false"; }

}  // namespace

DeepLinkHandler::DeepLinkHandler(std::shared_ptr<DeepLinkReceiver> receiver, Print print, QObject* parent)
    : QObject(parent), receiver_(std::move(receiver)), print_(std::move(print)) {}

DeepLinkHandler::~DeepLinkHandler() = default;

void DeepLinkHandler::print(const std::string& line) const {
  if (print_)
    print_(line);
  else
    std::cout << line << std::endl;
}

void DeepLinkHandler::initialize() {
  if (initialized_) {
    print("[DeepLinkHandler] Already initialized, skipping");
    return;
  }
  print("[DeepLinkHandler] Initializing...");
  try {
    if (!receiver_) throw std::runtime_error("no deep-link receiver in this process");
    if (const auto link = receiver_->initialLink()) {
      print("[DeepLinkHandler] Initial link received: " + loggableLink(QUrl(*link)));
      handleUri(*link);
    }
  } catch (const std::exception& e) {
    print(std::string("[DeepLinkHandler] Error getting initial link: ") + e.what());
  }
  if (receiver_) {
    connect(receiver_.get(), &DeepLinkReceiver::linkReceived, this, [this](const QString& link) {
      try {
        print("[DeepLinkHandler] Link received while running: " + loggableLink(QUrl(link)));
        handleUri(link);
      } catch (const std::exception& e) {
        // A listener's failure must not reach the event loop; the next link is handled as usual.
        print(std::string("[DeepLinkHandler] Error in uriLinkStream: ") + e.what());
      }
    });
    connect(receiver_.get(), &DeepLinkReceiver::linkError, this, [this](const QString& error) {
      print("[DeepLinkHandler] Error in uriLinkStream: " + error.toStdString());
    });
  }
  initialized_ = true;
  print("[DeepLinkHandler] Initialized successfully");
}

int DeepLinkHandler::subscribe(Listener listener) {
  const int id = nextListener_++;
  listeners_.emplace(id, std::move(listener));
  return id;
}

void DeepLinkHandler::unsubscribe(int id) { listeners_.erase(id); }

void DeepLinkHandler::handleUri(const QString& link) {
  const QUrl uri(link);
  if (!uri.isValid() || uri.scheme() != QLatin1String("kestrun")) {
    print("[DeepLinkHandler] Ignoring non-kestrun URI: " + (uri.isValid() ? loggableLink(uri) : "(unreadable link)"));
    return;
  }
  const std::string host = uri.host(QUrl::FullyEncoded).toStdString();
  if (host != "oauth") {
    print("[DeepLinkHandler] Ignoring non-oauth host: " + host);
    return;
  }
  const std::string path = uri.path(QUrl::FullyEncoded).toStdString();
  const auto service = callbackServiceOfPath(path);
  if (!service) {
    print("[DeepLinkHandler] URI path does not match OAuth callback pattern: " + path);
    return;
  }
  const LinkQueryParameters parameters = decodeLinkQuery(uri);
  std::string keys;
  for (const auto& [key, value] : parameters) keys += (keys.empty() ? "" : ",") + key;
  const OAuthCallback callback{*service, linkQueryValue(parameters, "code"), linkQueryValue(parameters, "state")};
  print("[DeepLinkHandler] Parsed OAuth callback service=" + callback.service + " host=" + host + " path=" + path +
        " queryKeys=[" + keys + "]");
  if (!callback.code || !callback.state)
    print("[DeepLinkHandler] Missing required query parameters. hasCode=" + flag(callback.code.has_value()) +
          " hasState=" + flag(callback.state.has_value()));
  print("[DeepLinkHandler] Emitting OAuth callback: service=" + callback.service +
        " hasCode=" + flag(callback.code.has_value()) + " hasState=" + flag(callback.state.has_value()));
  publish(callback);
}

void DeepLinkHandler::publish(const OAuthCallback& callback) {
  // A listener may unsubscribe while it runs.
  std::vector<Listener> current;
  for (const auto& [id, listener] : listeners_) current.push_back(listener);
  for (const auto& listener : current) listener(callback);
}

}  // namespace kestrun
