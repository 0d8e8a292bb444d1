#pragma once
// The calendar of charts: a day is its local midnight, a week runs Monday to Sunday and is keyed by its
// Monday, a month is keyed by its first day. Days are counted as civil day numbers (days since
// 1970-01-01) and months as year × 12 + month − 1, so stepping through slots is plain integer arithmetic
// and every day, week and month occurs exactly once across daylight-saving changes.
#include <cstdint>
#include <optional>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun::chart_calendar {

// The day the value shows in its own (local or UTC) reading.
inline int64_t dayNumber(const DateTime& t) {
  const auto f = t.fields();
  return daysFromCivil(f.year, static_cast<unsigned>(f.month), static_cast<unsigned>(f.day));
}
inline int64_t dayNumber(int year, int month, int day) {
  return daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
}
// 1 = Monday … 7 = Sunday.
inline int weekdayOfDay(int64_t day) {
  const int64_t m = (day + 3) % 7;  // 1970-01-01 was a Thursday
  return static_cast<int>(m < 0 ? m + 7 : m) + 1;
}
inline int64_t mondayOfDay(int64_t day) { return day - (weekdayOfDay(day) - 1); }

inline int64_t monthNumber(int year, int month) { return int64_t{year} * 12 + (month - 1); }
inline int64_t monthNumberOfDay(int64_t day) {
  int64_t y;
  unsigned m, d;
  civilFromDays(day, y, m, d);
  return monthNumber(static_cast<int>(y), static_cast<int>(m));
}
inline int64_t firstDayOfMonthNumber(int64_t month) {
  const int64_t y = month >= 0 ? month / 12 : (month - 11) / 12;
  return daysFromCivil(y, static_cast<unsigned>(month - y * 12 + 1), 1);
}

// Local midnight of a day number, optionally at a whole hour.
inline DateTime localDay(int64_t day, int hour = 0) {
  int64_t y;
  unsigned m, d;
  civilFromDays(day, y, m, d);
  return DateTime::local(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d), hour);
}

inline bool isLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// ISO 8601: week 1 holds 4 January; the week-based year is the year of the week's Thursday.
struct IsoWeek {
  int week;
  int year;
  bool operator==(const IsoWeek&) const = default;
};
inline IsoWeek isoWeekOfDay(int64_t day) {
  const int64_t thursday = day + (4 - weekdayOfDay(day));
  int64_t y;
  unsigned m, d;
  civilFromDays(thursday, y, m, d);
  const int64_t ordinal = thursday - daysFromCivil(y, 1, 1);
  return {static_cast<int>(ordinal / 7 + 1), static_cast<int>(y)};
}
// The Monday of ISO week `week` of `year` (weeks past the year's last run on into the next year).
inline int64_t mondayOfIsoWeek(int week, int64_t year) {
  return mondayOfDay(daysFromCivil(year, 1, 4)) + int64_t{week - 1} * 7;
}

// An x value of a chart row as a date-time: ISO text (as rows carry date-times), an integer as local epoch
// milliseconds, a finite real truncated to milliseconds; absent for anything else.
std::optional<DateTime> dateTimeOfXValue(const Json& value);

}  // namespace kestrun::chart_calendar
