#pragma once
// Text forms of the athlete editor's fields: pace as minutes and seconds ("7:28"), the threshold pace from
// seconds ("4:30"), and strict number parsing of what the user typed.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/athlete/athlete_zones.h"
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

// The phone threshold-pace dialog's reading: exactly two whole numbers around one colon, minutes × 60 +
// seconds (seconds not limited to 0-59); FormatError carrying `errorMessage` otherwise.
int64_t parsePaceInput(const std::string& text, const std::string& errorMessage);

// A pace bound as typed, or its stored value while the text is still the one the value was shown as
// (formatPace loses precision: 7.47 is shown as 7:28, which reads back as 7.4667).
double readPaceBound(const std::string& text, const std::string& filledText, std::optional<double> filledValue);

// Five heart-rate zones from the maximum: upper bounds at 60, 70, 80 and 90 % (half away from zero) and the
// maximum, each zone starting one above the previous one's upper bound.
std::vector<HeartRateZone> automaticHeartRateZones(int64_t maxHeartRate);

}  // namespace kestrun
