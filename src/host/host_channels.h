#pragma once
// The two channels the main window's host serves itself: iCloud and window screenshots.
#include <QPointer>

class QMainWindow;
class QObject;

namespace kestrun {

inline constexpr const char* kICloudChannel = "com.kestrun/icloud";
inline constexpr const char* kScreenshotChannel = "com.kestrun.screenshots/window";

// Both handlers hold their owner weakly: once it is gone the screenshot channel answers WINDOW_UNAVAILABLE.
void setupICloudMethodChannel(QPointer<QObject> owner);
void setupScreenshotWindowMethodChannel(QPointer<QMainWindow> window);

}  // namespace kestrun
