#pragma once
#include <QObject>

#include "core/kernel/service_container.h"

namespace kestrun {

// The light/dark switch of the whole app; the app starts dark.
class ThemeController : public QObject, public Lifecycle {
  Q_OBJECT
 public:
  bool isDarkMode() const { return isDarkMode_; }
  void toggleTheme() {
    isDarkMode_ = !isDarkMode_;
    emit themeModeChanged(isDarkMode_);
  }

 signals:
  void themeModeChanged(bool isDarkMode);

 private:
  bool isDarkMode_ = true;
};

}  // namespace kestrun
