#pragma once
// The app's own window-width test for its screens: phone-sized below 850 logical pixels. The UI library's
// controls use their own test (below 600); the two are separate on purpose.
class QWidget;

namespace kestrun {

bool isAppMobileSize(const QWidget* context);

}  // namespace kestrun
