#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace kestrun {

// Without leading and trailing ASCII whitespace (space, tab, line breaks, form feed, vertical tab).
std::string trimmed(std::string_view text);

// Whether `part` occurs anywhere in `text`.
inline bool textContains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// ASCII letters lowered; other bytes unchanged.
std::string asciiLower(std::string_view text);

// Lower case by Unicode rules (session and sport types may carry any letters).
std::string unicodeLower(std::string_view text);

// Length in UTF-16 code units (how the chat and the models' tooling count characters) of UTF-8 text.
size_t utf16Length(std::string_view text);

// The first `units` UTF-16 code units of UTF-8 text (the whole text when it is shorter); a surrogate pair
// cut in half is dropped.
std::string utf16Prefix(std::string_view text, size_t units);

// "72.5": one decimal, whatever the locale.
std::string oneDecimal(double value);

}  // namespace kestrun
