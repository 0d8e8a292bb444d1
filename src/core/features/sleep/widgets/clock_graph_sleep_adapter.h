#pragma once
// One night as clock-graph items: its start and end as points, or the runs of its sleep stages as ranges.
// Stateless.
#include <vector>

#include "core/clock_graph/clock_graph_data.h"
#include "core/features/sleep/domain/models/sleep_model.h"

namespace kestrun {

enum class ClockGraphViewMode;  // core/widget_spec/calendar_presentations.h

class ClockGraphSleepAdapter {
 public:
  // sleepStartTime: a point at the start (#2196F3, "Start"); sleepEndTime: a point at the end (#FF9800,
  // "End"); sleepStartAndEnd: both, start first; sleepPhases: a range per stage run; deepSleep, remSleep,
  // lightSleep, sleepDisruptions: the runs of deep, REM, light or awake alone. A run goes from its first
  // entry to the entry that ends it; the last run ends 5 minutes after the last entry. A range wraps around
  // when its end falls on another day of the month than its start and it lasts less than 12 whole hours.
  // Empty when there is nothing to plot (no hypnogram in a stage mode).
  static std::vector<ClockGraphData> fromSleep(const Sleep& sleep, ClockGraphViewMode viewMode);
};

}  // namespace kestrun
