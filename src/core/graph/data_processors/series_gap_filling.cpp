#include "core/graph/data_processors/series_gap_filling.h"
#include "core/graph/data_processors/series_slotted_rows.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <unordered_set>

#include "core/data/filter/row_date_time.h"
#include "core/graph/chart_calendar.h"

namespace kestrun::series_gap_filling {
namespace cal = chart_calendar;
namespace {

// The key a row lies on, from the date-time of its x value.
int64_t occupiedSlot(SlotKind kind, const DateTime& x) {
  const int64_t day = cal::dayNumber(x);
  return kind == SlotKind::month ? cal::monthNumberOfDay(day) : day;
}

std::vector<Json> fillExisting(SlotKind kind, const std::vector<Json>& rows, const KestrunVariable& variable,
                               const std::optional<DateTime>& rangeStart, const std::optional<DateTime>& rangeEnd) {
  if (rows.empty() || !rangeStart || !rangeEnd) return rows;
  std::vector<SlottedRow> slotted;
  slotted.reserve(rows.size());
  const std::string xKey = xKeyOf(kind);
  for (const auto& row : rows) {
    SlottedRow s{row, std::nullopt, std::nullopt};
    if (row.is_object())
      if (auto it = row.find(xKey); it != row.end())
        if (auto x = cal::dateTimeOfXValue(*it)) {
          s.instant = x->microsecondsSinceEpoch();
          s.slot = occupiedSlot(kind, *x);
        }
    slotted.push_back(std::move(s));
  }
  return fillSlots(kind, std::move(slotted), variable, slotOfDay(kind, cal::dayNumber(*rangeStart)),
                   slotOfDay(kind, cal::dayNumber(*rangeEnd)));
}

}  // namespace

const char* xKeyOf(SlotKind kind) {
  switch (kind) {
    case SlotKind::day: return "date";
    case SlotKind::week: return "week";
    case SlotKind::month: return "month";
  }
  return "date";
}

int64_t slotOfDay(SlotKind kind, int64_t day) {
  switch (kind) {
    case SlotKind::day: return day;
    case SlotKind::week: return cal::mondayOfDay(day);
    case SlotKind::month: return cal::monthNumberOfDay(day);
  }
  return day;
}

int64_t nextSlot(SlotKind kind, int64_t key) { return key + (kind == SlotKind::week ? 7 : 1); }

DateTime slotDate(SlotKind kind, int64_t key) {
  return cal::localDay(kind == SlotKind::month ? cal::firstDayOfMonthNumber(key) : key);
}

Json emptyRow(SlotKind kind, int64_t key, const KestrunVariable& variable) {
  Json row = Json::object();
  row.get_ref<Json::object_t&>().reserve(4);  // built by the thousand: no growing key by key
  row[xKeyOf(kind)] = rowDateTime(slotDate(kind, key));
  row[kestrunVariableSeriesValueKey(variable)] = nullptr;
  row[variable.metric] = nullptr;
  row["variable"] = variable.metric;
  return row;
}

std::vector<Json> fillSlots(SlotKind kind, std::vector<SlottedRow> rows, const KestrunVariable& variable,
                            int64_t firstSlot, int64_t lastSlot) {
  std::unordered_set<int64_t> occupied;
  occupied.reserve(rows.size());
  for (const auto& r : rows)
    if (r.slot) occupied.insert(*r.slot);
  for (int64_t key = firstSlot; key <= lastSlot; key = nextSlot(kind, key)) {
    if (occupied.contains(key)) continue;
    rows.push_back({emptyRow(kind, key, variable), slotDate(kind, key).microsecondsSinceEpoch(), key});
  }
  std::stable_sort(rows.begin(), rows.end(), [](const SlottedRow& a, const SlottedRow& b) {
    if (!a.instant || !b.instant) return !a.instant && b.instant;
    return *a.instant < *b.instant;
  });
  std::vector<Json> out;
  out.reserve(rows.size());
  for (auto& r : rows) out.push_back(std::move(r.row));
  return out;
}

std::vector<Json> fillMissingDates(const std::vector<Json>& rows, const KestrunVariable& variable,
                                   const std::optional<DateTime>& rangeStart, const std::optional<DateTime>& rangeEnd) {
  return fillExisting(SlotKind::day, rows, variable, rangeStart, rangeEnd);
}

std::vector<Json> fillMissingWeeks(const std::vector<Json>& rows, const KestrunVariable& variable,
                                   const std::optional<DateTime>& rangeStart, const std::optional<DateTime>& rangeEnd) {
  return fillExisting(SlotKind::week, rows, variable, rangeStart, rangeEnd);
}

std::vector<Json> fillMissingMonths(const std::vector<Json>& rows, const KestrunVariable& variable,
                                    const std::optional<DateTime>& rangeStart, const std::optional<DateTime>& rangeEnd) {
  return fillExisting(SlotKind::month, rows, variable, rangeStart, rangeEnd);
}

std::vector<Json> fillEmptyDateRangeWithNullValues(const KestrunVariable& variable, XAxisType xAxisType,
                                                   const DateTime& rangeStart, const DateTime& rangeEnd) {
  SlotKind kind;
  switch (xAxisType) {
    case XAxisType::date: kind = SlotKind::day; break;
    case XAxisType::week: kind = SlotKind::week; break;
    case XAxisType::month: kind = SlotKind::month; break;
    default: return {};
  }
  std::vector<Json> out;
  const int64_t last = slotOfDay(kind, chart_calendar::dayNumber(rangeEnd));
  for (int64_t key = slotOfDay(kind, chart_calendar::dayNumber(rangeStart)); key <= last; key = nextSlot(kind, key))
    out.push_back(emptyRow(kind, key, variable));
  return out;
}

}  // namespace kestrun::series_gap_filling
