#pragma once
// The step-by-step upgrade of an older database file to the current schema: one step per version from
// 4 to 43, each taking its definitions from the snapshot of the version it reaches. Every step runs in
// a transaction of its own that also records the version reached in user_version, so an interrupted
// step leaves the file at the version before it and the next opening runs the step again. A step first
// re-reads user_version inside its transaction and skips itself when another connection has already
// applied it.
#include <array>
#include <string_view>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/migration/migrator.h"

namespace kestrun::migration {

inline constexpr int kOldestUpgradableVersion = 4;

// The columns that step 4 to 5 adds to training_sessions, in the order it adds them; a version-4 file
// has the version-5 layout without them.
inline constexpr std::array<std::string_view, 21> kTrainingSessionColumnsAddedAt5 = {
    "polar_cardio_load",
    "polar_muscle_load",
    "polar_perceived_load",
    "polar_rpe",
    "polar_cardio_load_interpretation",
    "polar_muscle_load_interpretation",
    "polar_perceived_load_interpretation",
    "user_rpe",
    "protein_percentage",
    "fat_percentage",
    "carbs_percentage",
    "running_index",
    "hr_zone1",
    "hr_zone2",
    "hr_zone3",
    "hr_zone4",
    "hr_zone5",
    "hr_zone6",
    "hr_zone7",
    "hr_zone8",
    "start_time_utc_offset"};

struct UpgradeOptions {
  StatementHook beforeStatement;  // tests inject failures here
};

// Carries the file on `db` from version `from` to `to`, one step at a time.
// A version without a step fails with ArgumentError "Unknown migration from <version>" and changes
// nothing; `to` below `from` fails with StateError and changes nothing.
void upgradeSchema(sql::Connection& db, int from, int to, const UpgradeOptions& options = {});

// Runs the operations of step `from` -> `from`+1 with a migrator bound to the snapshot of `from`+1
// (no transaction of its own).
void applyStep(int from, Migrator& migrator);

// The upgrade in the form KestrunDatabase::setSchemaUpgrade takes; the database uses it by default.
SchemaUpgrade schemaUpgrade(UpgradeOptions options = {});

}  // namespace kestrun::migration
