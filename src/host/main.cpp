// The kestrun executable: starts the application, sets up the window and hands over to the app code.
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "app/entry/app_entry.h"
#include "core/config/package_info.h"
#include "host/main_host_window.h"

int main(int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--version") == 0) {
      std::cout << "Kestrun " << kestrun::buildVersion() << std::endl;
      return 0;
    }
  }
  kestrun::GuardedApplication application(argc, argv);
  kestrun::installPackageInfo();
  application.setQuitOnLastWindowClosed(true);

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  kestrun::MainHostWindow window(kestrun::isSecondaryWindowLaunch(arguments));
  kestrun::runApp(arguments, window);
  window.show();
  window.raise();
  window.activateWindow();
  return application.exec();
}
