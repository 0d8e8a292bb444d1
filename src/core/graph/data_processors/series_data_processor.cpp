#include "core/graph/data_processors/series_data_processor.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>
#include <utility>

#include "core/common/data_points.h"
#include "core/common/json_fields.h"
#include "core/data/filter/row_date_time.h"
#include "core/graph/chart_time_texts.h"
#include "core/graph/data_processors/series_gap_filling.h"
#include "core/graph/data_processors/series_slotted_rows.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace cal = chart_calendar;
namespace gaps = series_gap_filling;
namespace {

constexpr int64_t kMicrosPerDay = 86'400'000'000;

// ---- diagnostics ----

std::mutex& observerMutex() {
  static std::mutex m;
  return m;
}
std::function<void(std::string_view)>& diagnosticObserver() {
  static std::function<void(std::string_view)> observer;
  return observer;
}

void reportDiagnostic(const std::string& line) {
  getLogger().debug(line);
  std::function<void(std::string_view)> observer;
  {
    std::lock_guard lock(observerMutex());
    observer = diagnosticObserver();
  }
  if (observer) observer(line);
}

std::string textOrNull(const std::optional<DateTime>& t) { return t ? t->toString() : std::string("null"); }

// ---- keys of one series ----

struct ChildKeys {
  std::string childKey;  // where the child's value goes in a series row
  std::string rawKey;    // where its values are in the query rows
  std::string cumulativeKey;
  CalculationType calculationType;
};

struct SeriesKeys {
  const KestrunVariable& variable;
  std::string valueKey;
  std::string metric;
  std::string cumulativeKey;
  CalculationType calculationType;
  bool composite;
  std::vector<ChildKeys> children;  // composite series only

  explicit SeriesKeys(const KestrunVariable& v)
      : variable(v),
        valueKey(kestrunVariableSeriesValueKey(v)),
        metric(v.metric),
        cumulativeKey(kestrunVariableCumulativeRawValueKey(v)),
        calculationType(v.calculationType),
        composite(v.isComposite()) {
    if (!composite) return;
    for (const auto& c : v.children)
      children.push_back({c.key.empty() ? kestrunVariableSeriesValueKey(c, true) : c.key,
                          kestrunVariableRawValueKey(c, true), kestrunVariableCumulativeRawValueKey(c, true),
                          c.calculationType});
  }
};

// A query row as the builders see it: the row and its date, read once.
struct InputRow {
  const Json* row;
  std::optional<DateTime> date;
  const std::string* isoDate = nullptr;  // the row's own text of the date, when it is the date's ISO text
};
using InputRows = std::vector<InputRow>;

bool axisReadsRowDates(XAxisType t) { return t != XAxisType::category && t != XAxisType::intraDay; }

// The row date; sample rows carry it as a "time" text, read through the fast reader.
InputRow readRow(const Json& row, ChartTimeTexts& times) {
  if (row.is_object())
    if (auto it = row.find("time"); it != row.end() && it->is_string())
      if (auto reading = times.read(it->get_ref<const std::string&>()))
        return {&row, reading->instant, reading->textIsIso ? &it->get_ref<const std::string&>() : nullptr};
  return {&row, getSuitableDateTimeFromDataPoint(row)};
}

InputRows inputRows(const std::vector<Json>& rawData, bool withDates) {
  InputRows rows;
  rows.reserve(rawData.size());
  ChartTimeTexts times;
  for (const auto& row : rawData) rows.push_back(withDates ? readRow(row, times) : InputRow{&row, std::nullopt});
  return rows;
}

// A date as row text: the row's own text where it already is the ISO text.
Json dateText(const InputRow& r) { return r.isoDate ? Json(*r.isoDate) : rowDateTime(*r.date); }

const Json& valueOf(const Json& row, const std::string& key) {
  static const Json kNull;
  if (!row.is_object()) return kNull;
  auto it = row.find(key);
  return it == row.end() ? kNull : *it;
}

// ---- aggregates ----

Number bucketValue(CalculationType calc, const std::string& rawKey, const std::string& cumulativeKey,
                   DataPointRefs rows) {
  switch (calc) {
    case CalculationType::average: return getAverageForVariable(rawKey, rows);
    case CalculationType::min: return getMinForVariable(rawKey, rows);
    case CalculationType::max: return getMaxForVariable(rawKey, rows);
    case CalculationType::sum: return getSumForVariable(rawKey, rows);
    case CalculationType::cumulative: {
      // The bucket shows its largest running total.
      Number best(0);
      for (const Json* row : rows)
        if (auto n = Number::fromJson(valueOf(*row, cumulativeKey)); n && *n > best) best = *n;
      return best;
    }
  }
  return Number(0);
}

Number numberListValue(CalculationType calc, const std::vector<Number>& values) {
  switch (calc) {
    case CalculationType::average: return getAverageForNumberList(values);
    case CalculationType::min: return getMinForNumberList(values);
    case CalculationType::max: return getMaxForNumberList(values);
    case CalculationType::sum:
    case CalculationType::cumulative: return getSumForNumberList(values);
  }
  return Number(0);
}

// ---- series rows ----

// An object with room for `size` keys: series rows are built by the thousand, and growing each one key by
// key costs more than everything else the row needs.
Json objectOfSize(size_t size) {
  Json row = Json::object();
  row.get_ref<Json::object_t&>().reserve(size);
  return row;
}

Json seriesRow(const char* xKey, Json x, const Json& value, const SeriesKeys& keys) {
  Json row = objectOfSize(4 + keys.children.size());
  row[xKey] = std::move(x);
  row[keys.valueKey] = value;
  row[keys.metric] = value;
  row["variable"] = keys.metric;
  return row;
}

// A bucket's row: its value and, for a composite series, each child's.
Json bucketRow(const char* xKey, Json x, DataPointRefs rows, const SeriesKeys& keys) {
  Json row = seriesRow(xKey, std::move(x),
                       bucketValue(keys.calculationType, keys.metric, keys.cumulativeKey, rows).toJson(), keys);
  for (const auto& c : keys.children)
    row[c.childKey] = bucketValue(c.calculationType, c.rawKey, c.cumulativeKey, rows).toJson();
  return row;
}

// Items grouped by key, the groups in order of first appearance (one pass, hashed).
template <class Key, class Item = const Json*>
struct Buckets {
  std::vector<std::pair<Key, std::vector<Item>>> list;
  std::unordered_map<Key, size_t> index;

  void add(const Key& key, Item item) {
    auto [it, inserted] = index.try_emplace(key, list.size());
    if (inserted) list.emplace_back(key, std::vector<Item>{});
    list[it->second].second.push_back(std::move(item));
  }
  void sortByKey() {
    std::sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
};

struct Bounds {
  std::optional<DateTime> start, end;
  bool any() const { return start || end; }
  bool containsInstant(const DateTime& t) const { return (!start || !t.isBefore(*start)) && (!end || !t.isAfter(*end)); }
  // Calendar days of the bounds.
  std::optional<int64_t> startDay() const { return start ? std::optional(cal::dayNumber(*start)) : std::nullopt; }
  std::optional<int64_t> endDay() const { return end ? std::optional(cal::dayNumber(*end)) : std::nullopt; }
};

// Rows keyed by a date-time under "time", sorted and restricted to the instant bounds.
std::vector<Json> timedRows(std::vector<std::pair<DateTime, Json>> rows, const Bounds& bounds) {
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Json> out;
  out.reserve(rows.size());
  for (auto& [t, row] : rows)
    if (!bounds.any() || bounds.containsInstant(t)) out.push_back(std::move(row));
  return out;
}

std::vector<Json> recordRows(const InputRows& rows, const SeriesKeys& keys) {
  std::vector<Json> out;
  out.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i) {
    Json row = objectOfSize(5);
    row["index"] = static_cast<int64_t>(i);
    row["time"] = rows[i].date ? dateText(rows[i]) : Json(nullptr);
    const Json& value = valueOf(*rows[i].row, keys.metric);
    row[keys.valueKey] = value;
    row[keys.metric] = value;
    row["variable"] = keys.metric;
    out.push_back(std::move(row));
  }
  return out;
}

std::vector<Json> categoryRows(const InputRows& rows, const SeriesKeys& keys, const std::optional<std::string>& xAxis) {
  const std::string field = xAxis.value_or("");
  Buckets<std::string> buckets;
  for (const auto& r : rows) buckets.add(findValueFromMap<std::string>(*r.row, field).value_or("none"), r.row);
  std::stable_sort(buckets.list.begin(), buckets.list.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Json> out;
  out.reserve(buckets.list.size());
  for (const auto& [category, bucket] : buckets.list) out.push_back(bucketRow("category", category, bucket, keys));
  return out;
}

std::vector<Json> minuteRows(const InputRows& rows, const SeriesKeys& keys, const Bounds& bounds) {
  // Ordered first by instant and position (rows usually arrive sorted), so each row is built once, in place.
  std::vector<std::pair<int64_t, size_t>> order;
  order.reserve(rows.size());
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].date && (!bounds.any() || bounds.containsInstant(*rows[i].date)))
      order.emplace_back(rows[i].date->microsecondsSinceEpoch(), i);
  if (!std::is_sorted(order.begin(), order.end())) std::sort(order.begin(), order.end());
  std::vector<Json> out;
  out.reserve(order.size());
  for (const auto& [_, i] : order)
    out.push_back(seriesRow("time", dateText(rows[i]), valueOf(*rows[i].row, keys.metric), keys));
  return out;
}

// Numbers bucketed by a whole hour: each bucket's aggregate at its time, in time order within the bounds.
template <class Key, class TimeOf>
std::vector<Json> hourlyRows(const Buckets<Key, Number>& buckets, const SeriesKeys& keys, const Bounds& bounds,
                             TimeOf timeOf) {
  std::vector<std::pair<DateTime, Json>> timed;
  timed.reserve(buckets.list.size());
  for (const auto& [key, values] : buckets.list) {
    const DateTime t = timeOf(key);
    timed.emplace_back(t, seriesRow("time", rowDateTime(t), numberListValue(keys.calculationType, values).toJson(), keys));
  }
  return timedRows(std::move(timed), bounds);
}

std::vector<Json> hourRows(const InputRows& rows, const SeriesKeys& keys, const Bounds& bounds) {
  Buckets<int64_t, Number> buckets;  // day number × 32 + hour
  for (const auto& r : rows) {
    if (!r.date) continue;
    auto n = Number::fromJson(valueOf(*r.row, keys.metric));
    if (!n) continue;
    const auto f = r.date->fields();
    buckets.add(cal::dayNumber(f.year, f.month, f.day) * 32 + f.hour, *n);
  }
  return hourlyRows(buckets, keys, bounds, [](int64_t key) { return cal::localDay(key >> 5, static_cast<int>(key & 31)); });
}

// One 24-hour profile over all days: samples of every row bucketed by their hour of day, dated on the day of
// the very first sample.
std::vector<Json> intraDayRows(const InputRows& rows, const SeriesKeys& keys, const Bounds& bounds) {
  std::optional<int64_t> firstDay;
  Buckets<int, Number> buckets;
  for (const auto& r : rows) {
    const Json& samples = valueOf(*r.row, keys.metric);
    if (!samples.is_object()) continue;
    for (const auto& [time, value] : samples.items()) {
      const auto n = Number::fromJson(value);
      if (n && n->toDouble() == 0) continue;
      const DateTime t = DateTime::parse(time);  // a map keyed by anything else fails the series
      if (!firstDay) firstDay = cal::dayNumber(t);
      if (n) buckets.add(t.hour(), *n);
    }
  }
  return hourlyRows(buckets, keys, bounds, [&](int hour) { return cal::localDay(*firstDay, hour); });
}

gaps::SlotKind slotKindOf(XAxisType t) {
  return t == XAxisType::week ? gaps::SlotKind::week : t == XAxisType::month ? gaps::SlotKind::month : gaps::SlotKind::day;
}

// Whether a slot overlaps the calendar days [startDay, endDay] (either may be open).
bool slotWithinDays(gaps::SlotKind kind, int64_t key, std::optional<int64_t> startDay, std::optional<int64_t> endDay) {
  int64_t first = key, last = key;
  if (kind == gaps::SlotKind::week) last = key + 6;
  if (kind == gaps::SlotKind::month) {
    first = cal::firstDayOfMonthNumber(key);
    last = cal::firstDayOfMonthNumber(key + 1) - 1;
  }
  return (!startDay || last >= *startDay) && (!endDay || first <= *endDay);
}

struct SlotRows {
  std::vector<gaps::SlottedRow> rows;
  int64_t lastKey = 0;
};

SlotRows slotRows(gaps::SlotKind kind, Buckets<int64_t>& buckets, const SeriesKeys& keys) {
  buckets.sortByKey();
  SlotRows out;
  out.rows.reserve(buckets.list.size());
  for (const auto& [key, bucket] : buckets.list) {
    const DateTime x = gaps::slotDate(kind, key);
    out.rows.push_back({bucketRow(gaps::xKeyOf(kind), rowDateTime(x), bucket, keys), x.microsecondsSinceEpoch(), key});
    out.lastKey = key;
  }
  return out;
}

std::vector<Json> plainRows(std::vector<gaps::SlottedRow>&& rows) {
  std::vector<Json> out;
  out.reserve(rows.size());
  for (auto& r : rows) out.push_back(std::move(r.row));
  return out;
}

std::vector<Json> calendarRows(const InputRows& rows, const SeriesKeys& keys, const SeriesRowOptions& options,
                               const Bounds& bounds) {
  const gaps::SlotKind kind = slotKindOf(options.xAxisType);
  Buckets<int64_t> buckets;
  for (const auto& r : rows)
    if (r.date) buckets.add(gaps::slotOfDay(kind, cal::dayNumber(*r.date)), r.row);
  if (bounds.any()) {
    const auto startDay = bounds.startDay(), endDay = bounds.endDay();
    std::erase_if(buckets.list, [&](const auto& b) { return !slotWithinDays(kind, b.first, startDay, endDay); });
  }
  SlotRows slotted = slotRows(kind, buckets, keys);
  if (slotted.rows.empty()) return {};

  if (keys.calculationType == CalculationType::cumulative && bounds.end) {
    // The total stays at its last value up to the end of the range.
    const Json last = slotted.rows.back().row;
    const Json& total = last.at(keys.valueKey);
    const int64_t endKey = gaps::slotOfDay(kind, cal::dayNumber(*bounds.end));
    for (int64_t key = gaps::nextSlot(kind, slotted.lastKey); key <= endKey; key = gaps::nextSlot(kind, key)) {
      Json row = seriesRow(gaps::xKeyOf(kind), rowDateTime(gaps::slotDate(kind, key)), total, keys);
      for (const auto& c : keys.children)
        if (auto it = last.find(c.childKey); it != last.end() && !it->is_null()) row[c.childKey] = *it;
      slotted.rows.push_back({std::move(row), std::nullopt, key});
    }
    return plainRows(std::move(slotted.rows));
  }
  if (options.fillMissingPoints && keys.calculationType != CalculationType::cumulative && !keys.composite &&
      bounds.start && bounds.end)
    return gaps::fillSlots(kind, std::move(slotted.rows), keys.variable,
                           gaps::slotOfDay(kind, cal::dayNumber(*bounds.start)),
                           gaps::slotOfDay(kind, cal::dayNumber(*bounds.end)));
  return plainRows(std::move(slotted.rows));
}

// Period-over-period: every row moves to its day, week or month in the anchor year (or, over a range of at
// most 366 days, by the range's offset from it), so the periods of several series overlay.
std::vector<Json> yearAlignedRows(const InputRows& rows, const SeriesKeys& keys, const SeriesRowOptions& options,
                                  const Bounds& bounds, int anchorYear) {
  const gaps::SlotKind kind = slotKindOf(options.xAxisType);
  std::optional<int> yearShift;
  if (bounds.start && !(bounds.end && bounds.end->difference(*bounds.start).count() / kMicrosPerDay > 366))
    yearShift = anchorYear - bounds.start->year();
  const auto startDay = bounds.startDay();
  const auto endDay = bounds.endDay();
  Buckets<int64_t> buckets;
  for (const auto& r : rows) {
    if (!r.date) continue;
    const auto f = r.date->fields();
    const int64_t day = cal::dayNumber(f.year, f.month, f.day);
    if ((startDay && day < *startDay) || (endDay && day > *endDay)) continue;
    int64_t key;
    if (kind == gaps::SlotKind::week) {
      const auto week = cal::isoWeekOfDay(day);
      key = cal::mondayOfIsoWeek(week.week, yearShift ? week.year + *yearShift : anchorYear);
    } else {
      const int target = yearShift ? f.year + *yearShift : anchorYear;
      if (kind == gaps::SlotKind::month) {
        key = cal::monthNumber(target, f.month);
      } else {
        const bool lostLeapDay = f.month == 2 && f.day == 29 && !cal::isLeapYear(target);
        key = cal::dayNumber(target, f.month, lostLeapDay ? 28 : f.day);
      }
    }
    buckets.add(key, r.row);
  }
  return plainRows(slotRows(kind, buckets, keys).rows);
}

std::vector<Json> buildSeriesRows(const InputRows& rows, const SeriesKeys& keys, const SeriesRowOptions& options,
                                  const Clock& clock) {
  const int anchorYear = options.anchorYear.value_or(clock.now().year());
  const Bounds bounds{options.rangeStart, options.rangeEnd};
  switch (options.xAxisType) {
    case XAxisType::record: return recordRows(rows, keys);
    case XAxisType::category: return categoryRows(rows, keys, options.xAxis);
    case XAxisType::minute: return minuteRows(rows, keys, bounds);
    case XAxisType::hour: return hourRows(rows, keys, bounds);
    case XAxisType::intraDay: return intraDayRows(rows, keys, bounds);
    case XAxisType::date:
    case XAxisType::week:
    case XAxisType::month:
      return options.normalizeYears ? yearAlignedRows(rows, keys, options, bounds, anchorYear)
                                    : calendarRows(rows, keys, options, bounds);
  }
  return {};
}

// Running totals for a cumulative series, written into the rows under "<raw key>.cumulative"; with
// period-over-period comparison they restart each calendar year. Returns the rows in date order.
InputRows addRunningTotals(std::vector<Json>& rawData, const SeriesKeys& keys, bool perYear) {
  std::vector<std::pair<Json*, InputRow>> rows;
  rows.reserve(rawData.size());
  ChartTimeTexts times;
  for (auto& row : rawData) rows.emplace_back(&row, readRow(row, times));
  // Undated rows go first; they take part in a single running total and in none of the yearly ones.
  std::stable_sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) {
    if (!a.second.date || !b.second.date) return !a.second.date && b.second.date;
    return *a.second.date < *b.second.date;
  });
  std::vector<std::pair<std::string, std::string>> totals;  // raw key, cumulative key
  if (keys.composite) {
    for (const auto& c : keys.children) totals.emplace_back(c.rawKey, c.cumulativeKey);
  } else {
    totals.emplace_back(keys.metric, keys.cumulativeKey);
  }
  for (const auto& [rawKey, cumulativeKey] : totals) {
    Number total(0);
    std::optional<int> year;
    for (const auto& [row, input] : rows) {
      const auto& date = input.date;
      if (perYear) {
        if (!date) continue;
        if (year != date->year()) total = Number(0);
        year = date->year();
      }
      const Json& value = valueOf(*row, rawKey);
      if (value.is_null() || value.is_string()) continue;
      auto n = Number::fromJson(value);
      if (!n) json_fields::throwTypeMismatch(rawKey, "a number", value);
      total = total + *n;
      (*row)[cumulativeKey] = total.toJson();
    }
  }
  InputRows sorted;
  sorted.reserve(rows.size());
  for (auto& [row, input] : rows) sorted.push_back(input);
  return sorted;
}

}  // namespace

void SeriesDataProcessor::setDiagnosticObserver(std::function<void(std::string_view)> observer) {
  std::lock_guard lock(observerMutex());
  diagnosticObserver() = std::move(observer);
}

chart_calendar::IsoWeek SeriesDataProcessor::getIsoWeekAndYear(const DateTime& dateTime) {
  return cal::isoWeekOfDay(cal::dayNumber(dateTime));
}

std::vector<Json> SeriesDataProcessor::processRawDataToSeriesData(const std::vector<Json>& rawData,
                                                                  const KestrunVariable& variable,
                                                                  const SeriesRowOptions& options, const Clock& clock) {
  return buildSeriesRows(inputRows(rawData, axisReadsRowDates(options.xAxisType)), SeriesKeys(variable), options,
                         clock);
}

KestrunVariableWithData SeriesDataProcessor::processVariableData(bool fillMissingPoints,
                                                                 const GraphConfiguration& graphConfig,
                                                                 std::vector<Json> rawData,
                                                                 const KestrunVariable& variable,
                                                                 const std::optional<DateTimeRange>& fallbackDateRange,
                                                                 const Clock& clock) {
  // The series' own range, else the chart's, else the caller's; a composite series without its own range
  // spans its children's.
  const auto rangeOf = [&](const std::optional<KestrunTimeRange>& r) {
    return r ? std::optional(r->toDateTimeRange(false, clock)) : std::nullopt;
  };
  const auto own = rangeOf(variable.timeRange);
  const auto chart = rangeOf(graphConfig.timeRange);
  std::optional<DateTime> rangeStart = own ? own->start : chart ? chart->start : fallbackDateRange ? std::optional(fallbackDateRange->start) : std::nullopt;
  std::optional<DateTime> rangeEnd = own ? own->end : chart ? chart->end : fallbackDateRange ? std::optional(fallbackDateRange->end) : std::nullopt;
  if (variable.isComposite() && !variable.timeRange) {
    for (const auto& child : variable.children) {
      const auto r = rangeOf(child.timeRange);
      if (!r) continue;
      if (!rangeStart || r->start.isBefore(*rangeStart)) rangeStart = r->start;
      if (!rangeEnd || r->end.isAfter(*rangeEnd)) rangeEnd = r->end;
    }
  }

  KestrunVariableWithData result;
  result.variable = variable;
  result.statistics = MetricStatistics::empty();
  if (rawData.empty()) {
    if (fillMissingPoints && rangeStart && rangeEnd)
      result.seriesData =
          series_gap_filling::fillEmptyDateRangeWithNullValues(variable, graphConfig.xAxisType, *rangeStart, *rangeEnd);
    return result;
  }

  const SeriesKeys keys(variable);
  const SeriesRowOptions options{fillMissingPoints,
                                 chart ? std::optional(chart->start.year()) : std::nullopt,
                                 graphConfig.periodOverPeriodComparison,
                                 rangeStart,
                                 rangeEnd,
                                 graphConfig.xAxis,
                                 graphConfig.xAxisType};
  std::optional<InputRows> rows;
  if (keys.calculationType == CalculationType::cumulative)
    rows = addRunningTotals(rawData, keys, graphConfig.periodOverPeriodComparison);
  try {
    if (!rows) rows = inputRows(rawData, axisReadsRowDates(options.xAxisType));
    result.seriesData = buildSeriesRows(*rows, keys, options, clock);
  } catch (const std::exception& e) {
    result.seriesData.clear();
    reportDiagnostic("SeriesDataProcessor: failed to process " + variable.metric + " for " +
                     std::string(toName(options.xAxisType)) + " axis: " + e.what());
  }

  if (options.xAxisType == XAxisType::week && result.seriesData.empty())
    reportDiagnostic("SeriesDataProcessor: weekly processing produced no series data for " + variable.metric +
                     ". rawData=" + std::to_string(rawData.size()) + ", rangeStart=" + textOrNull(rangeStart) +
                     ", rangeEnd=" + textOrNull(rangeEnd) + ", fillMissingPoints=" +
                     (fillMissingPoints ? "true" : "false") +
                     ", normalizeYears=" + (options.normalizeYears ? "true" : "false"));
  if (!result.seriesData.empty()) {
    result.statistics = MetricStatistics::fromData(result.seriesData, keys.valueKey);
    if (keys.composite) {
      result.childMetricStatistics.emplace();
      for (const auto& c : keys.children)
        result.childMetricStatistics->emplace(c.childKey, MetricStatistics::fromData(result.seriesData, c.childKey));
    }
  }
  result.data = std::move(rawData);
  return result;
}

}  // namespace kestrun
