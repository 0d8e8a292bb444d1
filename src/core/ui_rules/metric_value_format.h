#pragma once
// The app's own short text of one metric value, chosen by the metric key: distances and plain numbers
// with fixed decimals, durations in seconds as clock texts, times of day as "HH:mm", recovery and stress
// spans as "1h 30m", speeds in metres per second as km/h. The simple graph labels its value axis with it.
//
// Not the UI library's formatter of the same name (kestrun::attemptToFormatVariableData in
// value_formatters.h): that one converts units and reads a 2-part key by its second part; this one keeps
// values as they are and compares a 2-part key whole ("training.hr_zone_2" is a plain number here).
#include <string>
#include <string_view>

#include "core/widget_spec/widget_enums.h"

namespace kestrun::app {

// Pure apart from the local time zone; never fails and never returns an empty text. A value that cannot
// take the key's form (not finite where a whole number is needed, a date out of range) comes back in its
// plain text form ("NaN", "Infinity", "100.0").
std::string attemptToFormatVariableData(std::string_view key, double value);

// The key the table is matched against: the third part of a 3-part key, of a 4-part key ending in
// ".average", ".sum", ".max" or ".min" and of a 5-part key ending in ".average"; otherwise the whole key.
std::string metricFormatMatchingKey(std::string_view key);

}  // namespace kestrun::app
