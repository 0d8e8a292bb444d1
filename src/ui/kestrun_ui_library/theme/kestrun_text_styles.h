#pragma once
// Monospace text styles for metric keys and other machine text: the body-small and label-small styles of the
// app theme in JetBrains Mono.
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

struct KestrunTextStyles {
  static TextStyle data(const QWidget* = nullptr) {
    TextStyle s = appTheme().text.bodySmall;
    s.family = QStringLiteral("JetBrainsMono");
    return s;
  }
  static TextStyle dataSmall(const QWidget* = nullptr) {
    TextStyle s = appTheme().text.labelSmall;
    s.family = QStringLiteral("JetBrainsMono");
    return s;
  }
};

}  // namespace kestrun
