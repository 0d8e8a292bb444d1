#pragma once
// The enumerated settings that chart series, time ranges, filters, limits and the calendar, progress and
// stat-card views share. Stored by value name, read back with attemptToParseEnum (core/common/enum_names.h).
#include <string>
#include <string_view>

#include "core/common/enum_names.h"

namespace kestrun {

enum class GraphType { line, smoothLine, bar, area, point, range, stackedBar, stackedBar100, stackedArea, stackedArea100 };
enum class CalculationType { average, min, max, sum, cumulative };
enum class GraphValueLabelMode { off, all, extremes };
enum class YAxisSide { left, right };
enum class XAxisSide { bottom, top };
enum class XAxisType { intraDay, minute, hour, date, month, week, category, record };
enum class BaseGraphType { basic, stackedBar, stackedBar100, stackedArea, stackedArea100 };
enum class GraphLegendStyle { classic, compact, compactPills, cards };
enum class CoordinatesType { box, polar };
enum class CorrelationMode { none, heatmap };
enum class LimitType { moreThan, lessThan };
enum class CalculationTimeType { daily, weekly, monthly };
enum class CalendarType { monthly, yearly };
enum class ProgressEvaluationMode { gradient, passFail };
enum class OrderType { ascending, descending };
enum class SourceMergeStrategy { raw, merge, sum };
enum class TimeUnit { hours, minutes, seconds };
enum class QuerableItemFilterComparison { lessThan, moreThan, equal, notEqual, lessThanOrEqual, moreThanOrEqual };
enum class KestrunTimeRangeQuickSelection {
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

// Range and the four stacked types draw a series made of child series.
constexpr bool isComposite(GraphType t) {
  return t == GraphType::range || t == GraphType::stackedBar || t == GraphType::stackedBar100 ||
         t == GraphType::stackedArea || t == GraphType::stackedArea100;
}
// Settings of a series as a whole (its average line, its limits) apply only to non-composite series.
constexpr bool supportsParentOnlyOverlays(GraphType t) { return !isComposite(t); }

// Data domain of a dotted metric key: "training.distance" -> "training"; with three or more parts the first
// is an integration ("garmin.training.hr_average" -> "training"); a key without a dot is returned whole.
std::string getDomainTypeStringFromMetric(std::string_view metric);

KESTRUN_ENUM_NAMES(GraphType, "line", "smoothLine", "bar", "area", "point", "range", "stackedBar", "stackedBar100",
                   "stackedArea", "stackedArea100");
KESTRUN_ENUM_NAMES(CalculationType, "average", "min", "max", "sum", "cumulative");
KESTRUN_ENUM_NAMES(GraphValueLabelMode, "off", "all", "extremes");
KESTRUN_ENUM_NAMES(YAxisSide, "left", "right");
KESTRUN_ENUM_NAMES(XAxisSide, "bottom", "top");
KESTRUN_ENUM_NAMES(XAxisType, "intraDay", "minute", "hour", "date", "month", "week", "category", "record");
KESTRUN_ENUM_NAMES(BaseGraphType, "basic", "stackedBar", "stackedBar100", "stackedArea", "stackedArea100");
KESTRUN_ENUM_NAMES(GraphLegendStyle, "classic", "compact", "compactPills", "cards");
KESTRUN_ENUM_NAMES(CoordinatesType, "box", "polar");
KESTRUN_ENUM_NAMES(CorrelationMode, "none", "heatmap");
KESTRUN_ENUM_NAMES(LimitType, "moreThan", "lessThan");
KESTRUN_ENUM_NAMES(CalculationTimeType, "daily", "weekly", "monthly");
KESTRUN_ENUM_NAMES(CalendarType, "monthly", "yearly");
KESTRUN_ENUM_NAMES(ProgressEvaluationMode, "gradient", "passFail");
KESTRUN_ENUM_NAMES(OrderType, "ascending", "descending");
KESTRUN_ENUM_NAMES(SourceMergeStrategy, "raw", "merge", "sum");
KESTRUN_ENUM_NAMES(TimeUnit, "hours", "minutes", "seconds");
KESTRUN_ENUM_NAMES(QuerableItemFilterComparison, "lessThan", "moreThan", "equal", "notEqual", "lessThanOrEqual",
                   "moreThanOrEqual");
KESTRUN_ENUM_NAMES(KestrunTimeRangeQuickSelection, "currentCalendarWeek", "previousCalendarWeek",
                   "previousYearCurrentCalendarWeek", "pastRolling7Days", "currentCalendarMonth",
                   "previousCalendarMonth", "previousYearCurrentCalendarMonth", "pastRolling28Days",
                   "pastRolling6Months", "previousYearPastRolling6Months", "currentCalendarYear",
                   "currentCalendarYearToDate", "previousCalendarYear", "pastRolling365Days", "allTime",
                   "customDynamicFromCurrentDate", "custom");

}  // namespace kestrun
