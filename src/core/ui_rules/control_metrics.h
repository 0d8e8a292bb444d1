#pragma once
// Sizes of buttons and text fields per device class, so one screen gets finger-sized controls on a
// phone-sized window and compact ones on the desktop.
#include "core/ui_rules/device_class.h"

namespace kestrun {

enum class KestrunButtonMetricsVariant { primary, outlined, outlinedWithIcon, destructive };

struct KestrunButtonMetrics {
  double height;
  double fontSize;
  double paddingHorizontal;
  double paddingVertical;
  double iconSize;
  bool showTooltips;
  static KestrunButtonMetrics forDeviceClass(DeviceClass deviceClass,
                                             KestrunButtonMetricsVariant variant = KestrunButtonMetricsVariant::primary);
};

struct KestrunIconButtonMetrics {
  double iconSize;
  double boxSize;
  double padding;
  static KestrunIconButtonMetrics forDeviceClass(DeviceClass deviceClass, double nominalSize);
};

struct KestrunTextFieldMetrics {
  double textFontSize;
  double labelFontSize;
  double hintFontSize;
  double fieldHeight;
  double verticalPadding;
  double multilineVerticalPadding;
  double denseVerticalPadding;
  double denseMultilineVerticalPadding;
  double dateVerticalPadding;
  static constexpr double horizontalPadding = 12;
  static KestrunTextFieldMetrics forDeviceClass(DeviceClass deviceClass);
};

}  // namespace kestrun
