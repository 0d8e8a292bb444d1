#include "core/data/database/migration/schema_upgrade.h"

#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun::migration {

namespace {

constexpr int kLastStepFrom = schema::kCurrentVersion - 1;

// Statements the steps run by themselves, beside what they take from their snapshots.
constexpr std::string_view kTrainingSessionDevicesCreate =
    "CREATE TABLE training_session_devices (session_id TEXT NOT NULL REFERENCES training_sessions(id) ON DELETE "
    "CASCADE, device_id INTEGER NOT NULL REFERENCES devices(id), device_role TEXT NOT NULL, source_device_name "
    "TEXT NULL, source_device_serial TEXT NULL, PRIMARY KEY (session_id, device_id))";

constexpr std::string_view kDroppedSampleColumns[] = {
    "ALTER TABLE training_session_laps DROP COLUMN altitude_samples",
    "ALTER TABLE training_session_laps DROP COLUMN position_samples",
    "ALTER TABLE training_session_laps DROP COLUMN distance_samples",
    "ALTER TABLE training_session_laps DROP COLUMN speed_samples",
    "ALTER TABLE training_session_laps DROP COLUMN cadence_samples",
    "ALTER TABLE training_session_laps DROP COLUMN power_samples",
    "ALTER TABLE training_session_laps DROP COLUMN hr_samples",
    "ALTER TABLE training_session_laps DROP COLUMN rr_samples",
    "ALTER TABLE garmin_sleeps DROP COLUMN hrv_samples",
    "ALTER TABLE garmin_sleeps DROP COLUMN stress_samples",
    "ALTER TABLE garmin_sleeps DROP COLUMN heart_rate_samples",
    "ALTER TABLE polar_sleeps DROP COLUMN heart_rate_samples",
    "ALTER TABLE polar_sleeps DROP COLUMN hrv_samples",
    "ALTER TABLE polar_sleeps DROP COLUMN breathing_samples",
    "ALTER TABLE oura_sleeps DROP COLUMN heart_rate",
    "ALTER TABLE oura_sleeps DROP COLUMN heart_rate_start",
    "ALTER TABLE oura_sleeps DROP COLUMN heart_rate_interval",
    "ALTER TABLE oura_sleeps DROP COLUMN hrv",
    "ALTER TABLE oura_sleeps DROP COLUMN hrv_start",
    "ALTER TABLE oura_sleeps DROP COLUMN hrv_interval",
    "ALTER TABLE oura_sleeps DROP COLUMN movement30_sec",
};

constexpr std::string_view kSyncRecordsCreate =
    "CREATE TABLE IF NOT EXISTS sync_records (sync_id TEXT NOT NULL PRIMARY KEY, domain TEXT NOT NULL, local_key "
    "TEXT NOT NULL, deleted INTEGER NOT NULL DEFAULT 0, content_hash TEXT NOT NULL, updated_at TEXT NOT NULL)";
constexpr std::string_view kSyncRecordsIndex =
    "CREATE INDEX IF NOT EXISTS idx_sync_records_domain_key ON sync_records(domain, local_key)";
constexpr std::string_view kPendingSessionOverridesCreate =
    "CREATE TABLE IF NOT EXISTS pending_session_overrides (local_key TEXT NOT NULL PRIMARY KEY, overrides_sync_id "
    "TEXT NOT NULL, overrides_json TEXT NOT NULL)";

constexpr std::string_view kTemplateTagDuplicatesDelete =
    "DELETE FROM template_tags WHERE rowid NOT IN (SELECT MIN(rowid) FROM template_tags GROUP BY template_id, "
    "abstract_tag_id)";

// Files written before the column existed lack it; files that went through step 33 to 34 have it.
void addAppleHealthVitalsDeviceIdIfMissing(Migrator& m) {
  for (const auto& row : m.select("PRAGMA table_info('apple_health_vitals')"))
    if (row.readText("name") == "device_id") return;
  m.execute("ALTER TABLE apple_health_vitals\nADD COLUMN device_id INTEGER NULL REFERENCES devices(id)");
}

int readUserVersion(sql::Connection& db) {
  return static_cast<int>(db.select("PRAGMA user_version").front().requireInt("user_version"));
}

// Foreign-key enforcement can only change outside a transaction; a step that rebuilds a table switches
// it off around its transaction and back on afterwards.
class ForeignKeysOff {
 public:
  ForeignKeysOff(sql::Connection& db, bool wanted) : db_(db) {
    if (!wanted) return;
    auto rows = db.select("PRAGMA foreign_keys");
    switched_ = !rows.empty() && rows.front().readInt("foreign_keys").value_or(0) != 0;
    if (switched_) db.exec("PRAGMA foreign_keys = OFF");
  }
  ~ForeignKeysOff() {
    if (!switched_) return;
    try {
      db_.exec("PRAGMA foreign_keys = ON");
    } catch (const std::exception& e) {
      getLogger().error("Failed to switch foreign keys back on after a schema step", e.what());
    }
  }
  ForeignKeysOff(const ForeignKeysOff&) = delete;
  ForeignKeysOff& operator=(const ForeignKeysOff&) = delete;

 private:
  sql::Connection& db_;
  bool switched_ = false;
};

bool stepRebuildsTable(int from) { return from == 41; }

// Runs step `from` in its own transaction; answers the version the file is at afterwards.
int runStep(sql::Connection& db, int from, const UpgradeOptions& options) {
  if (from < kOldestUpgradableVersion || from > kLastStepFrom)
    throw ArgumentError("Unknown migration from " + std::to_string(from));
  ForeignKeysOff foreignKeys(db, stepRebuildsTable(from));
  db.exec("BEGIN IMMEDIATE");
  try {
    const int stored = readUserVersion(db);
    if (stored != from) {
      db.exec("ROLLBACK");
      if (stored > from && stored <= schema::kCurrentVersion) {
        getLogger().info("Schema step from version " + std::to_string(from) +
                         " was already applied by another connection; going on from version " +
                         std::to_string(stored));
        return stored;
      }
      throw StateError("The database file is at schema version " + std::to_string(stored) +
                       " while the upgrade expected version " + std::to_string(from));
    }
    const SchemaSnapshot snapshot(from + 1);
    Migrator migrator(db, snapshot, options.beforeStatement);
    applyStep(from, migrator);
    migrator.execute("PRAGMA user_version = " + std::to_string(from + 1));
    db.exec("COMMIT");
  } catch (...) {
    if (db.inTransaction()) {
      try {
        db.exec("ROLLBACK");
      } catch (const std::exception& e) {
        getLogger().error("Failed to roll back a schema step", e.what());
      }
    }
    throw;
  }
  return from + 1;
}

}  // namespace

void applyStep(int from, Migrator& m) {
  switch (from) {
    case 4:
      for (auto column : kTrainingSessionColumnsAddedAt5) m.addColumn("training_sessions", column);
      break;
    case 5:
      m.createTable("garmin_sleeps");
      break;
    case 6:
      m.createTable("garmin_daily_activity_entities");
      break;
    case 7:
      for (auto table : {"training_sessions", "training_session_sessions"})
        m.addColumns(table,
                     {"exercise_load", "primary_benefit", "anaerobic_training_effect", "aerobic_training_effect"});
      break;
    case 8:
      m.createTable("garmin_stress_entities");
      break;
    case 9:
      m.addColumns("tags", {"session_id"});
      break;
    case 10:
      m.createTable("custom_metric_manual_input_values");
      break;
    case 11:
      // The old routes table leaves the schema here but stays in the file.
      m.addColumns("training_session_laps", {"rr_samples"});
      break;
    case 12:
      m.createTable("generic_period_entities");
      break;
    case 13:
      m.addColumns("polar_activity_summary",
                   {"inactivity_alert_count", "sedentary_time_seconds", "non_wear_time_seconds",
                    "light_activity_time_seconds", "moderate_activity_time_seconds", "high_activity_time_seconds",
                    "average_met_minutes", "equivalent_walking_distance_meters"});
      break;
    case 14:
      m.addColumns("polar_sleeps", {"heart_rate_min", "heart_rate_max", "beat_to_beat_min", "beat_to_beat_max",
                                    "hrv_min", "hrv_max", "breathing_rate_min", "breathing_rate_max"});
      break;
    case 15:
      for (auto table : {"polar_activity_summary", "oura_activity_summary"})
        m.addColumns(table, {"average_heart_rate", "max_heart_rate", "min_heart_rate"});
      break;
    case 16:
      m.addColumns("oura_sleeps", {"min_heart_rate", "max_heart_rate", "min_hrv", "max_hrv"});
      break;
    case 17:
      m.createTable("session_links");
      break;
    case 18:
      m.createTable("template_tags");
      break;
    case 19:
      for (auto table :
           {"apple_health_sleeps", "apple_health_workouts", "apple_health_vitals", "apple_health_activities"})
        m.createTable(table);
      break;
    case 20:
      m.addColumns("garmin_sleeps", {"hrv_average", "hrv_min", "hrv_max", "hrv_samples", "stress_average", "stress_min",
                                     "stress_max", "stress_samples", "heart_rate_samples"});
      break;
    case 21:
      m.addColumns("apple_health_activities", {"source_name"});
      break;
    case 22:
      m.dropTable("generic_period_entities");
      for (auto statement : kDroppedSampleColumns) m.execute(statement);
      break;
    case 23:
      m.addColumns("training_sessions", {"day"});
      break;
    case 24:
      for (auto table : {"garmin_sleeps", "oura_sleeps", "apple_health_sleeps", "oura_activity_summary",
                         "polar_activity_summary", "garmin_daily_activity_entities", "apple_health_activities",
                         "garmin_stress_entities", "oura_stress_entities", "polar_cardio_load_entities"})
        m.addColumns(table, {"device_id"});
      m.addColumns("devices", {"manufacturer_id"});
      break;
    case 25:
      m.execute(kTrainingSessionDevicesCreate);
      break;
    case 26:
      m.execute("DROP TABLE apple_health_workouts");
      break;
    case 27:
      m.addColumns("training_sessions", {"vo2_max"});
      m.addColumns("training_session_sessions", {"vo2_max"});
      m.addColumns("apple_health_sleeps",
                   {"latency", "rem_sleep_percentage", "deep_sleep_percentage", "light_sleep_percentage",
                    "awake_percentage", "unrecognized_sleep_duration"});
      for (auto table : {"intervals_sleeps", "intervals_stresses", "intervals_sensing_entities"}) m.createTable(table);
      break;
    case 28:
      m.addColumns("intervals_sensing_entities", {"vo2max", "hrv_sdnn", "sp_o2"});
      m.createTable("intervals_activity_metrics");
      break;
    case 29:
      m.addColumns("training_sessions", {"hr_pace_factor", "hr_power_factor", "decoupling", "running_economy"});
      break;
    case 30:
      m.addColumns("apple_health_sleeps",
                   {"heart_rate_avg", "heart_rate_min", "heart_rate_max", "hrv_avg", "hrv_min", "hrv_max",
                    "breathing_rate_avg", "breathing_rate_min", "breathing_rate_max"});
      break;
    case 31:
      for (auto table : {"saved_routes", "route_sections", "section_efforts", "route_session_matches"})
        m.createTable(table);
      break;
    case 32:
      for (auto table : {"training_sessions", "training_session_sessions", "training_session_laps"})
        m.addColumns(table, {"strides_total", "stride_length_average"});
      break;
    case 33:
      addAppleHealthVitalsDeviceIdIfMissing(m);
      m.createTable("power_best_efforts");
      for (auto statement : kPowerBestEffortIndexes) m.execute(statement);
      break;
    case 34:
      addAppleHealthVitalsDeviceIdIfMissing(m);
      break;
    case 35:
      m.createTable("capacity_estimates");
      break;
    case 36:
      m.createTable("apple_health_body_metrics");
      break;
    case 37:
      m.createTable("race_results");
      break;
    case 38:
      for (auto table : {"zone_revisions", "zone_definitions", "capacity_revisions"}) m.createTable(table);
      m.addColumns("training_sessions", {"zone_revision_id"});
      for (auto statement : kZoneRevisionIndexes) m.execute(statement);
      break;
    case 39:
      for (auto index :
           {"idx_training_sessions_start_time", "idx_oura_sleeps_type_bedtime_end", "idx_garmin_sleeps_calendar_date",
            "idx_polar_sleeps_start_time", "idx_apple_health_sleeps_bedtime_end", "idx_route_sections_route_sort",
            "idx_section_efforts_section_id", "idx_section_efforts_session_id", "idx_route_session_matches_session_id"})
        m.createIndex(index);
      break;
    case 40:
      m.addColumns("training_sessions", {"name"});
      m.execute(kSyncRecordsCreate);
      m.execute(kSyncRecordsIndex);
      m.execute(kPendingSessionOverridesCreate);
      break;
    case 41:
      m.createTable("training_session_templates");
      m.createTable("local_storage_migrations");
      // The rebuilt table refuses a second row of a pair, so the duplicates go first.
      m.execute(kTemplateTagDuplicatesDelete);
      m.rebuildTable("template_tags");
      break;
    case 42:
      for (auto table :
           {"custom_metric_definitions", "saved_filters", "planned_training_sessions", "planned_session_tags"})
        m.createTable(table);
      break;
    case 43:
      for (auto table : {"dashboards", "saved_metric_views", "route_plans", "athlete_settings", "planning_settings"})
        m.createTable(table);
      break;
    default:
      throw ArgumentError("Unknown migration from " + std::to_string(from));
  }
}

void upgradeSchema(sql::Connection& db, int from, int to, const UpgradeOptions& options) {
  if (to < from)
    throw StateError("Migration steps can only upgrade: asked to go from schema version " + std::to_string(from) +
                     " down to " + std::to_string(to));
  if (to > schema::kCurrentVersion) throw ArgumentError("Unknown migration to " + std::to_string(to));
  int current = from;
  while (current < to) current = runStep(db, current, options);
}

SchemaUpgrade schemaUpgrade(UpgradeOptions options) {
  return
      [options = std::move(options)](sql::Connection& db, int from, int to) { upgradeSchema(db, from, to, options); };
}

}  // namespace kestrun::migration
