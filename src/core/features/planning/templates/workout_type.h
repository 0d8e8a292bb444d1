#pragma once
// The sport of a workout template, stored by its value name.
#include <string_view>

#include "core/common/enum_names.h"

namespace kestrun {

enum class WorkoutType { swim, bike, run, xTrain, mtb, strength, xcSki, rowing, walk, other };
KESTRUN_ENUM_NAMES(WorkoutType, "swim", "bike", "run", "xTrain", "mtb", "strength", "xcSki", "rowing", "walk", "other");

// A workout type by its exact, case-sensitive name; `other` for anything else.
WorkoutType workoutTypeFromName(std::string_view name);

}  // namespace kestrun
