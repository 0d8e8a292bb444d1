#pragma once
// The session graph's data side: the variables a session offers and its chart rows, one row per sample
// time and lap with every series' value at exactly that time (speed in km/h, pace in s/km, the rest as
// stored). No thinning, smoothing or gap filling; nothing cached.
#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

struct TrainingSession;

// The seven sample variables in their fixed order.
enum class GraphVariable { hr, speed, pace, power, cadence, distance, altitude };
inline constexpr size_t kGraphVariableCount = 7;
inline constexpr std::array<std::string_view, kGraphVariableCount> kGraphVariableKeys{
    "hr", "speed", "pace", "power", "cadence", "distance", "altitude"};
std::optional<GraphVariable> graphVariableFromKey(std::string_view key);

struct MultiValueGraphRow {
  DateTime timestamp;
  double x = 0;  // the timestamp in epoch milliseconds, the x of every session chart
  std::array<double, kGraphVariableCount> values{};  // NaN: no sample of that series at this time
  int lapIndex = 0;

  bool has(GraphVariable v) const { return !std::isnan(values[static_cast<size_t>(v)]); }
  double value(GraphVariable v) const { return values[static_cast<size_t>(v)]; }
  // The value under a variable key; none when the key is unknown or the row has no sample.
  std::optional<double> valueOf(std::string_view key) const;
};

class MultiValueGraphData {
 public:
  // The variables with a sample in any lap, in the fixed order.
  static std::vector<std::string> availableVariables(const TrainingSession& session);
  // All laps' rows, ordered by time (rows of one instant in two laps keep lap order).
  static std::vector<MultiValueGraphRow> prepareChartData(const TrainingSession& session);
};

}  // namespace kestrun
