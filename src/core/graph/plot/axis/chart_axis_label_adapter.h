#pragma once
// Axis titles of the general chart: for each side whether labels show, the room reserved, the label
// interval and the function that writes (or drops) the label at a position. Also the y-label rules every
// chart uses: the interval of a y range, duration metrics, and the compact text of an axis value.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/graph/plot/models/chart_axis_config.h"
#include "core/graph/plot/models/chart_context.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

struct BottomAxisLayout {
  int itemCount = 0;     // discrete x positions (0 on continuous axes)
  int maxLabels = 2;     // 2..7
  double reservedSize = 34;
  bool slanted = false;  // drawn at −45°
  int stride = 1;        // every stride-th discrete position is labelled
  bool operator==(const BottomAxisLayout&) const = default;
};

// What the canvas tells a label function about the axis at the time it asks.
struct AxisTitlePosition {
  double min = 0;
  double max = 0;
  double axisLength = 0;  // pixels
  double interval = 0;    // the interval it applied
};

struct ChartAxisLabel {
  std::string text;
  double angle = 0;          // radians
  bool fitInside = false;    // shifted to stay within the axis' extent, else centred on its position
  double offsetDown = 0;     // extra pixels down (slanted bottom labels)
  bool operator==(const ChartAxisLabel&) const = default;
};

struct ChartAxisTitle {
  bool show = false;
  double reservedSize = 0;
  std::optional<double> interval{};  // none: the canvas' default spacing
  bool minIncluded = false;
  bool maxIncluded = false;
  // The label at a value, or none to leave the position empty.
  std::function<std::optional<ChartAxisLabel>(double value, const AxisTitlePosition& position)> label{};
};

struct ChartAxisTitles {
  ChartAxisTitle left, right, bottom, top;
};

class ChartAxisLabelAdapter {
 public:
  struct TitleInputs {
    std::optional<double> availableWidth{};  // none: unbounded
    const ChartAxisConfig& axis;
    ChartTextStyle labelStyle{};
    std::vector<double> reindexedXValues{};  // the real x behind re-indexed bar slots
    std::optional<std::string> primaryMetric{};
    std::optional<std::string> secondaryMetric{};
    bool showXLabels = true;
    bool showYLabels = true;
    const TextMeasurer& measurer;
    double textScale = 1;
    std::optional<std::string> dateFormat{};
    XAxisType xAxisType = XAxisType::date;
  };
  static ChartAxisTitles buildTitles(const TitleInputs& inputs);

  static BottomAxisLayout bottomAxisLayout(std::optional<double> availableWidth, const ChartAxisConfig& axis,
                                           const std::vector<double>& reindexedXValues, XAxisType xAxisType);
  static int bottomLabelMaxCount(std::optional<double> availableWidth, double labelWidth);
  static int bottomLabelStride(int itemCount, int maxLabels);
  static std::optional<double> bottomLabelInterval(double labelWidth, double availableWidth, double maxX, double minX,
                                                   double yAxisGutter = 44);
  static double approxBottomLabelWidth(const ChartAxisConfig& axis, XAxisType xAxisType, bool withinOneYear);
  // Both ends of the x range (or of the re-indexed values) are epoch times within one local calendar year.
  static bool rangeWithinOneYear(const ChartAxisConfig& axis, const std::vector<double>& reindexedXValues);

  // The width the y labels of an axis need, from its widest label text, 16..120.
  static double measuredYAxisSize(const std::optional<std::string>& metric, const ChartAxisConfig& axis,
                                  const ChartTextStyle& style, const TextMeasurer& measurer, double textScale = 1,
                                  bool secondary = false);
  static double reservedYAxisSize(std::optional<std::string_view> metric);
  // The distance between two y labels: a nice quarter of the range (a clock step for duration metrics).
  static std::optional<double> yAxisLabelInterval(std::optional<double> maxY, std::optional<double> minY,
                                                  std::optional<std::string_view> metric = std::nullopt);
  static bool isSecondsDuration(std::optional<std::string_view> metric);
  // "0", the metric's value text, or a compact number: 2.5, 9999, 12.0k, 2.5M.
  static std::string formatY(std::optional<std::string_view> metric, double value);
  static double niceTimeInterval(double rawSeconds);

  // Drop tests of axis labels; each false for a non-positive interval (or span where it is used).
  static bool crowdsNeighbourTick(double value, const AxisTitlePosition& position);
  static bool edgeLabelCrowdsPixels(double value, double labelWidth, const AxisTitlePosition& position);
  static bool offGridEdgeLabel(double value, const AxisTitlePosition& position);
  static bool thinnedForHeight(double value, const AxisTitlePosition& position);
  // Of n discrete positions labelled every stride-th, whether position i stays empty.
  static bool indexThinned(int index, int count, int stride);
};

}  // namespace kestrun
