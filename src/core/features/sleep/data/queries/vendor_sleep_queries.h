#pragma once
// The per-vendor reads under the sleep record queries. Windows, all bounds included:
// - Garmin: calendar_date between the date texts of `start` and `end`;
// - Apple Health and Oura: bedtime_end from `start` to `end` plus one day;
// - Polar: start_time from `start` to `end` (no extension).
// Latest start first. Records are built without stored series. Synchronous and safe on any thread; store
// errors reach the caller.
#include <optional>
#include <string>
#include <vector>

#include "core/data/database/generated/garmin_apple_intervals_tables.h"
#include "core/data/database/generated/oura_polar_tables.h"
#include "core/features/sleep/domain/models/sleep_model.h"

class QThreadPool;

namespace kestrun {

class KestrunDatabase;

// Rows, not records: the metric rows map them themselves with their own series.
std::vector<GarminSleep> getGarminSleepForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end);
std::vector<Sleep> getAppleHealthSleepForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end);
std::vector<Sleep> getPolarSleepForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end);
// With `longSleepOnly` only periods of type "long_sleep". The rows are mapped on `pool` (the registered
// worker pool when null, else Qt's global pool) off the calling thread; a row that cannot be mapped fails
// the whole query with its error, so nothing waits for records that never come.
std::vector<Sleep> getOuraSleepForRange(KestrunDatabase& db, const DateTime& start, const DateTime& end,
                                        bool longSleepOnly = false, QThreadPool* pool = nullptr);

// Every row mapped with sleepFromOura on a worker of `pool` (as above): all records in row order, or the
// first mapping error rethrown here.
std::vector<Sleep> mapOuraRowsOnWorker(std::vector<OuraSleep> rows, QThreadPool* pool = nullptr);

}  // namespace kestrun
