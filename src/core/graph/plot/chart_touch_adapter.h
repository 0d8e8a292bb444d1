#pragma once
// Binds a chart's plot to its hover controller: the touch configuration a canvas applies to a line or bar
// plot (which pointer events move or hide the cursor, how near a spot must be, how a highlighted spot looks,
// the plot's own tooltip box), and copies of line series with their highlighted spots.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/models/chart_series_bundle.h"
#include "core/ui_rules/brightness.h"

namespace kestrun {

enum class ChartTouchInteractionMode { pointerHover, mobileInspect };

enum class ChartPointerEventKind { move, exit, tapDown, tapUp, dragStart, dragUpdate, dragEnd };

struct ChartPointerEvent {
  ChartPointerEventKind kind = ChartPointerEventKind::move;
  std::optional<double> localX{};  // pointer position in the plot, when the event has one
  std::optional<double> localY{};
};

// What the canvas found under the pointer.
struct ChartTouchResponse {
  std::optional<double> firstSpotX{};     // line plot: x of the first touched spot
  std::optional<int64_t> touchedGroupX{};  // bar plot: x of the touched bar group
};

// How the highlighted spot of a line is drawn: no vertical line, a round dot in the series colour blended
// 22 % toward white, outlined in white at 80 % opacity.
struct ChartSpotIndicatorStyle {
  double lineWidth = 0;
  double dotRadius = 5;
  double dotStrokeWidth = 2;
  Argb dotStroke = withAlpha(0xFFFFFFFFu, 0.8);
  static Argb dotFill(Argb seriesColor);
};

struct ChartTouchConfig {
  bool enabled = true;
  bool handleBuiltInTouches = false;  // the plot never reacts by itself: the chart sets highlights
  double touchSpotThreshold = 10;     // pixels: along x only for lines, around the bar for bars
  bool distanceAlongXOnly = true;
  bool touchesBarBackground = false;
  bool styledTooltip = false;  // the built-in tooltip box uses tooltipLines, else the canvas default
  ChartSpotIndicatorStyle indicator{};
  std::function<void(const ChartPointerEvent&, const ChartTouchResponse&)> onEvent{};  // absent when disabled
};

// One line of the plot's own tooltip box, as styled spans.
struct ChartTooltipSpan {
  std::string text;
  std::optional<Argb> color{};  // absent: the box' text colour
  int weight = 400;
  double size = 12;
  bool operator==(const ChartTooltipSpan&) const = default;
};
struct ChartTouchedSpot {
  int seriesIndex = 0;
  double y = 0;
  Argb seriesColor = 0;
};

class ChartTouchAdapter {
 public:
  struct Callbacks {
    std::function<void(const ChartPointerEvent&, const ChartTouchResponse&)> onTouch{};
    std::function<void()> onTouchDown{};
    std::function<void()> onTouchUp{};
    std::function<std::optional<double>(double localX, double localY)> resolveFallbackX{};
  };

  // `controller` and `lines` must outlive the configuration. A styled tooltip box when `styledTooltip`.
  static ChartTouchConfig lineTouchData(ChartHoverController& controller, const std::vector<ChartLineSeries>& lines,
                                        ChartTouchInteractionMode mode, Callbacks callbacks, bool styledTooltip = false);
  static ChartTouchConfig barTouchData(ChartHoverController& controller, ChartTouchInteractionMode mode,
                                       Callbacks callbacks);

  // The lines of the built-in tooltip box: "● " in the series colour, the name and ": ", then the value;
  // the value alone for a series without a name. Text white on dark themes, black on light ones.
  static std::vector<std::vector<ChartTooltipSpan>> tooltipLines(const std::vector<ChartTouchedSpot>& spots,
                                                                 const std::vector<std::string>& seriesNames);
  static Argb tooltipTextColor(Brightness brightness);
  // 12.0 → "12", 12.25 → "12.25", 12.004 → "12".
  static std::string formatTooltipValue(double value);

  // Copies of the lines with their shown indicator set to the resolved spot (or none).
  static std::vector<ChartLineSeries> applyIndicators(const std::vector<ChartLineSeries>& lines,
                                                      const ChartHoverController& controller);
};

}  // namespace kestrun
