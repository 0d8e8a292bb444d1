#pragma once
#include <map>
#include <string>

#include "core/kernel/date_time.h"

namespace kestrun {

// One group of heart-rate samples handed to the sample store.
struct ContinuousHrData {
  std::map<DateTime, int> data;  // sample time -> beats per minute
  DateTime date;                 // the day of the group
  std::string source;            // integration key ("apple_health", "polar", …)
};

}  // namespace kestrun
