#pragma once
// The axes of one chart build: the x range and its ticks, the primary y range and, when a series is drawn
// against the right axis, the secondary range aligned to the primary grid. x is epoch milliseconds on time
// axes, a row number on a record axis and a category index on a category axis.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kestrun {

struct ChartAxisConfig {
  double minX = 0;
  double maxX = 1;
  double minY = 0;
  double maxY = 1;
  std::optional<double> secondaryMinY{};
  std::optional<double> secondaryMaxY{};
  std::vector<double> xTicks{};
  std::map<int64_t, std::string> categoryLabels{};
  bool hasSecondaryAxis = false;

  // After re-indexing bars into slots: new ticks and x range, the rest kept.
  ChartAxisConfig copyWith(std::vector<double> newXTicks, double newMaxX, double newMinX) const {
    ChartAxisConfig c = *this;
    c.xTicks = std::move(newXTicks);
    c.maxX = newMaxX;
    c.minX = newMinX;
    return c;
  }
  bool operator==(const ChartAxisConfig&) const = default;
};

}  // namespace kestrun
