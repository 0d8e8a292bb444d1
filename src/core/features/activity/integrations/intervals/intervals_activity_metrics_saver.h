#pragma once
// An Intervals wellness step map {"id", "steps"} into intervals_activity_metrics: one upsert on the day id
// ("steps" a whole number, NULL when missing; synced_at left alone). Throws FormatError for an id that is no
// date and TypeError for a value of another kind; store errors pass on.
#include "core/kernel/json.h"

namespace kestrun {

class KestrunDatabase;

void saveIntervalsActivityMetricsJson(KestrunDatabase& db, const Json& record);

}  // namespace kestrun
