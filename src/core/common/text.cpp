#include "core/common/text.h"

namespace kestrun {

std::string trimmed(std::string_view text) {
  constexpr std::string_view kSpace = " \t\r\n\f\v";
  const auto b = text.find_first_not_of(kSpace);
  if (b == std::string_view::npos) return {};
  return std::string(text.substr(b, text.find_last_not_of(kSpace) - b + 1));
}

}  // namespace kestrun
