#pragma once
// What the chart canvas draws: layers of line or bar series sharing one plot area, each with its axis
// titles, ranges, grid and touch configuration, plus extra lines and range bands across the plot. Plain
// values (the line lists shared, so a spec copies cheaply); the chart logic builds them, the canvas paints.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/graph/plot/axis/chart_axis_label_adapter.h"
#include "core/graph/plot/chart_touch_adapter.h"
#include "core/graph/plot/models/chart_series_bundle.h"

namespace kestrun {

class ChartHoverController;

struct ChartGridStyle {
  bool horizontal = true;
  bool vertical = false;
  double lineWidth = 0.8;
  Argb color = 0x33888888u;
  std::optional<DashPattern> dash{};
  std::optional<double> horizontalInterval{};  // none: the left axis' places
  std::optional<double> verticalInterval{};    // none: the bottom axis' places

  // Horizontal lines only, 0.8 wide, solid, in the colour at 20 % opacity.
  static ChartGridStyle subtle(Argb dividerColor) {
    ChartGridStyle g;
    g.color = withAlpha(dividerColor, 0.2);
    return g;
  }
  static ChartGridStyle none() {
    ChartGridStyle g;
    g.horizontal = false;
    return g;
  }
};

enum class PlotLineOrientation { horizontal, vertical };

// A reference line across the plot at a y (horizontal) or an x (vertical) of the first layer's ranges.
struct PlotExtraLine {
  PlotLineOrientation orientation = PlotLineOrientation::horizontal;
  double value = 0;
  Argb color = 0xFF888888u;
  double width = 1;
  std::optional<DashPattern> dash{};
  bool aboveSeries = true;
  std::string label{};  // drawn at the line's end when not empty
  std::string labelFontFamily{};  // empty: the app font
};

// A band between two values of one axis (zones, thresholds), under the series.
struct PlotRangeBand {
  PlotLineOrientation orientation = PlotLineOrientation::horizontal;
  double from = 0;
  double to = 0;
  Argb color = 0x22888888u;
};

struct PlotLayer {
  ChartBundleKind kind = ChartBundleKind::line;
  // Line layers: the lines (shared, see above) and fills between them. x from minX to maxX.
  std::shared_ptr<const std::vector<ChartLineSeries>> lines = std::make_shared<const std::vector<ChartLineSeries>>();
  std::vector<ChartBetweenFill> fills{};
  // Bar layers: groups evenly spaced in order, group i centred on slot i of −0.5 … n − 0.5.
  std::vector<BarGroup> groups{};
  bool scaleBarsToSlots = false;  // rods narrowed to 85 % of a slot and rounded when laid out
  double minX = 0, maxX = 1, minY = 0, maxY = 1;
  ChartAxisTitles titles{};
  ChartGridStyle grid = ChartGridStyle::none();
  ChartTouchConfig touch = disabledTouch();
  // The cursor the canvas highlights: spots of the lines, the emphasised bar group. Not owned.
  ChartHoverController* hover = nullptr;

  const std::vector<ChartLineSeries>& lineList() const { return *lines; }
  void setLines(std::vector<ChartLineSeries> l) { lines = std::make_shared<const std::vector<ChartLineSeries>>(std::move(l)); }
  static ChartTouchConfig disabledTouch() {
    ChartTouchConfig c;
    c.enabled = false;
    return c;
  }
};

struct PlotSpec {
  std::vector<PlotLayer> layers{};  // bottom to top; the top layer with touch on takes the pointer
  std::vector<PlotExtraLine> extraLines{};
  std::vector<PlotRangeBand> bands{};
  bool animate = false;  // 150 ms linear from the previous spec of the same shape
  bool clip = true;      // series stay inside the plot area
};

}  // namespace kestrun

namespace kestrun {

// Same layers, kinds, line point counts and bar rods: one can be animated into the other.
bool samePlotShape(const PlotSpec& a, const PlotSpec& b);
// `to` with its points, rods and ranges moved the fraction t of the way from `from` (same shape).
PlotSpec lerpPlotSpec(const PlotSpec& from, const PlotSpec& to, double t);

}  // namespace kestrun
