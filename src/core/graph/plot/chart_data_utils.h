#pragma once
// Row values to plotted numbers, shared by the series builders, the chart, the tooltip and the statistics
// table: the x-value mapper of an axis type, x and y coercion, point lists, stacked shares, bar colours by
// limit lines, gap runs and the two-colour fill between two lines. Pure functions.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/graph/plot/models/chart_series_bundle.h"
#include "core/kernel/clock.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_variable.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

// An x value as a row gives it: nothing, a date-time, an integer, a real or a text.
using ChartXValue = std::variant<std::monostate, DateTime, int64_t, double, std::string>;
using GraphXValueMapper = std::function<ChartXValue(const Json& row, size_t index)>;

// The mapper of an axis type. Time axes read "time", "date", "month" or "week" (a date-time text; the
// clock's now when missing or unreadable); category "category", else "name", else the position; record
// "index" (an integer, a real truncated), else the position. `clock` must outlive the mapper. A time
// mapper remembers the times it read (the series of one chart share them): one mapper per chart build and
// thread, copies included.
GraphXValueMapper graphXValueMapper(XAxisType xAxisType, const Clock& clock = kestrun::clock());

// Date-times as epoch milliseconds (not on a category axis), numbers as they are, anything else 0.
double coerceChartX(const ChartXValue& value, std::optional<XAxisType> axisType = std::nullopt);
// The text form of an x value ("" for nothing): category labels.
std::string chartXValueText(const ChartXValue& value);

// The plotted x of every row, read once per chart build, and, when asked, the series' value of every row in
// the same pass. On a category axis a row's x is its position among the rows, where the bars and the
// category labels put it (its text would coerce to 0).
struct PlottedRows {
  std::vector<double> xs;
  bool ascending = true;  // xs never decrease (and hold no NaN): rows at an x are found by binary search
  std::string valueKey{};  // the key `ys` was read under; empty when none was
  std::vector<double> ys{};  // the finite value under valueKey, NaN where there is none
  static PlottedRows of(const std::vector<Json>& rows, const GraphXValueMapper& mapper, XAxisType xAxisType,
                        std::string_view valueKey = {});
};

// The cursor's x values: every row's plotted x of every series, distinct, ascending (ascending runs merged).
std::vector<double> collectChartXValues(const std::vector<PlottedRows>& series);

std::optional<double> extractChartNumericValue(const Json& value);  // a finite number, else absent
// The row's finite value under the series value key of the variable.
std::optional<double> extractChartYValue(const Json& row, const KestrunVariable& variable, bool preferKey = false);

// One point per row with a finite value under `valueKey`, in row order; other rows give none (no gap).
std::vector<PlotPoint> buildPlotPoints(const std::vector<Json>& rows, const GraphXValueMapper& mapper,
                                       std::string_view valueKey, std::optional<XAxisType> xAxisType = std::nullopt);
// The same with the rows' plotted x already read.
std::vector<PlotPoint> buildPlotPoints(const std::vector<Json>& rows, const PlottedRows& plotted,
                                       std::string_view valueKey);

// Per x value, each series' share of the x's total in percent (all 0 when the total is not positive); a
// missing value counts 0; of equal x values the later wins.
std::map<double, std::vector<double>> normalizeStackedValuesTo100(
    const std::vector<std::vector<std::optional<double>>>& values, const std::vector<double>& xs);

// The colour of the last limit line the row's value passes (limits by ascending value: more-than limits
// below it, less-than limits above it), else `defaultColor`.
Argb resolveChartPointColor(const Json& row, const KestrunVariable& variable, Argb defaultColor);

constexpr bool isDateLikeChartAxis(XAxisType t) {
  return t == XAxisType::date || t == XAxisType::week || t == XAxisType::month;
}

// Runs of real points between gaps; no empty runs.
std::vector<std::vector<PlotPoint>> splitPlotPointsByNulls(const std::vector<PlotPoint>& points);
// Both lines have points and the same number of runs.
bool canDrawBetweenBars(const std::vector<PlotPoint>& a, const std::vector<PlotPoint>& b);
std::vector<ChartBetweenFill> filterDrawableBetweenBars(const std::vector<ChartBetweenFill>& fills,
                                                        const std::vector<ChartLineSeries>& lines);
// The fill between two lines coloured by which is above (A's colour where A is higher, B's where lower, clear
// outside their common x extent), as a gradient over the x extent of both; absent when they do not overlap.
std::optional<HorizontalGradient> directionalBetweenBarsGradient(Argb colorA, Argb colorB,
                                                                 const std::vector<PlotPoint>& pointsA,
                                                                 const std::vector<PlotPoint>& pointsB);
// The line's y at x, interpolated between the first pair of neighbouring real points around x; NaN when none.
double yAt(const std::vector<PlotPoint>& points, double x);

}  // namespace kestrun
