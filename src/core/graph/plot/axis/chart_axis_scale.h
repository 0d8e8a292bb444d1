#pragma once
// The axes of a chart build from its bundles: the x range (the data, widened to the queried range on
// calendar axes) with its ticks, the primary y range with nice steps, and a secondary range aligned so that
// both axes share their grid lines.
#include <optional>
#include <utility>
#include <vector>

#include "core/graph/plot/chart_data_utils.h"
#include "core/graph/plot/models/chart_axis_config.h"
#include "core/graph/plot/models/chart_series_bundle.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

class ChartAxisScale {
 public:
  // `categoryRows`: the first series' plotted rows on a category axis (labels by row index). A line without
  // series meta (an overlay) counts toward the axis its `overlayOnSecondaryAxis` names.
  static ChartAxisConfig compute(const std::vector<const ChartSeriesBundle*>& bundles,
                                 const std::vector<Json>* categoryRows, const GraphXValueMapper& xValueMapper,
                                 bool periodOverPeriodComparison, const std::optional<DateTime>& rangeEnd,
                                 const std::optional<DateTime>& rangeStart, bool startYAxisFromZero,
                                 XAxisType xAxisType);
  static ChartAxisConfig compute(const std::vector<ChartSeriesBundle>& bundles,
                                 const std::vector<Json>* categoryRows, const GraphXValueMapper& xValueMapper,
                                 bool periodOverPeriodComparison, const std::optional<DateTime>& rangeEnd,
                                 const std::optional<DateTime>& rangeStart, bool startYAxisFromZero,
                                 XAxisType xAxisType);

  // 1, 2, 2.5, 5 or 10 times a power of ten, at least `raw`; 1 for raw ≤ 0.
  static double niceStep(double raw);
  // A nice range around [min, max] of four to six steps (see the .cpp for the rules).
  static std::pair<double, double> finalizeYRange(double min, double max, bool startFromZero);
  static std::vector<double> computeXTicks(double minX, double maxX, XAxisType xAxisType);
};

// 1, 2, 5 or 10 times a power of ten, at least `raw`; 1 for raw ≤ 0 (no 2.5, unlike niceStep).
double niceInterval(double raw);
// A secondary range whose grid lines fall on the primary ones (primary max and min first); absent when none
// is found within six widenings.
std::optional<std::pair<double, double>> alignSecondaryRange(double primaryMax, double primaryMin, double secondaryMax,
                                                             double secondaryMin);

}  // namespace kestrun
