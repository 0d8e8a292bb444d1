#include "ui/features/home/ai_composer/ai_composer_chrome.h"

#include <cmath>

#include "ui/kestrun_ui_library/theme/app_theme.h"

namespace kestrun {

QColor dockedComposerInputSurfaceColor(const AppTheme& theme) {
  const QColor surface = argb(theme.scheme.surface);
  const double white = theme.isDark() ? 0.02 : 0.32;
  auto over = [white](int channel) { return static_cast<int>(std::lround(255 * white + channel * (1 - white))); };
  return QColor(over(surface.red()), over(surface.green()), over(surface.blue()));
}

QColor dockedComposerInputBorderColor(Brightness brightness) {
  return withOpacity(argb(aiAccentColor(brightness)), 0.65);
}

}  // namespace kestrun
