#include "core/features/training/components/graph/multi_value_graph/multi_value_graph_plot_bands.h"

#include <algorithm>
#include <cmath>

#include "core/features/training/model/training_session.h"

namespace kestrun {

Argb colorWithOpacity(Argb color, double opacity) {
  const auto alpha = static_cast<Argb>(std::lround(std::clamp(opacity, 0.0, 1.0) * 255));
  return (color & 0x00FFFFFFu) | (alpha << 24);
}

double chartX(const DateTime& time) { return static_cast<double>(time.microsecondsSinceEpoch()) / 1000.0; }

std::optional<ChartRangeAnnotations> MultiValueGraphPlotBands::plotRangeAnnotations(
    Argb primary, const std::vector<Argb>& lapColors, const std::optional<DateTime>& selectionStart,
    const std::optional<DateTime>& selectionEnd, const TrainingSession& session,
    const std::optional<DateTime>& trimStart, const std::optional<DateTime>& trimEnd) {
  ChartRangeAnnotations out;
  auto vertical = [&](double from, double to, Argb color) {
    out.vertical.push_back(PlotRangeBand{PlotLineOrientation::vertical, from, to, color});
  };
  if (selectionStart && selectionEnd) {
    const double a = chartX(*selectionStart), b = chartX(*selectionEnd);
    vertical(std::min(a, b), std::max(a, b), colorWithOpacity(primary, 0.2));
  }
  std::vector<const Lap*> laps;
  for (const auto& segment : session.sessions)
    for (const auto& lap : segment.laps) laps.push_back(&lap);
  if (trimStart && trimEnd && !laps.empty()) {
    const Argb shade = colorWithOpacity(primary, 0.35);
    vertical(chartX(laps.front()->startTime), chartX(*trimStart), shade);
    vertical(chartX(*trimEnd), chartX(laps.back()->endTime), shade);
  }
  if (!lapColors.empty())
    for (size_t i = 0; i < laps.size(); ++i) {
      const double x = chartX(laps[i]->startTime);
      vertical(x, x, colorWithOpacity(lapColors[i % lapColors.size()], 0.45));
    }
  if (out.vertical.empty()) return std::nullopt;
  return out;
}

}  // namespace kestrun
