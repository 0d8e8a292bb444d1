#include "core/ui_rules/control_metrics.h"

#include <cmath>

namespace kestrun {

KestrunButtonMetrics KestrunButtonMetrics::forDeviceClass(DeviceClass deviceClass, KestrunButtonMetricsVariant variant) {
  switch (deviceClass) {
    case DeviceClass::mobile:
      return {44, variant == KestrunButtonMetricsVariant::primary ? 14.0 : 13.0, 16, 12, 18, false};
    case DeviceClass::tablet: return {48, 15, 20, 14, 18, false};
    case DeviceClass::desktop: break;
  }
  return {30, 11, 12, 0, 16, true};
}

KestrunIconButtonMetrics KestrunIconButtonMetrics::forDeviceClass(DeviceClass deviceClass, double s) {
  const bool large = !std::isnan(s) && s > 16;
  switch (deviceClass) {
    case DeviceClass::mobile: return {large ? s + 2 : 20, 44, 11};
    case DeviceClass::tablet: return {large ? s + 2 : 18, 44, 11};
    case DeviceClass::desktop: break;
  }
  return {s, s + 10, 4};
}

KestrunTextFieldMetrics KestrunTextFieldMetrics::forDeviceClass(DeviceClass deviceClass) {
  switch (deviceClass) {
    case DeviceClass::mobile: return {14, 16, 16, 46, 20, 24, 12, 16, 12};
    case DeviceClass::tablet: return {15, 16, 16, 48, 22, 26, 14, 18, 14};
    case DeviceClass::desktop: break;
  }
  return {12, 12, 12, 36, 12, 16, 8, 12, 8};
}

}  // namespace kestrun
