#pragma once
// A Garmin sleep summary map (as the live sync downloads it and the account-export import builds it) into
// one garmin_sleeps row, then its series (HRV, stress, heart rate, sleep levels, breathing, SpO2) into the
// sample store under ("garmin", summary id). The series write is second and its failure is only logged;
// the row keeps no series (sleep_levels_map "", both time-offset columns NULL).
//
// Required: "summaryId", "calendarDate", "validation" (texts); "startTimeInSeconds" (Unix seconds),
// "durationInSeconds", "totalNapDurationInSeconds", "startTimeOffsetInSeconds", "unmeasurableSleepInSeconds",
// "deepSleepDurationInSeconds", "lightSleepDurationInSeconds", "remSleepInSeconds", "awakeDurationInSeconds"
// (whole numbers). A missing one or one of another JSON kind throws TypeError and nothing is stored.
// Synchronous; safe to call from a worker thread.
#include "core/data/database/generated/garmin_apple_intervals_tables.h"
#include "core/kernel/json.h"

namespace kestrun {

class DeviceService;
class KestrunDatabase;

// The live sync's save: insert or replace, answering the stored row.
GarminSleep saveGarminSleepEntityFromJson(KestrunDatabase& db, const Json& summary, DeviceService& devices);
// The export import's save: insert, or update every column of the stored row of that summary id.
void saveGarminSleepEntityFromJsonSimple(KestrunDatabase& db, const Json& summary, DeviceService& devices);

}  // namespace kestrun
