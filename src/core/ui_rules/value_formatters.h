#pragma once
// Raw metric values to the short texts of axes, tooltips, legends and tables; shared labels and dates.
// English only; distances in metres, durations in seconds, speeds in metres per second.
#include <optional>
#include <string>
#include <string_view>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_time_range.h"

namespace kestrun {

std::string attemptToFormatVariableData(std::string_view metricKey, const Json& value, bool useImperialUnits = false);
std::string attemptToFormatVariableData(std::string_view metricKey, Duration value, bool useImperialUnits = false);
std::string attemptToFormatVariableData(std::string_view metricKey, const DateTime& value, bool useImperialUnits = false);

std::string printDuration(Duration d);   // "01:30:00", "-01:30:00", "100:00:00"
std::string prettyFormat(Duration d);    // "01:02:05", "-1:02:00"
std::string getVariableFieldName(std::string_view metricKey);  // humanised third (or second) part
std::string humanizeFieldKey(std::string_view key);
std::string formatDuration(Duration d);  // "1h 2m", "2m", "45s"
std::string formatDistance(double metres);
std::string formatProgressValue(double x);
std::string formatProgressPair(double current, double target);
std::string formatPercentage(double fraction);

char32_t getSportIcon(std::string_view sportName);  // a line-icon code point

DateTime weekOnly(const DateTime& date);  // the Monday that starts the date's week, local midnight
DateTime getMondayOfIsoWeek(int week, int year);

KestrunTimeRange kestrunWidgetTimeRangeFromQuickSelection(KestrunTimeRangeQuickSelection selection);
std::string getKestrunWidgetTimeRangeQuickSelectionDisplayText(KestrunTimeRangeQuickSelection selection);

// The plain text form of a value (what a failed rule shows): texts as they are, numbers as the
// original runtime printed them ("87.0", "NaN").
std::string plainText(const Json& value);
// "7.50": the exact stored value rounded, ties away from zero (0.125 -> "0.13", 2.5 -> "3"); non-finite
// values as "NaN"/"Infinity".
std::string fixedDecimals(double value, int decimals);
// "HH:mm" of a span after local midnight of 1 January 2024, so a day or more wraps. Minutes and seconds
// are truncated; hours keep their fraction as whole minutes (halves away from zero, 59.5 carries into the
// next hour). Throws ArgumentError for a value that is not finite.
std::string formatTimeOfDay(TimeUnit unit, double value);

}  // namespace kestrun
