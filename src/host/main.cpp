// The kestrun executable: starts the application, sets up the window and hands over to the app code.
#include <string>
#include <vector>

#include "app/entry/app_entry.h"
#include "host/main_host_window.h"

int main(int argc, char** argv) {
  kestrun::GuardedApplication application(argc, argv);
  application.setApplicationName("Kestrun");
  application.setOrganizationName("Kestrun");
  application.setQuitOnLastWindowClosed(true);

  const std::vector<std::string> arguments(argv + 1, argv + argc);
  kestrun::MainHostWindow window(kestrun::isSecondaryWindowLaunch(arguments));
  kestrun::runApp(arguments, window);
  window.show();
  window.raise();
  window.activateWindow();
  return application.exec();
}
