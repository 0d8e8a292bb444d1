#include "app/entry/app_entry.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <algorithm>

#include "core/account/auth_repository.h"
#include "core/account/auth_repository_factory.h"
#include "core/app_update/app_update_service.h"
#include "core/config/kestrun_config.h"
#include "core/config/package_info.h"
#include "core/http/http_logs/request_log_provider.h"
#include "core/features/agent/ui/state/agent_chat_session_store.h"
#include "core/http/kestrun_http_client.h"
#include "core/kernel/service_container.h"
#include "core/kernel/errors.h"
#include "core/kernel/guarded_zone.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/app_directory.h"
#include "app/entry/widget_update_presenter.h"
#include "app/shell/kestrun_app.h"
#include "app/shell/restart_widget.h"
#include "ui/shared/hot_keys/in_app_hot_keys.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

constexpr int kChatShutdownWaitMsecs = 5000;

// The native window set-up: minimum size and centred on its screen.
void setUpWindow(QMainWindow& window) {
  window.setMinimumSize(860, 800);
  window.resize(std::max(window.width(), 860), std::max(window.height(), 800));
  if (QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    QRect frame = window.frameGeometry();
    frame.moveCenter(area.center());
    window.move(frame.topLeft());
  }
}

void showRoot(QMainWindow& window, std::optional<std::string> windowId, Json windowArguments) {
  auto* restart = new RestartWidget([windowId, windowArguments](QWidget* parent) -> QWidget* {
    return new KestrunApp(windowId, windowArguments, parent);
  });
  window.setCentralWidget(restart);
}

}  // namespace

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event) {
  try {
    return QApplication::notify(receiver, event);
  } catch (...) {
    reportUncaughtError(std::current_exception());
    return false;
  }
}

bool isSecondaryWindowLaunch(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin(), arguments.end(), "multi_window") != arguments.end();
}

SecondaryWindowArguments parseMultiWindowArguments(const std::vector<std::string>& arguments) {
  if (arguments.size() < 3) throw ArgumentError("Secondary window: expected three start arguments");
  SecondaryWindowArguments result;
  const std::string& text = arguments[2];
  if (!text.empty()) {
    Json decoded = Json::parse(text, nullptr, false);
    if (decoded.is_discarded() || !decoded.is_object())
      throw FormatError("Secondary window: the window arguments are not a JSON object");
    result.arguments = std::move(decoded);
  }
  auto textOrNull = [&](const char* key) -> std::optional<std::string> {
    const auto it = result.arguments.find(key);
    if (it == result.arguments.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) throw ArgumentError(std::string("Secondary window: `") + key + "` is not a text");
    return it->get<std::string>();
  };
  const auto id = textOrNull("id");
  const auto header = textOrNull("header");
  result.windowId = id ? id : header;
  return result;
}

void runApp(const std::vector<std::string>& arguments, QMainWindow& window) {
  runGuarded([&] {
    configureKestrunSnackbarLocalization();
    (void)KestrunConfig::production();
    setUpWindow(window);
    const bool secondary = isSecondaryWindowLaunch(arguments);
    LogManager::initialize(secondary, secondary ? std::string() : getKestrunAppDirectory());
    // A chat change younger than its save debounce is written before the process ends.
    QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, [] { flushChatHistoryForShutdown(kChatShutdownWaitMsecs); });

    ServiceContainer& services = ServiceContainer::instance();
    auto requestLog = services.put(std::make_shared<http::RequestLogProvider>());
    // The hosted account backend when its service is configured; else local-only on the demo backend.
    auto auth = services.put<AuthRepository>(createAuthRepository(KestrunConfig::production()));
    auto client = services.put(http::createKestrunHttpClient(requestLog, auth));

    if (secondary) {
      disableInAppHotKeys();
      const SecondaryWindowArguments parsed = parseMultiWindowArguments(arguments);
      showRoot(window, parsed.windowId, parsed.arguments);
      return;  // no update service, hot keys or backup observer in a secondary window
    }
    // Main window: the update service checks only when the hosted service is configured.
    if (KestrunConfig::production().hasHostedService()) {
      auto updates = std::make_shared<AppUpdateService>(
          client, [] { return packageInfo().version; },
          std::make_shared<WidgetUpdatePresenter>(&window));
      updates->init();
      services.put(updates);
    }
    // Global hot keys: none are registered on this platform. The backup lifecycle observer joins here with
    // the backup subsystem.
    showRoot(window, std::nullopt, Json::object());
  });
}

}  // namespace kestrun
