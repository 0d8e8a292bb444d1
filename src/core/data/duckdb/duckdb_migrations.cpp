#include "core/data/duckdb/duckdb_migrations.h"

#include <algorithm>
#include <exception>

#include "core/data/duckdb/duckdb_connection.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

constexpr const char* kCreateSchemaMigrations =
    "CREATE TABLE IF NOT EXISTS schema_migrations ("
    "version INTEGER PRIMARY KEY, name VARCHAR NOT NULL, applied_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP)";

constexpr const char* kCreateAllTables = R"sql(
CREATE TABLE IF NOT EXISTS schema_migrations (
  version INTEGER PRIMARY KEY, name VARCHAR NOT NULL, applied_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP);
CREATE SEQUENCE IF NOT EXISTS session_id_seq START 1;
CREATE SEQUENCE IF NOT EXISTS activity_id_seq START 1;
CREATE SEQUENCE IF NOT EXISTS sleep_id_seq START 1;
CREATE TABLE IF NOT EXISTS session_mapping (
  duckdb_session_id INTEGER PRIMARY KEY,
  sqlite_session_id VARCHAR NOT NULL UNIQUE);
CREATE TABLE IF NOT EXISTS training_samples (
  duckdb_session_id INTEGER NOT NULL,
  timestamp TIMESTAMP NOT NULL,
  hr UTINYINT,
  altitude REAL,
  latitude DOUBLE,
  longitude DOUBLE,
  distance REAL,
  speed REAL,
  cadence USMALLINT,
  power USMALLINT,
  rr_interval REAL,
  steps INTEGER,
  active_energy REAL,
  effort_score REAL,
  estimated_effort_score REAL,
  physical_effort REAL,
  PRIMARY KEY (duckdb_session_id, timestamp));
CREATE TABLE IF NOT EXISTS activity_mapping (
  duckdb_activity_id INTEGER PRIMARY KEY,
  source UTINYINT NOT NULL,
  sqlite_activity_id VARCHAR NOT NULL,
  UNIQUE (source, sqlite_activity_id));
CREATE TABLE IF NOT EXISTS activity_samples (
  duckdb_activity_id INTEGER NOT NULL,
  timestamp TIMESTAMP NOT NULL,
  met REAL,
  activity_class UTINYINT,
  steps USMALLINT,
  zone_index UTINYINT,
  zone_duration INTEGER,
  hr UTINYINT,
  PRIMARY KEY (duckdb_activity_id, timestamp));
CREATE TABLE IF NOT EXISTS sleep_mapping (
  duckdb_sleep_id INTEGER PRIMARY KEY,
  source UTINYINT NOT NULL,
  sqlite_sleep_id VARCHAR NOT NULL,
  UNIQUE (source, sqlite_sleep_id));
CREATE TABLE IF NOT EXISTS sleep_samples (
  duckdb_sleep_id INTEGER NOT NULL,
  timestamp TIMESTAMP NOT NULL,
  hr UTINYINT,
  hrv USMALLINT,
  breathing_rate REAL,
  sleep_phase UTINYINT,
  spo2 UTINYINT,
  stress UTINYINT,
  movement REAL,
  PRIMARY KEY (duckdb_sleep_id, timestamp));
CREATE TABLE IF NOT EXISTS generic_period_samples (
  timestamp TIMESTAMP NOT NULL,
  value REAL NOT NULL,
  type UTINYINT NOT NULL,
  integration UTINYINT NOT NULL,
  PRIMARY KEY (type, integration, timestamp));
CREATE TABLE IF NOT EXISTS hr_samples (
  source UTINYINT NOT NULL,
  timestamp TIMESTAMP NOT NULL,
  hr UTINYINT NOT NULL,
  PRIMARY KEY (source, timestamp));
CREATE TABLE IF NOT EXISTS met_samples (
  integration UTINYINT NOT NULL,
  timestamp TIMESTAMP NOT NULL,
  met REAL NOT NULL,
  PRIMARY KEY (integration, timestamp));
CREATE TABLE IF NOT EXISTS step_samples (
  integration UTINYINT NOT NULL,
  timestamp TIMESTAMP NOT NULL,
  steps USMALLINT NOT NULL,
  PRIMARY KEY (integration, timestamp));
)sql";

constexpr const char* kCreateRoutePoints = R"sql(
CREATE TABLE IF NOT EXISTS route_points (
  route_id VARCHAR NOT NULL,
  sequence INTEGER NOT NULL,
  latitude DOUBLE NOT NULL,
  longitude DOUBLE NOT NULL,
  elevation DOUBLE,
  distance_from_start DOUBLE,
  PRIMARY KEY (route_id, sequence));
)sql";

constexpr const char* kRunningColumns = R"sql(
ALTER TABLE training_samples ADD COLUMN IF NOT EXISTS running_stride_length REAL;
ALTER TABLE training_samples ADD COLUMN IF NOT EXISTS running_ground_contact_time REAL;
ALTER TABLE training_samples ADD COLUMN IF NOT EXISTS running_vertical_oscillation REAL;
)sql";

constexpr const char* kCyclingColumns = R"sql(
ALTER TABLE training_samples ADD COLUMN IF NOT EXISTS stance_time_balance REAL;
ALTER TABLE training_samples ADD COLUMN IF NOT EXISTS left_right_balance REAL;
ALTER TABLE training_samples ADD COLUMN IF NOT EXISTS left_torque_effectiveness REAL;
ALTER TABLE training_samples ADD COLUMN IF NOT EXISTS right_torque_effectiveness REAL;
ALTER TABLE training_samples ADD COLUMN IF NOT EXISTS left_pedal_smoothness REAL;
ALTER TABLE training_samples ADD COLUMN IF NOT EXISTS right_pedal_smoothness REAL;
)sql";

constexpr const char* kDropRedundantIndexes = R"sql(
DROP INDEX IF EXISTS idx_route_points_route_id;
DROP INDEX IF EXISTS idx_hr_source;
DROP INDEX IF EXISTS idx_met_integration;
DROP INDEX IF EXISTS idx_steps_integration;
DROP INDEX IF EXISTS idx_activity_mapping_source;
)sql";

constexpr const char* kDropGenericIndex = "DROP INDEX IF EXISTS idx_generic_period_type_integration;";

constexpr const char* kDropTimestampIndexes = R"sql(
DROP INDEX IF EXISTS idx_training_time;
DROP INDEX IF EXISTS idx_activity_time;
DROP INDEX IF EXISTS idx_sleep_time;
DROP INDEX IF EXISTS idx_generic_period_time;
DROP INDEX IF EXISTS idx_hr_time;
DROP INDEX IF EXISTS idx_met_time;
DROP INDEX IF EXISTS idx_steps_time;
)sql";

constexpr const char* kHrNullable = "ALTER TABLE hr_samples ALTER COLUMN hr DROP NOT NULL;";

std::string versionList(const std::set<int>& versions) {
  std::string out = "[";
  bool first = true;
  for (int v : versions) {
    if (!first) out += ", ";
    out += std::to_string(v);
    first = false;
  }
  return out + "]";
}

}  // namespace

const std::vector<DuckDBMigration>& duckDbMigrations() {
  static const std::vector<DuckDBMigration> list = {
      {1, "create_all_tables", kCreateAllTables},
      {3, "create_route_points_table", kCreateRoutePoints},
      {4, "add_running_biomechanics_columns", kRunningColumns},
      {5, "add_cycling_biomechanics_columns", kCyclingColumns},
      {6, "drop_redundant_indexes", kDropRedundantIndexes},
      {7, "drop_generic_period_type_integration_index", kDropGenericIndex},
      {8, "drop_timestamp_indexes", kDropTimestampIndexes},
      {9, "hr_samples_hr_nullable", kHrNullable},
  };
  return list;
}

std::set<int> appliedMigrationVersions(const DuckDbConnection& connection) {
  std::set<int> versions;
  try {
    connection.forEachRow("SELECT version FROM schema_migrations", {}, [&](const DuckDbRow& row) {
      if (auto v = row.integer(0)) versions.insert(static_cast<int>(*v));
    });
  } catch (const std::exception&) {
    versions.clear();
  }
  return versions;
}

void runMigrations(const DuckDbConnection& connection, const std::vector<DuckDBMigration>& migrations) {
  connection.execute(kCreateSchemaMigrations);
  const std::set<int> applied = appliedMigrationVersions(connection);
  std::vector<DuckDBMigration> pending;
  for (const auto& m : migrations)
    if (!applied.count(m.version)) pending.push_back(m);
  std::sort(pending.begin(), pending.end(), [](const auto& a, const auto& b) { return a.version < b.version; });
  if (pending.empty()) return;

  auto& log = getLogger();
  log.info("Running " + std::to_string(pending.size()) + " DuckDB migrations (already applied: " +
           versionList(applied) + ")");
  for (const auto& m : pending) {
    log.debug("Applying migration " + std::to_string(m.version) + ": " + m.name);
    try {
      connection.exclusively([&] {
        connection.execute("BEGIN TRANSACTION");
        try {
          connection.execute(m.sql);
          connection.execute("INSERT INTO schema_migrations (version, name, applied_at) VALUES ($1, $2, CURRENT_TIMESTAMP)",
                             {int64_t(m.version), m.name});
          connection.execute("COMMIT");
        } catch (...) {
          try {
            connection.execute("ROLLBACK");
          } catch (...) {
          }
          throw;
        }
      });
    } catch (const std::exception& e) {
      log.error("Failed to apply migration " + std::to_string(m.version) + ": " + m.name, e.what());
      throw;
    }
    log.info("Migration " + std::to_string(m.version) + " applied successfully");
  }
  log.info("DuckDB schema updated (applied versions: " + versionList(appliedMigrationVersions(connection)) + ")");
}

}  // namespace kestrun
