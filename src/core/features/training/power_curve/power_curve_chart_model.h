#pragma once
// The chart logic of the power-curve chart: a log-duration x axis from 5 s to 1 h, the y range and grid
// step of the plotted unit (W or W/kg), the duration labels that fit a width, the x under a pointer and
// the tooltip at the hovered duration. The canvas only paints what this decides.
#include <optional>
#include <string>
#include <vector>

#include "core/features/training/analytics/power_curve.h"
#include "core/graph/plot/models/chart_tooltip_data.h"
#include "core/ui_rules/brightness.h"

namespace kestrun {

struct PowerCurveSeriesData {
  std::string label;
  Argb color = 0;
  std::vector<analytics::PowerCurvePoint> points;  // any order
};

inline constexpr double kPowerCurveLeftAxis = 36;

// "5s", "20m", "1h": under a minute seconds, under an hour whole minutes, else whole hours.
std::string formatPowerDurationLabel(int seconds);
// The grid and label step for a y extent: 1, 2, 5 or 10 times a power of ten near a quarter of it.
double powerCurveNiceStep(double range);
// W, or W/kg when asked and the weight is above 0.
double plottedPowerValue(double watts, bool wattsPerKg, double weightKg);
// "W/kg" when asked (whatever the weight), else "W".
std::string powerCurveUnit(bool wattsPerKg);

double powerCurveMinX();  // log10(5)
double powerCurveMaxX();  // log10(3600)
// log10 of every stored duration, ascending: where hovering snaps.
std::vector<double> powerCurveAllowedX();

struct PreparedPowerCurvePlot {
  std::vector<PowerCurveSeriesData> series;  // only series with points, each sorted by duration
  double minY = 0, maxY = 1;
  double step = 1;
  bool wattsPerKg = false;
  double weightKg = 0;
};
// None when no series has a point.
std::optional<PreparedPowerCurvePlot> preparePowerCurvePlot(std::vector<PowerCurveSeriesData> series, bool wattsPerKg,
                                                            double weightKg);

enum class DurationLabelAlign { left, center, right };
struct PowerCurveDurationLabel {
  int seconds = 0;
  double left = 0;  // the 34-wide box' left edge in the row
  DurationLabelAlign align = DurationLabelAlign::center;
  std::string text;
  bool operator==(const PowerCurveDurationLabel&) const = default;
};
inline constexpr double kPowerCurveDurationLabelWidth = 34;
// The labels of a row `width` wide, candidates placed by priority and skipped when closer than 38 px.
std::vector<PowerCurveDurationLabel> powerCurveDurationLabels(double width);

// The x under a pointer that is over no spot, before snapping: the plot starts 36 px from the left.
double powerCurveXAtPointer(double pointerX, double width);

// The stored duration nearest in seconds to 10^x (ties to the shorter one).
int nearestPowerCurveDuration(double x);
// The tooltip at the hovered x: the nearest duration's label and, per series, its nearest point with its
// plotted value, unit and session date ("yMMMd" in `localeName`). Empty without a hovered x.
ChartTooltipData powerCurveTooltip(const PreparedPowerCurvePlot& plot, std::optional<double> hoveredX,
                                   const std::string& localeName = "en");

// Date patterns standing for the locale's abbreviated skeletons.
std::string yearMonthDayPattern(const std::string& localeName);  // "MMM d, y" / "d.M.y"
std::string monthDayPattern(const std::string& localeName);      // "MMM d" / "d.M."

}  // namespace kestrun
