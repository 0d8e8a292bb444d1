#include "core/features/sleep/widgets/clock_graph_sleep_adapter.h"

#include <chrono>

#include "core/widget_spec/calendar_presentations.h"

namespace kestrun {

namespace {

constexpr ArgbColor kStartColor = 0xFF2196F3;
constexpr ArgbColor kEndColor = 0xFFFF9800;

struct PhaseStyle {
  ArgbColor color;
  const char* label;
};

PhaseStyle styleOf(SleepPhase phase) {
  switch (phase) {
    case SleepPhase::deep:
      return {0xFF1E40AF, "Deep Sleep"};
    case SleepPhase::rem:
      return {0xFF7C3AED, "REM Sleep"};
    case SleepPhase::light:
      return {0xFF10B981, "Light Sleep"};
    case SleepPhase::awake:
      break;
  }
  return {0xFFEF4444, "Awake"};
}

ClockGraphRange rangeOf(const DateTime& start, const DateTime& end, SleepPhase phase) {
  const auto style = styleOf(phase);
  const bool crossesMidnight = end.day() != start.day() && end.difference(start) < std::chrono::hours(12);
  return {start, end, crossesMidnight, std::nullopt, style.color, style.label};
}

// Runs of equal phases as ranges; with `only`, entries of other phases end the open run and start none.
std::vector<ClockGraphData> stageRanges(const std::map<DateTime, SleepPhase>& hypnogram,
                                        std::optional<SleepPhase> only) {
  std::vector<ClockGraphData> out;
  std::optional<std::pair<DateTime, SleepPhase>> open;
  for (const auto& [time, phase] : hypnogram) {  // the map is in time order
    if (only && phase != *only) {
      if (open) out.emplace_back(rangeOf(open->first, time, open->second));
      open.reset();
    } else if (!open || open->second != phase) {
      if (open) out.emplace_back(rangeOf(open->first, time, open->second));
      open.emplace(time, phase);
    }
  }
  if (open) {
    const DateTime last = hypnogram.rbegin()->first;
    out.emplace_back(rangeOf(open->first, last.add(std::chrono::seconds(300)), open->second));
  }
  return out;
}

}  // namespace

std::vector<ClockGraphData> ClockGraphSleepAdapter::fromSleep(const Sleep& sleep, ClockGraphViewMode viewMode) {
  const ClockGraphPoint start{sleep.startTime, kStartColor, "Start"};
  const ClockGraphPoint end{sleep.endTime, kEndColor, "End"};
  switch (viewMode) {
    case ClockGraphViewMode::sleepStartTime:
      return {start};
    case ClockGraphViewMode::sleepEndTime:
      return {end};
    case ClockGraphViewMode::sleepStartAndEnd:
      return {start, end};
    case ClockGraphViewMode::sleepPhases:
      return stageRanges(sleep.hypnogram, std::nullopt);
    case ClockGraphViewMode::deepSleep:
      return stageRanges(sleep.hypnogram, SleepPhase::deep);
    case ClockGraphViewMode::remSleep:
      return stageRanges(sleep.hypnogram, SleepPhase::rem);
    case ClockGraphViewMode::lightSleep:
      return stageRanges(sleep.hypnogram, SleepPhase::light);
    case ClockGraphViewMode::sleepDisruptions:
      return stageRanges(sleep.hypnogram, SleepPhase::awake);
  }
  return {};
}

}  // namespace kestrun
