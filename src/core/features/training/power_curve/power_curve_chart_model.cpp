#include "core/features/training/power_curve/power_curve_chart_model.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/common/date_format.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {

std::string formatPowerDurationLabel(int seconds) {
  if (seconds < 60) return std::to_string(seconds) + "s";
  if (seconds >= 3600) return std::to_string(seconds / 3600) + "h";
  return std::to_string(seconds / 60) + "m";
}

double powerCurveNiceStep(double range) {
  if (!(range > 0)) return 1;
  const double quarter = range / 4;
  const double m = std::pow(10.0, std::floor(std::log10(quarter)));
  const double r = quarter / m;
  if (r < 1.5) return m;
  if (r < 3) return m * 2;
  if (r < 7) return m * 5;
  return m * 10;
}

double plottedPowerValue(double watts, bool wattsPerKg, double weightKg) {
  return wattsPerKg && weightKg > 0 ? watts / weightKg : watts;
}

std::string powerCurveUnit(bool wattsPerKg) { return wattsPerKg ? "W/kg" : "W"; }

double powerCurveMinX() { return std::log10(static_cast<double>(analytics::kPowerCurveDurations.front())); }
double powerCurveMaxX() { return std::log10(static_cast<double>(analytics::kPowerCurveDurations.back())); }

std::vector<double> powerCurveAllowedX() {
  std::vector<double> xs;
  for (int d : analytics::kPowerCurveDurations) xs.push_back(std::log10(static_cast<double>(d)));
  return xs;
}

std::optional<PreparedPowerCurvePlot> preparePowerCurvePlot(std::vector<PowerCurveSeriesData> series, bool wattsPerKg,
                                                            double weightKg) {
  PreparedPowerCurvePlot plot;
  plot.wattsPerKg = wattsPerKg;
  plot.weightKg = weightKg;
  double minY = std::numeric_limits<double>::infinity(), maxY = -std::numeric_limits<double>::infinity();
  for (auto& s : series) {
    if (s.points.empty()) continue;
    std::stable_sort(s.points.begin(), s.points.end(),
                     [](const auto& a, const auto& b) { return a.durationSeconds < b.durationSeconds; });
    for (const auto& p : s.points) {
      const double y = plottedPowerValue(p.avgPowerW, wattsPerKg, weightKg);
      minY = std::min(minY, y);
      maxY = std::max(maxY, y);
    }
    plot.series.push_back(std::move(s));
  }
  if (plot.series.empty()) return std::nullopt;
  const double pad = (maxY - minY) * 0.08 + 5;
  plot.minY = minY - pad;
  plot.maxY = maxY + pad;
  plot.step = powerCurveNiceStep((maxY - minY) + 2 * pad);
  return plot;
}

std::vector<PowerCurveDurationLabel> powerCurveDurationLabels(double width) {
  std::vector<PowerCurveDurationLabel> labels;
  const double plotWidth = width - kPowerCurveLeftAxis;
  const double span = powerCurveMaxX() - powerCurveMinX();
  if (plotWidth <= 0 || span <= 0) return labels;
  constexpr int candidates[] = {5, 60, 300, 3600, 30, 1200, 15};
  std::vector<double> placed;
  for (int d : candidates) {
    const double position = kPowerCurveLeftAxis + (std::log10(static_cast<double>(d)) - powerCurveMinX()) / span * plotWidth;
    if (std::any_of(placed.begin(), placed.end(), [&](double p) { return std::abs(p - position) < 38; })) continue;
    placed.push_back(position);
    const double half = kPowerCurveDurationLabelWidth / 2;
    PowerCurveDurationLabel label;
    label.seconds = d;
    label.left = std::clamp(position - half, 0.0, std::max(0.0, width - kPowerCurveDurationLabelWidth));
    label.align = position - half < 0 ? DurationLabelAlign::left
                  : position + half > width ? DurationLabelAlign::right
                                            : DurationLabelAlign::center;
    label.text = formatPowerDurationLabel(d);
    labels.push_back(std::move(label));
  }
  return labels;
}

double powerCurveXAtPointer(double pointerX, double width) {
  const double plotWidth = std::max(1.0, width - kPowerCurveLeftAxis);
  const double p = std::clamp(pointerX - kPowerCurveLeftAxis, 0.0, plotWidth);
  return powerCurveMinX() + p / plotWidth * (powerCurveMaxX() - powerCurveMinX());
}

int nearestPowerCurveDuration(double x) {
  const double seconds = std::pow(10.0, x);
  int best = analytics::kPowerCurveDurations.front();
  for (int d : analytics::kPowerCurveDurations)
    if (std::abs(d - seconds) < std::abs(best - seconds)) best = d;
  return best;
}

ChartTooltipData powerCurveTooltip(const PreparedPowerCurvePlot& plot, std::optional<double> hoveredX,
                                   const std::string& localeName) {
  ChartTooltipData data;
  data.cardStyle = ChartTooltipCardStyle::plainText;
  if (!hoveredX) return data;
  data.title = formatPowerDurationLabel(nearestPowerCurveDuration(*hoveredX));
  const DateFormat dates(yearMonthDayPattern(localeName), localeName);
  const std::string unit = powerCurveUnit(plot.wattsPerKg);
  for (const auto& s : plot.series) {
    const analytics::PowerCurvePoint* nearest = nullptr;
    double nearestDistance = std::numeric_limits<double>::infinity();
    for (const auto& p : s.points) {  // sorted ascending, so a tie keeps the shorter duration
      const double distance = std::abs(std::log10(static_cast<double>(std::max(1, p.durationSeconds))) - *hoveredX);
      if (distance < nearestDistance) {
        nearestDistance = distance;
        nearest = &p;
      }
    }
    if (!nearest) continue;
    const double value = plottedPowerValue(nearest->avgPowerW, plot.wattsPerKg, plot.weightKg);
    ChartTooltipEntry entry;
    entry.label = s.label;
    entry.value = fixedDecimals(value, plot.wattsPerKg ? 2 : 0) + " " + unit + " · " +
                  dates.format(nearest->sessionStartAt.toLocal());
    entry.color = s.color;
    entry.icon = kChartGlyphLine;
    data.entries.push_back(std::move(entry));
  }
  return data;
}

std::string yearMonthDayPattern(const std::string& localeName) { return localeName == "fi" ? "d.M.y" : "MMM d, y"; }
std::string monthDayPattern(const std::string& localeName) { return localeName == "fi" ? "d.M." : "MMM d"; }

}  // namespace kestrun
