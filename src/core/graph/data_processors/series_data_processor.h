#pragma once
// Turns the flat rows a metric query returns for one plotted series into the rows a chart plots: one row per
// x value of the chart's axis type, the series value aggregated over the rows on that x, the children of a
// composite series beside it. Resolves the series' range, keeps running totals for cumulative series,
// aligns years for period-over-period comparison, carries a total forward to the range end, fills gaps on
// request and computes the statistics.
//
// A pure function of its arguments, the clock and the local time zone, so callers may run it on a worker.
// Its faults go to the app logger at debug level as lines beginning "SeriesDataProcessor: "; a failure
// while building the rows gives an empty series rather than failing the chart.
//
// Series rows, in key order: the axis' x key ("time", "date", "week", "month", "category"; "index" then
// "time" on the record axis), the value key ("training.distance.sum"), the metric with the same value,
// "variable" with the metric, then one entry per child of a composite series. Date-times are ISO texts.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/graph/chart_calendar.h"
#include "core/graph/graph_configuration.h"
#include "core/kernel/clock.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_variable.h"

namespace kestrun {

// The named arguments of processRawDataToSeriesData.
struct SeriesRowOptions {
  bool fillMissingPoints = false;
  std::optional<int> anchorYear{};  // absent: the current local year
  bool normalizeYears = false;      // period-over-period: every row moves into the anchor year
  std::optional<DateTime> rangeStart{};
  std::optional<DateTime> rangeEnd{};
  std::optional<std::string> xAxis{};  // the category field on the category axis
  XAxisType xAxisType = XAxisType::date;
};

class SeriesDataProcessor {
 public:
  // `rawData` are the series' query rows; the result's `data` are those rows in their order, with the
  // running totals a cumulative series adds under "<key>.cumulative". Throws TypeError when a cumulative
  // series meets a value that is neither null, text nor a number (and what reading a row date throws then).
  static KestrunVariableWithData processVariableData(bool fillMissingPoints, const GraphConfiguration& graphConfig,
                                                     std::vector<Json> rawData, const KestrunVariable& variable,
                                                     const std::optional<DateTimeRange>& fallbackDateRange = std::nullopt,
                                                     const Clock& clock = kestrun::clock());

  // The series rows alone. Throws what building them throws (a row date that is no date-time, an
  // intra-day map keyed by anything but date-times).
  static std::vector<Json> processRawDataToSeriesData(const std::vector<Json>& rawData, const KestrunVariable& variable,
                                                      const SeriesRowOptions& options,
                                                      const Clock& clock = kestrun::clock());

  // ISO 8601 week number and week-based year of the value's calendar date.
  static chart_calendar::IsoWeek getIsoWeekAndYear(const DateTime& dateTime);

  // Receives each diagnostic line as well as the logger (tests; the logger drops debug lines in releases).
  // Called on the processing thread.
  static void setDiagnosticObserver(std::function<void(std::string_view)> observer);
};

}  // namespace kestrun
