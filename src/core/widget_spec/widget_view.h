#pragma once
// The sixteen ways a dashboard widget presents its data, and the two kinds of widget. Stored by value name.
#include "core/common/enum_names.h"

namespace kestrun {

enum class WidgetView {
  chart,
  statCard,
  progressBar,
  progressCalendar,
  table,
  basicCalendar,
  clockGraph,
  sessionMap,
  trainingSessionSamples,
  trainingSessionTemplate,
  recentTraining,
  recentSleep,
  note,
  markdown,
  performanceManagement,
  readiness,
};
KESTRUN_ENUM_NAMES(WidgetView, "chart", "statCard", "progressBar", "progressCalendar", "table", "basicCalendar",
                   "clockGraph", "sessionMap", "trainingSessionSamples", "trainingSessionTemplate", "recentTraining",
                   "recentSleep", "note", "markdown", "performanceManagement", "readiness");

// Stored, copied and compared; nothing branches on it.
enum class WidgetKind { visualization, content };
KESTRUN_ENUM_NAMES(WidgetKind, "visualization", "content");

}  // namespace kestrun
