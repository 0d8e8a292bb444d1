#pragma once
// Texts of x values: every x a chart shows, on its axis or as a tooltip heading, goes through
// formatGraphXAxisValue, which suits the label to the axis type and the user's date pattern.
#include <optional>
#include <string>
#include <string_view>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

// Record axis: the row position read as an integer (reals rounded half away from zero) plus one.
// Other axes: the value read as a date-time (ISO text, or integer / real epoch milliseconds), then
// month → "Mar", week → "W10", date → `dateFormat` without its time part (and year with `omitYear`) or
// "MMM d, yyyy" / "MMM d", time axes → `dateFormat` or "HH:mm", category → `dateFormat` or the fallback.
// An unreadable value gives `fallbackText`; an empty `dateFormat` counts as none.
std::string formatGraphXAxisValue(const Json& value, XAxisType xAxisType, const std::optional<std::string>& dateFormat,
                                  std::string_view fallbackText = {}, bool omitYear = false);

std::string formatWeekLabel(const DateTime& dateTime);   // "W" and the ISO week number: "W7"
int getWeekNumber(const DateTime& dateTime);             // the ISO week number
std::string formatMonthLabel(const DateTime& dateTime);  // English in every locale: "Jan" … "Dec"

// The chart's own pattern functions (the data utilities' getDateOnlyFormat is another operation).
namespace graph {
// "MMM d, yyyy" → "MMM d", "yyyy-MM-dd" → "MM-dd"; the pattern itself when nothing would remain.
std::string stripYearFromFormat(std::string_view pattern);
// "dd.MM.yyyy HH:mm" → "dd.MM.yyyy": time fields with their separators and a trailing "a" removed, then
// trailing separators; the pattern itself when nothing would remain ("h:mm a").
std::string getDateOnlyFormat(std::string_view pattern);
}  // namespace graph

}  // namespace kestrun
