#pragma once
// The line-and-bar plot of the general chart: bars under lines on one set of axes with labels drawn once,
// right-axis lines rescaled into the left range, difference shading between two compared series, bars
// narrowed to their slots and rounded, the bar group under the cursor emphasised, and the x a pointer that
// hits nothing stands for.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/chart_touch_adapter.h"
#include "core/graph/plot/models/chart_axis_config.h"
#include "core/graph/plot/models/chart_series_bundle.h"
#include "core/graph/plot/models/plot_spec.h"

namespace kestrun {

// Titles that keep each shown side's reserved size and interval but draw no label.
ChartAxisTitles reserveOnlyTitles(const ChartAxisTitles& titles);

// Lines against the right axis (and the overlays of such a series) mapped into the primary y range.
std::vector<ChartLineSeries> normalizeSecondaryLines(const ChartSeriesBundle& lines, const ChartAxisConfig& axis);

// Rods narrowed to at most 85 % of a slot (never widened, never below 0.5) and rounded by `barRadius`.
ChartSeriesBundle scaleBarWidths(ChartSeriesBundle bars, double plotWidth);
std::vector<BarGroup> scaleBarGroupWidths(std::vector<BarGroup> groups, double plotWidth);
// A quarter of the width, at most 3, on the two corners away from the rod's base.
BarCornerRadii barRadius(const BarRod& rod, double width);

// The group at the cursor x rounded (with a rod that is not transparent) emphasised.
std::vector<BarGroup> applyBarHoverEmphasis(std::vector<BarGroup> groups, std::optional<double> highlightX);
std::optional<size_t> emphasizedBarGroupIndex(const std::vector<BarGroup>& groups, std::optional<double> highlightX);
// 22 % toward white, stack items too, with a white border at 80 % opacity, 1 wide.
BarRod emphasizeBarRod(BarRod rod);

// The cursor x for a pointer at plot-local x that hit no spot or rod; none when the width is unbounded.
std::optional<double> resolveHoverFallbackX(double localX, std::optional<double> availableWidth, double leftInset,
                                            double rightInset, double minX, double maxX,
                                            const ChartHoverController& controller);

// The fill between the two compared line series, coloured by which is above; none when not drawable.
std::optional<ChartBetweenFill> differenceShadingFill(const std::vector<ChartLineSeries>& lines,
                                                      const std::vector<ChartSeriesMeta>& meta,
                                                      const std::vector<std::string>& differenceSeriesKeys);

struct MixedPlotInputs {
  const ChartAxisConfig& axis;
  const ChartSeriesBundle& bars;   // scaled with scaleBarWidths (or marked for the canvas to scale)
  const ChartSeriesBundle& lines;
  const ChartAxisTitles& titles;
  ChartHoverController& hover;
  ChartTouchInteractionMode mode = ChartTouchInteractionMode::pointerHover;
  Argb dividerColor = 0xFF888888u;
  bool fillBetweenPeriodOverPeriod = false;
  std::vector<std::string> differenceSeriesKeys{};
  bool animate = false;
  std::function<void()> onTouchDown{};
  std::function<void()> onTouchUp{};
  std::function<void(double x, double y)> notifyHover{};
  std::function<std::optional<double>(double localX, double localY)> pointerFallback{};
};

// The plot layers: the bar plot first when there are bars (its pointer fallback only without lines), the
// line plot on top with reserve-only titles when bars are present.
PlotSpec buildMixedPlot(const MixedPlotInputs& in);

}  // namespace kestrun
