#include "host/app_links_plugin.h"

#include <chrono>
#include <memory>
#include <optional>

#include "app/entry/app_entry.h"
#include "core/platform/local_deep_link_receiver.h"

namespace kestrun {
namespace {

struct AppLinksLaunch {
  bool prepared = false;
  bool mainWindow = false;
  std::optional<std::string> link;
};

AppLinksLaunch& appLinksLaunch() {
  static AppLinksLaunch launch;
  return launch;
}

// Well within the two seconds a browser waits for the handler it started.
constexpr std::chrono::milliseconds kHandOverTimeout{1500};

}  // namespace

bool handOverDeepLinkToRunningApp(const std::vector<std::string>& arguments) {
  if (isSecondaryWindowLaunch(arguments)) return false;
  const auto link = deepLinkInArguments(arguments);
  if (!link) return false;
  return forwardDeepLink(defaultDeepLinkSocketPath().toStdString(), *link, kHandOverTimeout);
}

void prepareAppLinks(const std::vector<std::string>& arguments) {
  auto& launch = appLinksLaunch();
  launch.prepared = true;
  launch.mainWindow = !isSecondaryWindowLaunch(arguments);
  launch.link = launch.mainWindow ? deepLinkInArguments(arguments) : std::nullopt;
}

void registerAppLinks(QMainWindow&) {
  const auto& launch = appLinksLaunch();
  if (!launch.prepared || !launch.mainWindow || sharedDeepLinkReceiver()) return;
  std::optional<QString> link;
  if (launch.link) link = QString::fromStdString(*launch.link);
  auto receiver = std::make_shared<LocalDeepLinkReceiver>(link, defaultDeepLinkSocketPath());
  receiver->listen();
  setSharedDeepLinkReceiver(receiver);
}

}  // namespace kestrun
