#pragma once
// The date a history menu shows for a conversation: always a date in the user's pattern (never "today"),
// with the time stripped from that pattern.
#include <optional>
#include <string>
#include <string_view>

#include "core/kernel/date_time.h"

namespace kestrun {

// `themeDateFormat`: the active theme's date pattern; "yyyy-MM-dd" when absent or empty.
std::string formatChatConversationTimestamp(const DateTime& timestamp,
                                            const std::optional<std::string>& themeDateFormat,
                                            std::string_view localeName = "en");

// The pattern without "HH:mm" / "H:mm" and the blanks before them ("dd.MM.yyyy HH:mm" -> "dd.MM.yyyy").
std::string chatDateOnlyFormat(std::string_view pattern);

}  // namespace kestrun
