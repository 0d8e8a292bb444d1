#include "core/features/training/load/training_load_chart_geometry.h"

#include <algorithm>
#include <cmath>

namespace kestrun {

std::vector<int> trainingLoadTickIndices(int count) {
  if (count <= 0) return {};
  if (count <= 3) {
    std::vector<int> all(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) all[static_cast<size_t>(i)] = i;
    return all;
  }
  return {0, (count - 1) / 3, 2 * (count - 1) / 3, count - 1};
}

std::vector<int> trainingLoadLabelledTicks(int count, double width) {
  auto ticks = trainingLoadTickIndices(count);
  const int fit = std::clamp(static_cast<int>(std::floor(width / 56)), 2, 4);
  if (fit < static_cast<int>(ticks.size()) && ticks.size() >= 2) return {ticks.front(), ticks.back()};
  return ticks;
}

TrainingLoadPlotGeometry::TrainingLoadPlotGeometry(const std::vector<TrainingLoadChartPoint>& points, double width,
                                                   double height)
    : count_(static_cast<int>(points.size())), width_(width), height_(height), w_(width - 10), h_(height - 10) {
  double largest = 0;
  for (const auto& p : points) largest = std::max({largest, p.load, p.shortTerm, p.longTerm});
  max_ = (largest > 0 ? largest : 1) * 1.15;
}

double TrainingLoadPlotGeometry::x(int index) const {
  if (count_ < 2) return 4;
  return static_cast<double>(index) / (count_ - 1) * w_ + 4;
}

double TrainingLoadPlotGeometry::y(double value) const { return (1 - value / max_) * h_ + 6; }

double TrainingLoadPlotGeometry::barWidth() const {
  const double step = count_ < 2 ? 0 : std::abs(x(1) - x(0));
  return std::clamp(step * 0.65, 2.0, 10.0);
}

std::optional<int> TrainingLoadPlotGeometry::hoveredIndex(double pointerX) const {
  if (count_ <= 0) return std::nullopt;
  const double px = std::clamp(pointerX, 0.0, std::max(0.0, width_));
  const double f = w_ > 0 ? std::clamp(px - 4, 0.0, w_) / w_ : 0.0;
  return std::clamp(static_cast<int>(std::lround(f * (count_ - 1))), 0, count_ - 1);
}

double TrainingLoadPlotGeometry::tooltipLeft(int index) const {
  return std::clamp(x(index) - kTrainingLoadTooltipWidth / 2, 0.0, std::max(width_ - kTrainingLoadTooltipWidth, 0.0));
}

}  // namespace kestrun
