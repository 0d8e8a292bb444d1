#include "core/ui_rules/pending_time_range.h"

namespace kestrun::ui_pending {

ConcreteRange toDateTimeRange(const TimeRange& range, const Clock& clock) {
  const DateTime now = clock.now();
  const DateTime today = now.startOfDay();
  const auto days = [](int n) { return Duration(int64_t(n) * 86'400'000'000LL); };
  const int y = now.year(), m = now.month();
  if (range.type && *range.type != QuickSelection::custom && *range.type != QuickSelection::customDynamicFromCurrentDate) {
    switch (*range.type) {
      case QuickSelection::currentCalendarWeek: return {now.subtract(days(now.weekday() - 1)), now};
      case QuickSelection::previousCalendarWeek: return {now.subtract(days(7)), now.subtract(days(1))};
      case QuickSelection::previousYearCurrentCalendarWeek: {
        const DateTime lastYear = DateTime::local(y - 1, m, now.day());
        const DateTime monday = lastYear.addDays(-(lastYear.weekday() - 1));
        return {monday, monday.addDays(6)};
      }
      case QuickSelection::pastRolling7Days: return {now.subtract(days(7)), now};
      case QuickSelection::currentCalendarMonth: return {DateTime::local(y, m, 1), now};
      case QuickSelection::previousCalendarMonth: return {DateTime::local(y, m - 1, 1), DateTime::local(y, m, 0)};
      case QuickSelection::previousYearCurrentCalendarMonth:
        return {DateTime::local(y - 1, m, 1), DateTime::local(y - 1, m + 1, 0)};
      case QuickSelection::pastRolling28Days: return {now.subtract(days(28)), now};
      case QuickSelection::pastRolling6Months: return {now.subtract(days(180)), now};
      case QuickSelection::previousYearPastRolling6Months: {
        const DateTime end = DateTime::local(y - 1, m, now.day());
        return {end.addDays(-180), end};
      }
      case QuickSelection::currentCalendarYear: return {DateTime::local(y, 1, 1), DateTime::local(y, 12, 31)};
      case QuickSelection::currentCalendarYearToDate: return {DateTime::local(y, 1, 1), now};
      case QuickSelection::previousCalendarYear: return {DateTime::local(y - 1, 1, 1), DateTime::local(y - 1, 12, 31)};
      case QuickSelection::pastRolling365Days: return {now.subtract(days(365)), now};
      case QuickSelection::allTime: return {now.subtract(days(7300)), now};
      default: break;
    }
  }
  (void)today;
  DateTime start = range.start.value_or(now.subtract(days(30)));
  DateTime end = range.end.value_or(now);
  if (start.isAfter(end)) std::swap(start, end);
  return {start, end};
}

}  // namespace kestrun::ui_pending
