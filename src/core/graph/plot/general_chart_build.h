#pragma once
// The general chart's build from its inputs, everything that does not depend on the size it is laid out in:
// the series processed, their bundles merged by kind with the overlays and limit lines, bars on date-like
// axes moved onto slots, the cursor's x values and the axes. The widget lays this out on every resize and
// runs it again only when its inputs change.
#include <optional>
#include <string>
#include <vector>

#include "core/graph/graph_configuration.h"
#include "core/graph/plot/chart_data_utils.h"
#include "core/graph/plot/models/chart_axis_config.h"
#include "core/graph/plot/models/chart_context.h"
#include "core/graph/plot/models/chart_series_bundle.h"
#include <nlohmann/json.hpp>

#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_variable.h"

namespace kestrun {

inline constexpr const char* kChartNoSeriesText = "try to select a metric to display";
inline constexpr const char* kChartNothingPlottedText = "try to modify the selected metrics";

// Step 2: every series through the series processor; a series without raw rows stays as it is, emptied.
std::vector<KestrunVariableWithData> processChartSeries(const GraphConfiguration& configuration,
                                                        const std::vector<KestrunVariableWithData>& series);

struct GeneralChartBuild {
  std::optional<std::string> emptyText{};  // set: the chart shows its empty state with this text
  std::vector<KestrunVariableWithData> processed{};
  std::vector<PlottedRows> plotted{};  // one per processed series, x read once
  GraphXValueMapper mapper{};
  ChartSeriesBundle lines{ChartBundleKind::line};  // series lines, then the overlays (no meta)
  ChartSeriesBundle bars{ChartBundleKind::bar};
  // Dashed lines at the limits of plain series, in their series' unit; drawn under the lines, never touched.
  ChartSeriesBundle limits{ChartBundleKind::line};
  bool barsReindexed = false;
  std::vector<double> reindexedXValues{};  // the real x of each slot
  std::vector<double> hoverXValues{};
  ChartAxisConfig axis{};
  std::optional<std::string> primaryMetric{}, secondaryMetric{};
};

struct GeneralChartInputs {
  const GraphConfiguration& configuration;
  const std::vector<KestrunVariableWithData>& series;  // as given (step 1 reads it)
  std::optional<DateTime> startDate{};
  std::optional<DateTime> endDate{};
  const ChartThemeColors& colors;
};

// Steps 1 and 3 to 10 of a build; `processed` (processChartSeries of the series) moves into the result.
GeneralChartBuild buildGeneralChart(const GeneralChartInputs& inputs, std::vector<KestrunVariableWithData> processed);

// The metric an axis is titled by: the first series on that side; a series with children (not a 100 % stack)
// gives its child of the lowest position.
std::optional<std::string> chartAxisMetric(const std::vector<KestrunVariableWithData>& series, bool right);

// The limit lines of one plain series over its points (x ascending): from the first to the last x.
std::vector<ChartLineSeries> chartLimitLines(const KestrunVariable& variable, const std::vector<PlotPoint>& points);

// What the chart's context menu is built from: the x under the cursor as the data know it and the row of
// every series there.
struct GraphContextMenuData {
  Json xValue;
  std::vector<Json> dataPoints;
};

// Rows within 0.001 of the target x (on an index-based chart the x at the rounded, clamped index); none
// without a cursor, a matching row or an x value. `plotted` gives each series' rows' x (category rows by
// position, as the chart plots them).
std::optional<GraphContextMenuData> buildContextMenuDataAtHighlightX(
    const std::optional<std::string>& xAxis, std::optional<double> highlightX, const std::vector<double>& xValues,
    bool isIndexBased, const std::vector<KestrunVariableWithData>& series, const std::vector<PlottedRows>& plotted,
    XAxisType xAxisType);

}  // namespace kestrun
