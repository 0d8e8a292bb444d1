#pragma once
// A Garmin daily summary map (as the live sync downloads it and the account-export import merges it) into
// garmin_daily_activity_entities, answering the stored row. "summaryId" and "calendarDate" (the day, taken
// as local midnight) are required texts; the counts are whole numbers, 0 when absent (a real is a
// TypeError); "distanceInMeters" any number; "activityType" "" and "stressQualifier" "unknown" when absent.
// The device is the one named by "deviceName", or the generic Garmin watch. The heart-rate sample column
// holds "{}": the day's samples are not kept in the row. Nothing is stored when a value is refused.
// Synchronous; safe to call from a worker thread.
#include "core/data/database/generated/garmin_apple_intervals_tables.h"
#include "core/kernel/json.h"

namespace kestrun {

class DeviceService;
class KestrunDatabase;

GarminDailyActivity saveGarminActivitySummaryJson(KestrunDatabase& db, const Json& summary, DeviceService& devices);

}  // namespace kestrun
