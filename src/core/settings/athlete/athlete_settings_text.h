#pragma once
// Text forms of the athlete editor's fields: pace as minutes and seconds ("7:28"), the threshold pace from
// seconds ("4:30"), and strict number parsing of what the user typed.
#include <cstdint>
#include <optional>
#include <string>

#include "core/common/text.h"  // oneDecimal

namespace kestrun {

// Whole minutes and the remaining seconds rounded half away from zero; 60 seconds carry into the minute.
std::string formatPace(double minutes);
// "m:ss" → minutes + seconds / 60 (seconds are not limited to 0-59). Throws FormatError "Invalid pace format"
// unless the text splits at ":" into exactly two parts, and when a part is not a whole number.
double parsePace(const std::string& text);

std::string formatFtpa(int64_t seconds);
// Trimmed; empty or anything but two whole numbers around one ":" gives absent.
std::optional<int64_t> parseFtpa(const std::string& text);

// Surrounding white space ignored; the rest must be a whole (or real) number. Throw FormatError otherwise.
int64_t parseWholeNumber(const std::string& text);
double parseRealNumber(const std::string& text);
// The same, answering absent for an empty or unreadable text.
std::optional<int64_t> tryParseWholeNumber(const std::string& text);
std::optional<double> tryParseRealNumber(const std::string& text);


}  // namespace kestrun
