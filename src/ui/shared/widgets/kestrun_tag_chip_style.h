#pragma once
// The shared look of tag-like chips (filter, metric, column and add chips): their label style, the tinted
// box of a colour, the colour of a metric key, and the outlined "add" chip.
#include <QColor>
#include <string_view>

#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/theme/app_theme.h"

namespace kestrun {

class KestrunTagChipStyle {
 public:
  KestrunTagChipStyle() = delete;
  // The small label style in `color`, weight 600, size 11 × `sizeMultiplier`.
  static TextStyle labelStyle(QColor color, double sizeMultiplier = 1);
  // The colour at 12 % opacity, corner radius 4, no border.
  static SurfaceStyle decorationForColor(QColor color);
  // The domain colour of a metric key for the theme's brightness.
  static QColor textColorForVariable(std::string_view metricKey);
  // No fill, a 0.8-pixel outline-variant border, corner radius 4.
  static SurfaceStyle addAffordanceDecoration();
  // The small label style in the on-surface colour at 70 %, weight 600, size 10.
  static TextStyle addAffordanceLabelStyle();
};

}  // namespace kestrun
