#include "host/main_host_window.h"

#include <QPalette>

#include "host/generated_plugin_registrant.h"
#include "host/host_channels.h"

namespace kestrun {

MainHostWindow::MainHostWindow(bool isSecondaryWindow, QWidget* parent) : QMainWindow(parent) {
  setWindowTitle("Kestrun");
  QPalette p = palette();
  p.setColor(QPalette::Window, Qt::black);
  setPalette(p);
  if (!isSecondaryWindow) {
    setupICloudMethodChannel(this);
    setupScreenshotWindowMethodChannel(this);
  }
  registerGeneratedPlugins(*this);
}

}  // namespace kestrun
