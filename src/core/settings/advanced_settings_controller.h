#pragma once
// The editable state of the advanced settings: the local REST server (switch, port, credentials, running
// state) and the routing service (switch, API key, base address), mirrored from the settings state and the
// server's running state. It offers no write of its own: the page saves through SettingsNotifier.
#include <QMetaObject>
#include <QObject>
#include <memory>
#include <optional>
#include <string>

#include "core/kernel/service_container.h"
#include "core/settings/settings_model.h"

namespace kestrun {

class SettingsNotifier;
class HttpApiServerState;

class AdvancedSettingsController : public QObject, public Lifecycle {
  Q_OBJECT
 public:
  // Without arguments, the registered settings state and server state (the latter may be absent).
  explicit AdvancedSettingsController(std::shared_ptr<SettingsNotifier> settings = nullptr,
                                      std::shared_ptr<HttpApiServerState> server = nullptr);
  ~AdvancedSettingsController() override;

  void onInit() override;   // fills the fields and follows the server's running state
  void onReady();           // after the first frame: follows every change of the settings record
  void onClose() override;  // stops following both

  const std::string& portText() const { return portText_; }
  // A whole number from 1024 to 65535 also becomes the port; any other text leaves the port as it was.
  void setPortText(const std::string& text);
  std::string usernameText, passwordText, routingApiKeyText, routingBaseUrlText;

  bool httpServerEnabled = false;
  bool httpServerRunning = false;
  int httpServerPort = kDefaultHttpServerPort;
  bool httpAuthEnabled = true;
  bool openRouteServiceEnabled = false;

 signals:
  void changed();

 private:
  void syncFromSettings(const SettingsModel& settings);
  void onServerRunning(bool running);

  std::shared_ptr<SettingsNotifier> settings_;
  std::shared_ptr<HttpApiServerState> server_;
  std::optional<int> serverSubscription_;
  QMetaObject::Connection settingsListener_;
  std::string portText_;
};

}  // namespace kestrun
