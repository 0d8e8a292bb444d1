#pragma once
// The Intervals wellness day's sleep values into intervals_sleeps: one upsert on the day id that sets every
// value column (a missing value as NULL) and leaves synced_at, the time of the first insert, alone.
#include <optional>
#include <string>

#include "core/data/database/generated/garmin_apple_intervals_tables.h"
#include "core/kernel/json.h"

namespace kestrun {

class KestrunDatabase;

struct IntervalsSleepValues {
  std::optional<int64_t> sleepSecs;
  std::optional<double> sleepScore;
  std::optional<int64_t> sleepQuality;
  std::optional<double> avgSleepingHr;
  std::optional<double> readiness;
};

void upsertIntervalsSleep(KestrunDatabase& db, const std::string& id, const DateTime& date,
                          const IntervalsSleepValues& values);

// A wellness sleep map {"id", "sleep_secs", "sleep_score", "sleep_quality", "avg_sleeping_hr", "readiness"}:
// "id" (a day text, parsed as local midnight) is required; "sleep_secs" and "sleep_quality" are whole
// numbers, the other three any number stored as a real. Throws FormatError for an id that is no date,
// TypeError for a value of another kind; store errors pass on.
void saveIntervalsSleepJson(KestrunDatabase& db, const Json& record);

}  // namespace kestrun
