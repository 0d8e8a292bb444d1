#pragma once
// The main window as the app's message sink: core services' messages for the user become its snackbars.
class QWidget;

namespace kestrun {

// Registers (or replaces) the AppMessageSink; messages may come from any thread and show on the UI
// thread, and nothing shows once the window is gone.
void registerWindowMessageSink(QWidget* window);

}  // namespace kestrun
