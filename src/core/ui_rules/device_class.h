#pragma once
// The two window-width tests. The UI library's controls turn phone-sized below 600 logical pixels; the
// app's own screens below 850. Separate functions on purpose: between 600 and 849 the app's screens use
// their phone layouts while the library's dialogs, menus, buttons and fields keep their desktop forms.
#include <cmath>

namespace kestrun {

enum class DeviceClass { mobile, tablet, desktop };

inline bool isLibraryMobileWidth(double logicalWidth) { return !std::isnan(logicalWidth) && logicalWidth < 600.0; }
inline bool isAppMobileWidth(double logicalWidth) { return !std::isnan(logicalWidth) && logicalWidth < 850.0; }

// The tablet test answers no on the desktop platform, so the tablet rows are carried and never chosen.
inline bool isTabletDevice() { return false; }

inline DeviceClass libraryDeviceClass(double logicalWidth) {
  if (isLibraryMobileWidth(logicalWidth)) return DeviceClass::mobile;
  return isTabletDevice() ? DeviceClass::tablet : DeviceClass::desktop;
}

}  // namespace kestrun
