#pragma once
#include <QMainWindow>

namespace kestrun {

// The host window. The main window's process also serves the iCloud and screenshot channels;
// a secondary window (a process started with "multi_window") gets the platform layers only.
class MainHostWindow : public QMainWindow {
  Q_OBJECT
 public:
  explicit MainHostWindow(bool isSecondaryWindow, QWidget* parent = nullptr);
};

}  // namespace kestrun
