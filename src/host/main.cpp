// The kestrun executable: starts the application, sets up the window and hands over to the app code.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/entry/app_entry.h"
#include "core/config/package_info.h"
#include "host/app_links_plugin.h"
#include "host/main_host_window.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "Kestrun " << kestrun::buildVersion() << std::endl;
      return 0;
    }
  }
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  // Started by the desktop for a "kestrun:" link while the app runs: hand the link over and end.
  if (kestrun::handOverDeepLinkToRunningApp(arguments)) return 0;
  kestrun::prepareAppLinks(arguments);

  kestrun::GuardedApplication application(argc, argv);
  kestrun::installPackageInfo();
  application.setQuitOnLastWindowClosed(true);

  kestrun::MainHostWindow window(kestrun::isSecondaryWindowLaunch(arguments));
  kestrun::runApp(arguments, window);
  window.show();
  window.raise();
  window.activateWindow();
  return application.exec();
}
