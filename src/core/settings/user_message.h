#pragma once
// A short message for the user (a snackbar in the desktop UI). Core operations hand their messages to a
// sink; an empty sink stands for a view that is no longer shown, so nothing appears.
#include <functional>
#include <string>

#include "core/ui_rules/text_rules.h"

namespace kestrun {

using UserMessageType = SnackbarType;

struct UserMessage {
  UserMessageType type = UserMessageType::info;
  std::string text;
  bool operator==(const UserMessage&) const = default;
};

using MessageSink = std::function<void(const UserMessage&)>;

inline void tell(const MessageSink& sink, UserMessageType type, const std::string& text) {
  if (sink) sink(UserMessage{type, text});
}

}  // namespace kestrun
