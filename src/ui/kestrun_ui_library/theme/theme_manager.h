#pragma once
// The app theme in force. The shell's dark-mode switch selects the light or dark pair (there is no mode
// that follows the operating system); the theme reaches Qt through the application palette, a proxy
// style and one application stylesheet, and kit widgets read the values here when they paint.
#include <QObject>

#include "ui/kestrun_ui_library/theme/app_theme.h"

namespace kestrun {

class ThemeManager : public QObject {
  Q_OBJECT
 public:
  static ThemeManager& instance();

  bool isDark() const { return dark_; }
  Brightness brightness() const { return dark_ ? Brightness::dark : Brightness::light; }
  const AppTheme& appTheme() const { return app_; }
  const KitTheme& kitTheme() const { return kit_; }
  void setDarkMode(bool dark);

  // Fonts (Inter, JetBrains Mono, the line-icon font) and the palette/stylesheet; idempotent.
  void install();
  QString applicationStyleSheet() const;

 signals:
  void themeChanged();

 private:
  ThemeManager();
  void apply();

  bool dark_ = false;
  bool installed_ = false;
  AppTheme app_;
  KitTheme kit_;
};

inline const AppTheme& appTheme() { return ThemeManager::instance().appTheme(); }
inline const KitTheme& kitTheme() { return ThemeManager::instance().kitTheme(); }

// Loads the kit's resources (icon font, pictures) and the text fonts; safe to call many times.
void ensureKitResources();
QString iconFontFamily();

}  // namespace kestrun
