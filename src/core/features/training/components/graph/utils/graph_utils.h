#pragma once
// Names of the session graph's metrics and the check of a typed threshold value.
#include <optional>
#include <string>
#include <string_view>

namespace kestrun {

struct ThresholdValueRange {
  double min = 0;
  double max = 0;
};

class GraphUtils {
 public:
  // "hr" → "Heart Rate", "power" → "Power", …; another key with its first character upper-cased.
  static std::string formatVariableName(std::string_view key);
  // The allowed threshold values of a metric; none for metrics without a range (distance).
  static std::optional<ThresholdValueRange> getValueRange(std::string_view key);
  // The error text for a typed value, or none when it is acceptable.
  static std::optional<std::string> validateThresholdValue(std::string_view text, std::string_view key);
};

}  // namespace kestrun
