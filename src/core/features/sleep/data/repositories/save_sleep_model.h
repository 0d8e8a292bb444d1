#pragma once
// Stores a Sleep record as its source's row: the Polar nights of account exports and Intervals wellness
// nights. Synchronous; safe to call from a worker thread (each store serialises its own writes).
#include "core/data/database/generated/oura_polar_tables.h"

namespace kestrun {

class KestrunDatabase;
struct Sleep;

// "polar": one polar_sleeps row (see polarSleepFromSleepModel), written with insert or replace when
// `replaceExisting`, else with insert or ignore (a stored night of that date stays); then, when any of the
// heart-rate, HRV, breathing or stage series is not empty, those series go to the sample store under
// ("polar", date text) as a second write whose failure is only logged. The series are written also when the
// row was kept. "intervals": one intervals_sleeps upsert from the "sleep_secs", "sleep_quality" (whole
// numbers) and "sleep_score", "avg_sleeping_hr", "readiness" (reals) of `data`. Any other integration
// throws ArgumentError "Unknown sleep integration: <key>" and writes nothing. Clears the cached sleep
// averages after a successful save.
void saveSleep(KestrunDatabase& db, const Sleep& sleep, bool replaceExisting);

// The polar_sleeps row of a Polar night: durations and heart-rate figures from the record, the vendor's
// other values from `integrationData` ("continuity", "sleep_charge", …; a value of the wrong JSON kind is a
// TypeError); no hypnogram (the stages live in the sample store).
PolarSleep polarSleepFromSleepModel(const Sleep& sleep);

// Insert or replace with `replaceExisting`, else insert or ignore.
void savePolarEntity(KestrunDatabase& db, const PolarSleep& row, bool replaceExisting);

}  // namespace kestrun
