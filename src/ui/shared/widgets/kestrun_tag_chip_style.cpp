#include "ui/shared/widgets/kestrun_tag_chip_style.h"

#include "core/ui_rules/color_utils.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

TextStyle KestrunTagChipStyle::labelStyle(QColor color, double sizeMultiplier) {
  return appTheme().text.labelSmall.withColor(color.rgba()).withWeight(600).withSize(11 * sizeMultiplier);
}

SurfaceStyle KestrunTagChipStyle::decorationForColor(QColor color) {
  SurfaceStyle s;
  s.fill = withOpacity(color, 0.12);
  s.radius = 4;
  return s;
}

QColor KestrunTagChipStyle::textColorForVariable(std::string_view metricKey) {
  return argb(getColorForVariable(metricKey, ThemeManager::instance().brightness()));
}

SurfaceStyle KestrunTagChipStyle::addAffordanceDecoration() {
  SurfaceStyle s;
  s.border = argb(appTheme().scheme.outlineVariant);
  s.borderWidth = 0.8;
  s.radius = 4;
  return s;
}

TextStyle KestrunTagChipStyle::addAffordanceLabelStyle() {
  const QColor c = withOpacity(argb(appTheme().scheme.onSurface), 0.7);
  return appTheme().text.labelSmall.withColor(c.rgba()).withWeight(600).withSize(10);
}

}  // namespace kestrun
