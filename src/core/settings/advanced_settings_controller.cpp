#include "core/settings/advanced_settings_controller.h"

#include <QPointer>

#include "core/settings/athlete/athlete_settings_text.h"
#include "core/settings/neighbours/http_api_server_state.h"
#include "core/settings/settings_notifier.h"

namespace kestrun {

AdvancedSettingsController::AdvancedSettingsController(std::shared_ptr<SettingsNotifier> settings,
                                                       std::shared_ptr<HttpApiServerState> server)
    : settings_(settings ? std::move(settings) : locate<SettingsNotifier>()),
      server_(server ? std::move(server) : ServiceContainer::instance().tryFind<HttpApiServerState>()) {}

AdvancedSettingsController::~AdvancedSettingsController() { onClose(); }

void AdvancedSettingsController::onInit() {
  const SettingsModel s = settings_->settings();
  httpServerRunning = server_ && server_->isHttpApiServerRunning();
  if (!s.httpServer.username || !s.httpServer.password) {  // the texts a new login starts from
    usernameText = "kestrun";
    passwordText.clear();
  }
  syncFromSettings(s);
  if (server_ && !serverSubscription_) {
    QPointer<AdvancedSettingsController> self(this);
    serverSubscription_ = server_->subscribe([self](bool running) {
      if (self) self->onServerRunning(running);
    });
  }
}

void AdvancedSettingsController::onServerRunning(bool running) {
  httpServerRunning = running;
  if (running) httpServerEnabled = true;
  emit changed();
}

void AdvancedSettingsController::onReady() {
  syncFromSettings(settings_->settings());
  if (!settingsListener_) {
    settingsListener_ = connect(settings_.get(), &SettingsNotifier::changed, this,
                                [this] { syncFromSettings(settings_->settings()); });
  }
}

void AdvancedSettingsController::onClose() {
  if (server_ && serverSubscription_) server_->unsubscribe(*serverSubscription_);
  serverSubscription_.reset();
  if (settingsListener_) disconnect(settingsListener_);
  settingsListener_ = {};
}

void AdvancedSettingsController::setPortText(const std::string& text) {
  portText_ = text;
  if (const auto port = tryParseWholeNumber(text); port && *port >= 1024 && *port <= 65535)
    httpServerPort = static_cast<int>(*port);
  emit changed();
}

void AdvancedSettingsController::syncFromSettings(const SettingsModel& s) {
  openRouteServiceEnabled = s.openRouteService.enabled;
  routingApiKeyText = s.openRouteService.apiKey;
  routingBaseUrlText = s.openRouteService.baseUrl;
  httpServerEnabled = s.httpServer.enabled || httpServerRunning;
  httpServerPort = s.httpServer.port;
  portText_ = std::to_string(s.httpServer.port);
  if (s.httpServer.username && s.httpServer.password) {
    usernameText = *s.httpServer.username;
    passwordText = *s.httpServer.password;
    httpAuthEnabled = true;
  } else {
    httpAuthEnabled = false;  // the texts keep what they hold
  }
  emit changed();
}

}  // namespace kestrun
