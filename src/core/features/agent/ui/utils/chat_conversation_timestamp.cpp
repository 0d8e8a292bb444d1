#include "core/features/agent/ui/utils/chat_conversation_timestamp.h"

#include <regex>

#include "core/common/date_format.h"

namespace kestrun {

std::string chatDateOnlyFormat(std::string_view pattern) {
  static const std::regex longHours(R"(\s*HH:mm)");
  static const std::regex shortHours(R"(\s*H:mm)");
  std::string p = std::regex_replace(std::string(pattern), longHours, "");
  p = std::regex_replace(p, shortHours, "");
  const auto first = p.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return p.substr(first, p.find_last_not_of(' ') - first + 1);
}

std::string formatChatConversationTimestamp(const DateTime& timestamp,
                                            const std::optional<std::string>& themeDateFormat,
                                            std::string_view localeName) {
  const std::string pattern = themeDateFormat && !themeDateFormat->empty() ? *themeDateFormat : "yyyy-MM-dd";
  return formatDateTimePattern(timestamp, chatDateOnlyFormat(pattern), localeName);
}

}  // namespace kestrun
