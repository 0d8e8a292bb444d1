#pragma once
// The items a clock graph plots: times of day across many nights. A point is one moment (a sleep's start or
// end); a range runs from `time` to `endTime`, and `wrapsAround` marks one that crosses midnight. Items are
// immutable values; producers build new ones. Map forms write date-times as ISO texts and colours as 32-bit
// ARGB integers.
#include <optional>
#include <string>
#include <variant>

#include "core/common/argb_color.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

struct ClockGraphPoint {
  DateTime time;
  ArgbColor color = 0;
  std::string label;  // the series name, shared by all its items

  // {"type": "point", "time", "color", "label"}
  Json toMap() const;
  std::string toString() const;  // "ClockGraphPoint(time: …, label: …)"
  bool operator==(const ClockGraphPoint&) const = default;
};

struct ClockGraphRange {
  DateTime time;  // start
  DateTime endTime;
  bool wrapsAround = false;
  std::optional<double> intensity;
  ArgbColor color = 0;
  std::string label;

  // {"type": "range", "time", "endTime", "wrapsAround", "intensity", "color", "label"}
  Json toMap() const;
  std::string toString() const;  // "ClockGraphRange(start: …, end: …, label: …, wrapsAround: …)"
  bool operator==(const ClockGraphRange&) const = default;
};

// One plotted item; an item equals only an item of the same kind.
using ClockGraphData = std::variant<ClockGraphPoint, ClockGraphRange>;

}  // namespace kestrun
