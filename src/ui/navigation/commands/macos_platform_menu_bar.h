#pragma once
// The main window's menu bar: File, Edit, View and Help. Items of the app's own call
// GlobalMenuActionCoordinator; the Edit items act on the focused text field. Of the platform's own items
// Quit, Minimize and Toggle Full Screen exist here.
//
// One live binding per key: Ctrl+Shift+P and Ctrl+R belong to the navigation's hot keys, Ctrl+W to the window
// manager's, and the text-editing keys to the text fields themselves, so the menu only shows those keys. It
// binds the keys nobody else owns: Ctrl+I, Ctrl+, (each only when its view is registered), Quit and Full Screen.
#include <QMenuBar>

namespace kestrun {

class MacOSPlatformMenuBar : public QMenuBar {
  Q_OBJECT
 public:
  explicit MacOSPlatformMenuBar(QWidget* parent = nullptr);

  // An item by its label without the key text ("Open Command Palette"), or null.
  QAction* findItem(const QString& label) const;
};

}  // namespace kestrun
