#pragma once
// Date and time helpers shared by screens, mappers and repositories: formatting in the user's date pattern
// (the caller passes the active theme's pattern), calendar days, day ranges, ISO durations, name checks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_format.h"
#include "core/common/date_time_range.h"
#include "core/kernel/date_time.h"

namespace kestrun {

inline constexpr std::string_view kDefaultDatePattern = "yyyy-MM-dd";

// The date in `pattern` (the default pattern when empty).
std::string formatDate(const DateTime& value, std::string_view pattern = kDefaultDatePattern);
// The date in `pattern`, a blank and "HH:mm".
std::string formatDateTime(const DateTime& value, std::string_view pattern = kDefaultDatePattern);
// The date in `pattern`, a blank and "HH:mm:ss".
std::string formatDateTimeWithSeconds(const DateTime& value, std::string_view pattern = kDefaultDatePattern);
DateFormat getSimpleDateFormat(std::string_view pattern = kDefaultDatePattern);
DateFormat getDateTimeFormatter(std::string_view pattern = kDefaultDatePattern);  // pattern + " HH:mm"
DateFormat getDefaultDateFormatter();                                              // "dd.MM.yyyy"
std::string formatMonthDayYear(const DateTime& value);                            // "MMM dd yyyy"
std::string formatTime(const DateTime& value);                                    // "HH:mm"
std::string getWeekDayString(const DateTime& value);                              // "EEEE"

// Local midnight of the day the value shows in its own (local or UTC) reading; used as a day key.
DateTime dateOnly(const DateTime& value);
// Same year, month and day; time and zone kind are not compared.
bool isSameDate(const DateTime& a, const DateTime& b);

struct MidnightOffsets {
  int hours;    // 0..23
  int minutes;  // hour × 60 + minute
  int seconds;  // hour × 3600 + minute × 60 + second
  bool operator==(const MidnightOffsets&) const = default;
};
MidnightOffsets midnightOffsets(const DateTime& value);

// ISO 8601 durations: "PT1H30M", "-PT45.5S", "P1D", "P2W", "P1DT12H". Seconds are rounded to whole
// milliseconds (halves away from zero). Years and months have no fixed length and are refused, as is any
// text that is not an ISO duration (FormatError). Empty text is a zero duration.
Duration parseDuration(std::string_view text);

// Calendar days from the start, stepping by whole calendar days at the start's clock time (so daylight-saving
// days are neither skipped nor repeated), counting the start day: 1 March 00:00 to 3 March 00:00 is 3.
int countOfDaysInRange(const DateTimeRange& range);
// start, the next calendar day at the same clock time, ... (countOfDaysInRange entries).
std::vector<DateTime> daysInRange(const DateTimeRange& range);

// Whole seconds as "H:MM:SS" padded to at least 8 characters: 3725 -> "01:02:05", 90000 -> "25:00:00";
// NaN -> "0", infinities -> "0".
std::string sleepDurationInReadableFormat(double seconds);

// The shared utilities' raw form: the part after the last dot ("training.distance" -> "distance"); a key
// without a dot whole. The UI library's humanised label of the same name is kestrun::getVariableFieldName.
namespace utilities {
std::string getVariableFieldName(std::string_view metricKey);
}

namespace NameValidation {
bool isUrlSafeName(std::string_view name);
// Absent when url-safe, else "<fieldLabel> must contain only alphanumeric characters, hyphens, and underscores".
std::optional<std::string> getUrlSafeNameValidationError(std::string_view name, std::string_view fieldLabel);
// Throws ArgumentError with the same message.
void validateUrlSafeName(std::string_view name, std::string_view fieldLabel);
}  // namespace NameValidation

}  // namespace kestrun
