#pragma once
// Stored daily activity of Oura, Polar and Garmin read back as DailyActivity records with their sample series,
// for the pages that show one day or a few. Sources are never merged: a day two sources recorded gives two
// records. Synchronous; a failing vendor-table read reaches the caller, sample-store trouble never does.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/data/database/generated/garmin_apple_intervals_tables.h"
#include "core/data/database/generated/oura_polar_tables.h"
#include "core/data/duckdb/activity/activity_samples.h"
#include "core/features/activity/domain/models/daily_activity.h"

namespace kestrun {

class KestrunDatabase;

// Calendar day (local midnight) -> that day's bundle from the sample store.
using ActivitySamplesByDay = std::map<DateTime, ActivitySamplesData>;

// Oura days from `start` to `end` (both included). With samples every record carries the Oura heart rate of
// the whole range and its day's bundle (classes from the row's five-minute text without one); without
// samples the heart-rate values are absent too.
std::vector<DailyActivity> getOuraActivitiesForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end,
                                                     bool getSamples,
                                                     const ActivitySamplesByDay* duckDbSamplesMap = nullptr);
// Polar days; empty without reading when `integrations` is given, not empty and lacks "polar". A day without
// a bundle reads its own series when `getSamples`.
std::vector<DailyActivity> getPolarDailyActivityForRange(
    KestrunDatabase& db, const DateTime& start, const DateTime& end, bool getSamples,
    const std::optional<std::vector<std::string>>& integrations = std::nullopt,
    const ActivitySamplesByDay* duckDbSamplesMap = nullptr);
// The Garmin rows (not records) of the days from `start` to `end`.
std::vector<GarminDailyActivity> getGarminActivitiesForRange(KestrunDatabase& db, const DateTime& start,
                                                             const DateTime& end);

DailyActivity ouraSummaryToDailyActivity(const OuraActivity& row, bool getSamples,
                                         const std::vector<ActivityHrSample>* hrSamples = nullptr,
                                         const ActivitySamplesData* duckDbSamples = nullptr);
DailyActivity garminActivityToDailyActivity(const GarminDailyActivity& row,
                                            const ActivitySamplesData* duckDbSamples = nullptr);

// Every source's records of the range with samples (bundles read once per source for all days): Oura, then
// Polar, then Garmin.
std::vector<DailyActivity> getDailyActivitySummariesForRange(KestrunDatabase& db, const DateTime& start,
                                                             const DateTime& end);
// The records of the calendar day of `date`; `integration` "oura", "polar" or "garmin" (exactly) restricts to
// that source, anything else reads all three.
std::vector<DailyActivity> getDailyActivitySummaryForDate(KestrunDatabase& db, const DateTime& date,
                                                          bool getSamples = true,
                                                          const std::optional<std::string>& integration = std::nullopt);

}  // namespace kestrun
