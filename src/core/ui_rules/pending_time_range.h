#pragma once
// The time range of a widget or query, as far as the time range picker and the formatters need it.
// A stand-in in its own namespace until the widget specification's time range lands on main: same value
// names and order, same concrete-range rules.
#include <optional>
#include <string_view>

#include "core/kernel/clock.h"
#include "core/kernel/date_time.h"

namespace kestrun::ui_pending {

enum class QuickSelection {
  currentCalendarWeek,
  previousCalendarWeek,
  previousYearCurrentCalendarWeek,
  pastRolling7Days,
  currentCalendarMonth,
  previousCalendarMonth,
  previousYearCurrentCalendarMonth,
  pastRolling28Days,
  pastRolling6Months,
  previousYearPastRolling6Months,
  currentCalendarYear,
  currentCalendarYearToDate,
  previousCalendarYear,
  pastRolling365Days,
  allTime,
  customDynamicFromCurrentDate,
  custom,
};
inline constexpr int kQuickSelectionCount = 17;

struct TimeRange {
  std::optional<DateTime> start;
  std::optional<DateTime> end;
  std::optional<QuickSelection> type;
  bool operator==(const TimeRange&) const = default;
};

struct ConcreteRange {
  DateTime start;
  DateTime end;
};

// Concrete, ordered start and end; quick selections are computed from the clock's present moment.
ConcreteRange toDateTimeRange(const TimeRange& range, const Clock& clock = kestrun::clock());

}  // namespace kestrun::ui_pending
