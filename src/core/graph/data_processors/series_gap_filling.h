#pragma once
// Empty points for the days, weeks or months of a series' range that hold no data, so a chart shows every
// slot of the range. An empty row holds the slot under the axis' x key ("date", "week", "month"), null
// under the series' value key and metric, and the metric under "variable".
#include <cstdint>
#include <optional>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_variable.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun::series_gap_filling {

// Each adds an empty row for every slot from the one holding rangeStart to the one holding rangeEnd that
// no row lies on, then sorts by x. Rows outside the range stay. No rows or an open range: rows unchanged.
// A row lies on a day by its date, on a week only when its "week" is that Monday, on a month by its month.
std::vector<Json> fillMissingDates(const std::vector<Json>& rows, const KestrunVariable& variable,
                                   const std::optional<DateTime>& rangeStart, const std::optional<DateTime>& rangeEnd);
std::vector<Json> fillMissingWeeks(const std::vector<Json>& rows, const KestrunVariable& variable,
                                   const std::optional<DateTime>& rangeStart, const std::optional<DateTime>& rangeEnd);
std::vector<Json> fillMissingMonths(const std::vector<Json>& rows, const KestrunVariable& variable,
                                    const std::optional<DateTime>& rangeStart, const std::optional<DateTime>& rangeEnd);

// Empty rows for every slot of the range on the date, week and month axes; no rows on any other axis.
std::vector<Json> fillEmptyDateRangeWithNullValues(const KestrunVariable& variable, XAxisType xAxisType,
                                                   const DateTime& rangeStart, const DateTime& rangeEnd);

// The slot arithmetic the series processor shares. Keys: day number (day), the Monday's day number (week),
// month number (month); see chart_calendar.h.
enum class SlotKind { day, week, month };
const char* xKeyOf(SlotKind kind);
int64_t slotOfDay(SlotKind kind, int64_t day);  // the key of the slot holding the day
int64_t nextSlot(SlotKind kind, int64_t key);
DateTime slotDate(SlotKind kind, int64_t key);  // local midnight of the slot's first day
Json emptyRow(SlotKind kind, int64_t key, const KestrunVariable& variable);

}  // namespace kestrun::series_gap_filling
