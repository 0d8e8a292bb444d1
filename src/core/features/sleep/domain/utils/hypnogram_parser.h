#pragma once
// The vendors' raw stage texts, as their tables keep them, turned into a record's hypnogram: a map from the
// time a stage begins to its phase. Bad input is logged and left out, a stage a parser does not know becomes
// awake, and the worst case is an empty hypnogram; the parsers never throw on bad input. Empty input (the
// empty text, white space only, or exactly "null") gives an empty hypnogram without a message.
#include <map>
#include <string_view>

#include "core/data/duckdb/sleep/sleep_phase.h"
#include "core/kernel/date_time.h"

namespace kestrun {

using Hypnogram = std::map<DateTime, SleepPhase>;

// Longest Oura stage text (about 833 hours of slots) and Garmin or Polar JSON text parsed; longer input is
// refused whole with an error message.
inline constexpr size_t kMaxOuraHypnogramLength = 10'000;
inline constexpr size_t kMaxHypnogramJsonLength = 100'000;

// Oura: one character per five-minute slot from `bedtimeStart`: 1 rem, 2 and 3 light, 4 deep, 0 awake; any
// other character is awake with a warning. Consecutive equal phases stay separate entries.
Hypnogram parseOuraHypnogram(std::string_view text, const DateTime& bedtimeStart);

// Garmin: a JSON object from second offsets (0 to 86,400) after `sleepStart` to a level name ("light",
// "deep", "rem", "awake" in any case, blanks around allowed; anything else awake with a warning).
Hypnogram parseGarminHypnogram(std::string_view text, const DateTime& sleepStart);

// Polar: a JSON object from clock times "H:M" to stage codes (1 light, 2 deep, 3 rem, any other integer
// awake). The calendar day of `reference` is the day of the morning hours: when the night has early hours
// (some time before 12:00), times from 12:00 on fall on the day before.
Hypnogram parsePolarHypnogram(std::string_view text, const DateTime& reference);

}  // namespace kestrun
