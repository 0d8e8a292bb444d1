#pragma once
// One timestamped value of one kind from one integration: continuous heart rate, MET or steps per interval.
#include "core/kernel/date_time.h"

namespace kestrun {

enum class GenericPeriodType { heartRate, met, steps };

struct GenericPeriodEntity {
  DateTime timestamp;
  double value = 0;
  GenericPeriodType type = GenericPeriodType::heartRate;
  // 0 polar, 1 oura, 2 garmin, 3 kestrun, 4 apple_health, 5 intervals; any other code is "unknown".
  int integration = 0;
  bool operator==(const GenericPeriodEntity&) const = default;
};

}  // namespace kestrun
