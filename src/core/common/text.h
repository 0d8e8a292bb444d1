#pragma once
#include <string>
#include <string_view>

namespace kestrun {

// Without leading and trailing ASCII whitespace (space, tab, line breaks, form feed, vertical tab).
std::string trimmed(std::string_view text);

// ASCII letters lowered; other bytes unchanged.
std::string asciiLower(std::string_view text);

// Lower case by Unicode rules (session and sport types may carry any letters).
std::string unicodeLower(std::string_view text);

// "72.5": one decimal, whatever the locale.
std::string oneDecimal(double value);

}  // namespace kestrun
