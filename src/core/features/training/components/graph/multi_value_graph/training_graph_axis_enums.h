#pragma once
// The axes of the multi-session comparison graph: the x axis shows the time since each session's start or
// the clock time; a series is drawn against the left axis unless it says right.
#include "core/common/enum_names.h"

namespace kestrun {

enum class TrainingGraphXAxisDisplayMode { timeFromStart, timeOfDay };
KESTRUN_ENUM_NAMES(TrainingGraphXAxisDisplayMode, "timeFromStart", "timeOfDay");

enum class TrainingGraphYAxisSide { left, right };
KESTRUN_ENUM_NAMES(TrainingGraphYAxisSide, "left", "right");

}  // namespace kestrun
