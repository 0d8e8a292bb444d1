#pragma once
// The app window's snackbars as core services reach them. The app shell registers one while its window
// shows; with none registered there is no window, and nothing is shown.
#include "core/settings/user_message.h"

namespace kestrun {

struct AppMessageSink {
  MessageSink show;  // may be called from any thread
};

// The registered window's sink, or an empty one.
MessageSink registeredMessageSink();

}  // namespace kestrun
