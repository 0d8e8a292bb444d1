#include "core/ui_rules/bar_row_metrics.h"

#include <algorithm>
#include <cmath>

namespace kestrun {

BarRowListMetrics barRowListMetrics(size_t rowCount, double height, double width) {
  BarRowListMetrics m;
  m.labelWidth = std::clamp(0.2 * width, 56.0, 116.0);
  m.valueWidth = std::clamp(0.2 * width, 64.0, 120.0);
  if (rowCount == 0) return m;
  m.rowHeight = height / static_cast<double>(rowCount);
  m.inset = std::clamp(0.18 * m.rowHeight, 3.0, 9.0);
  m.barThickness = std::clamp(m.rowHeight - 2 * m.inset, 6.0, 18.0);
  return m;
}

double barRowFraction(double fraction) { return std::isnan(fraction) ? 0.0 : std::clamp(fraction, 0.0, 1.0); }

}  // namespace kestrun
