#pragma once
// The sizes of a bar row list: rows share the list's height evenly; the bar is as thick as a row less its
// insets, within 6..18; the label and value columns take a fifth of the width each, within their limits.
#include <cstddef>

namespace kestrun {

struct BarRowListMetrics {
  double rowHeight = 0;     // H / n
  double inset = 0;         // clamp(0.18 × row, 3, 9), top and bottom
  double barThickness = 0;  // clamp(row − 2 × inset, 6, 18)
  double labelWidth = 0;    // clamp(0.2 × W, 56, 116)
  double valueWidth = 0;    // clamp(0.2 × W, 64, 120)
};

// No rows: only the column widths are set.
BarRowListMetrics barRowListMetrics(size_t rowCount, double height, double width);

// The drawn share of a bar: the fraction clamped to 0..1 (not a number draws nothing).
double barRowFraction(double fraction);

}  // namespace kestrun
