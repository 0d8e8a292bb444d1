#pragma once
#include <string>

#include "core/kernel/date_time.h"

namespace kestrun {

// A concrete span between two instants; whether `end` is inclusive is the consumer's choice.
struct DateTimeRange {
  DateTime start;
  DateTime end;
  bool operator==(const DateTimeRange&) const = default;
  std::string toString() const { return start.toIso8601String() + " - " + end.toIso8601String(); }
};

}  // namespace kestrun
