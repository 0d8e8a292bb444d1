#pragma once
// Builders of a series' drawable primitives by its graph type: lines (straight or smooth), areas, points,
// bars, a range band between two children and stacked bars or areas of the children, each returning a
// bundle that the chart merges with the others of its kind.
#include <string>
#include <vector>

#include "core/graph/plot/chart_data_utils.h"
#include "core/graph/plot/models/chart_context.h"
#include "core/graph/plot/models/chart_series_bundle.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_variable.h"

namespace kestrun {

// The colour a series is drawn in: its own colour adapted to the brightness when it overrides the theme;
// else the theme's colour for its metric; else its own colour adapted. Standard blue if any of it fails.
Argb resolveSeriesColor(const KestrunVariable& variable, const ChartThemeColors& colors);
// "training.distance.sum": where the series processor put the series' values.
std::string seriesYValueKey(const KestrunVariable& variable);
// The name, or the value key when the name is empty.
std::string seriesDisplayName(const KestrunVariable& variable);
// A composite series' children by ascending position (stable), as they are drawn.
std::vector<const KestrunVariable*> childrenByPosition(const KestrunVariable& variable);

// What a builder reads: the series, its plotted rows with their x read once, and the chart's axis type.
struct ChartSeriesInput {
  const KestrunVariable& variable;
  const std::vector<Json>& rows;
  const PlottedRows& plotted;
  XAxisType xAxisType;
  const ChartThemeColors& colors;
};

class ChartSeriesFactory {
 public:
  // One bundle: stacked types from the stacked builder, every other type from createBundle.
  static std::vector<ChartSeriesBundle> createBundles(const ChartSeriesInput& input, bool showDots);
  // Throws ArgumentError for the stacked types.
  static ChartSeriesBundle createBundle(const ChartSeriesInput& input, bool showDots);

  // The six builders.
  static ChartSeriesBundle buildLine(const ChartSeriesInput& input, bool smooth, bool showDots);
  static ChartSeriesBundle buildArea(const ChartSeriesInput& input, bool showDots);
  static ChartSeriesBundle buildScatter(const ChartSeriesInput& input);
  static ChartSeriesBundle buildBars(const ChartSeriesInput& input);
  static ChartSeriesBundle buildRange(const ChartSeriesInput& input);
  static ChartSeriesBundle buildStacked(const ChartSeriesInput& input);
};

}  // namespace kestrun
