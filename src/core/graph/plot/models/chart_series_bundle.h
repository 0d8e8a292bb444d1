#pragma once
// The drawable primitives of one or more series of one kind, as plain values: line series (points, colour,
// width, curvature, dots, area below, dashes), fills between two lines, and bar groups of rods with stack
// items. The series builders make them, the chart merges them per kind, the axis scale and the canvas read
// them. Colours are 0xAARRGGBB.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/enum_names.h"
#include "core/ui_rules/brightness.h"

namespace kestrun {

inline constexpr Argb kChartStandardBlue = 0xFF2196F3u;
inline constexpr Argb kChartTransparent = 0x00000000u;

// x and y of a plotted point; a gap has both coordinates not-a-number.
struct PlotPoint {
  double x = 0;
  double y = 0;
  static PlotPoint gap() { return {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::quiet_NaN()}; }
  bool isGap() const { return std::isnan(x) && std::isnan(y); }
  bool operator==(const PlotPoint& o) const {
    return (x == o.x || (std::isnan(x) && std::isnan(o.x))) && (y == o.y || (std::isnan(y) && std::isnan(o.y)));
  }
};

struct DashPattern {
  double on = 0;
  double off = 0;
  bool operator==(const DashPattern&) const = default;
};

// A filled circle without outline.
struct ChartDot {
  double radius = 0;
  Argb color = kChartTransparent;
  bool operator==(const ChartDot&) const = default;
};

struct ChartRect {
  double left = 0, top = 0, width = 0, height = 0;
  double right() const { return left + width; }
  bool operator==(const ChartRect&) const = default;
};

// A point's value label: the formatted value in a small box above the point (below it at the top edge of
// the plot), with the point's dot; an extreme is ringed, its dot and text larger. The canvas paints it.
struct PlotValueLabelDot {
  std::string text;
  Argb dotColor = kChartTransparent;
  Argb textColor = kChartTransparent;        // the theme's on-surface colour
  Argb backgroundColor = kChartTransparent;  // the theme's surface colour at 90 %
  bool highlighted = false;
  bool showDot = false;
  bool emphasized = false;

  static constexpr double kRingRadius = 3.25;
  static constexpr double kRingWidth = 1.5;
  static constexpr const char* kFontFamily = "JetBrainsMono";
  double fontSize() const { return emphasized ? 11 : 10; }
  int fontWeight() const { return emphasized ? 700 : 600; }
  double dotRadius() const { return highlighted ? 2 : 1.25; }
  bool drawsDot() const { return showDot || highlighted; }

  struct Size {
    double width = 0, height = 0;
    bool operator==(const Size&) const = default;
  };
  // The room the painter asks for, given its laid-out text.
  Size size(double textWidth, double textHeight) const;
  // The text box for a point at (cx, cy), kept inside `clip` sideways and flipped below the point when it
  // would leave `clip` at the top (an absent or unbounded clip keeps it above and centred).
  ChartRect box(double cx, double cy, double textWidth, double textHeight,
                const std::optional<ChartRect>& clip) const;

  bool operator==(const PlotValueLabelDot&) const = default;
};

// The dots of a line series: a plain dot for every point, or a value label at the labelled ones.
struct ChartLineDots {
  bool show = false;
  ChartDot plain{};
  std::vector<std::pair<size_t, PlotValueLabelDot>> labels{};  // ascending point index

  const PlotValueLabelDot* labelAt(size_t index) const;
  bool operator==(const ChartLineDots&) const = default;
};

struct ChartLineSeries {
  std::vector<PlotPoint> points{};
  Argb color = kChartStandardBlue;
  double width = 2;
  bool curved = false;
  double curveSmoothness = 0.35;
  bool preventCurveOverShooting = false;
  ChartLineDots dots{};
  std::optional<Argb> areaBelowColor{};
  std::optional<DashPattern> dash{};
  std::vector<size_t> shownIndicators{};  // the highlighted spot, set on copies at the cursor
  // Set by the builders: the points ascend in x without gaps, so the cursor finds spots by binary search.
  bool xAscending = false;
  // The y axis of a line without series meta (an overlay of a series on the right axis).
  bool overlayOnSecondaryAxis = false;

  // Sets xAscending from the points.
  void markXOrder();
  bool operator==(const ChartLineSeries&) const = default;
};

// A left-to-right gradient; stops are fractions of the x extent.
struct HorizontalGradient {
  std::vector<Argb> colors{};
  std::vector<double> stops{};
  bool operator==(const HorizontalGradient&) const = default;
};

// The area between two line series of one chart, by their indices.
struct ChartBetweenFill {
  int from = 0;
  int to = 0;
  std::optional<Argb> color{};
  std::optional<HorizontalGradient> gradient{};
  bool operator==(const ChartBetweenFill&) const = default;
};

struct BarStackItem {
  double fromY = 0;
  double toY = 0;
  Argb color = kChartTransparent;
  bool operator==(const BarStackItem&) const = default;
};

struct BarRod {
  double fromY = 0;
  double toY = 0;
  Argb color = kChartTransparent;
  double width = 12;
  std::vector<BarStackItem> stackItems{};
  bool operator==(const BarRod&) const = default;
};

struct BarGroup {
  int64_t x = 0;
  std::vector<BarRod> rods{};
  double barsSpace = 2;
  std::vector<int> showingTooltipIndicators{};
  bool operator==(const BarGroup&) const = default;
};

enum class ChartBundleKind { line, bar };
KESTRUN_ENUM_NAMES(ChartBundleKind, "line", "bar");

// One drawn series: its name for the touch handling, its axis, the key of the series it comes from.
struct ChartSeriesMeta {
  std::string name;
  bool secondaryAxis = false;
  std::string key;
  bool operator==(const ChartSeriesMeta&) const = default;
};

struct ChartSeriesBundle {
  ChartBundleKind kind = ChartBundleKind::line;
  std::vector<ChartLineSeries> lines{};
  std::vector<ChartBetweenFill> betweenBars{};
  std::vector<BarGroup> barGroups{};
  std::vector<ChartSeriesMeta> meta{};  // line kind: entry i describes line i

  static ChartSeriesBundle empty() { return {}; }
  bool isEmpty() const { return kind == ChartBundleKind::bar ? barGroups.empty() : lines.empty(); }
  // Another bundle appended, in this bundle's kind: lines and fills (indices shifted) after this one's;
  // bars of equal x side by side in one group, groups by ascending x.
  ChartSeriesBundle merge(const ChartSeriesBundle& other) const&;
  ChartSeriesBundle merge(ChartSeriesBundle other) &&;  // reuses both bundles' lists
  bool operator==(const ChartSeriesBundle&) const = default;
};

}  // namespace kestrun
