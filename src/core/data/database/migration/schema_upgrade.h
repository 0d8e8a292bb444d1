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

// Indexes that steps create by statements of their own (step 33 to 34, step 38 to 39). A new file gets the
// zone-revision ones after its schema; every opening ensures the power-best-effort ones.
inline constexpr std::array<std::string_view, 2> kPowerBestEffortIndexes = {
    "CREATE INDEX IF NOT EXISTS idx_power_best_efforts_session_id ON power_best_efforts (session_id)",
    "CREATE INDEX IF NOT EXISTS idx_power_best_efforts_sport_duration_start ON power_best_efforts (sport_type, "
    "duration_seconds, session_start_at)",
};
inline constexpr std::array<std::string_view, 3> kZoneRevisionIndexes = {
    "CREATE INDEX IF NOT EXISTS idx_zone_definitions_revision_id ON zone_definitions (zone_revision_id)",
    "CREATE INDEX IF NOT EXISTS idx_capacity_revisions_revision_id ON capacity_revisions (zone_revision_id)",
    "CREATE INDEX IF NOT EXISTS idx_training_sessions_zone_revision_id ON training_sessions (zone_revision_id)",
};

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
