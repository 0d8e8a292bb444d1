#pragma once
// The geometry of the load chart card: which dates the axis labels, where each day's bar and line points
// stand, which day a pointer hovers and where the tooltip goes. The card paints what this computes.
#include <optional>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

struct TrainingLoadChartPoint {
  DateTime date;
  double load = 0;
  double shortTerm = 0;
  double longTerm = 0;
  bool operator==(const TrainingLoadChartPoint&) const = default;
};

// 0, (n − 1) div 3, 2(n − 1) div 3 and n − 1 for more than three points, else every index.
std::vector<int> trainingLoadTickIndices(int count);
// The ticks that get a label in a row `width` wide: labels of 56 each, 2 to 4 of them; when fewer fit
// than there are ticks, only the first and the last.
std::vector<int> trainingLoadLabelledTicks(int count, double width);

inline constexpr double kTrainingLoadTooltipWidth = 168;

class TrainingLoadPlotGeometry {
 public:
  // A plot area of `width` × `height` for the points (insets 4 left, 6 right, 6 top, 4 bottom).
  TrainingLoadPlotGeometry(const std::vector<TrainingLoadChartPoint>& points, double width, double height);

  bool drawable() const { return count_ >= 2 && w_ > 0 && h_ > 0; }
  double maxValue() const { return max_; }  // the largest value (1 when none is above 0) with 15 % headroom
  double x(int index) const;
  double y(double value) const;
  double baseline() const { return y(0); }
  double plotWidth() const { return w_; }
  double plotHeight() const { return h_; }
  double barWidth() const;  // 65 % of a day's step, 2 to 10 pixels
  // The index under a pointer at `pointerX` (nearest day, clamped to the points).
  std::optional<int> hoveredIndex(double pointerX) const;
  // The tooltip's left edge for a hovered index: centred on the day, kept inside the card.
  double tooltipLeft(int index) const;

 private:
  int count_;
  double width_, height_, w_, h_, max_;
};

}  // namespace kestrun
