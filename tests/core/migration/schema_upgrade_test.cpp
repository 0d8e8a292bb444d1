// Upgrading files of older versions to the current schema: realistic files of many versions, the
// refused versions, a step that fails halfway, and connections that race on one file.
#include "core/data/database/migration/schema_upgrade.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <thread>

#include "core/data/database/kestrun_database.h"
#include "core/kernel/errors.h"
#include "old_schema_file.h"

namespace kestrun {
namespace {

using testing::describeStructure;
using testing::readAllRows;
using testing::readStoredState;
using testing::StoredRows;
using testing::userVersion;
using testing::writeOldSchemaFile;

// Puts the default upgrade back when a test installed its own.
struct UpgradeHookGuard {
  explicit UpgradeHookGuard(migration::UpgradeOptions options) {
    KestrunDatabase::setSchemaUpgrade(migration::schemaUpgrade(std::move(options)));
  }
  ~UpgradeHookGuard() { KestrunDatabase::setSchemaUpgrade(migration::schemaUpgrade()); }
};

class UpgradeTest : public ::testing::Test {
 protected:
  std::string folder(const std::string& name = "data") const { return dir_.path().toStdString() + "/" + name; }
  std::string file(const std::string& name = "data") const {
    return folder(name) + "/" + KestrunDatabase::getDatabaseFileName();
  }
  std::string writeFile(int version, const std::string& name = "data") {
    QDir().mkpath(QString::fromStdString(folder(name)));
    writeOldSchemaFile(file(name), version);
    return file(name);
  }
  // Opens the folder's database the way the app does and closes it again; answers the error, if any.
  static std::string open(const std::string& folder) {
    KestrunDatabase db(folder);
    try {
      db.select("SELECT 1");
    } catch (const std::exception& e) {
      return e.what();
    }
    db.close();
    return {};
  }
  testing::Structure freshStructure() {
    EXPECT_EQ(open(folder("fresh")), "");
    return describeStructure(*sql::Connection::open(file("fresh")));
  }

  QTemporaryDir dir_;
};

// The columns step 22 to 23 drops with their values.
const std::set<std::string> kDroppedAt23 = {
    "training_session_laps.altitude_samples", "training_session_laps.position_samples",
    "training_session_laps.distance_samples", "training_session_laps.speed_samples",
    "training_session_laps.cadence_samples",  "training_session_laps.power_samples",
    "training_session_laps.hr_samples",       "training_session_laps.rr_samples",
    "garmin_sleeps.hrv_samples",              "garmin_sleeps.stress_samples",
    "garmin_sleeps.heart_rate_samples",       "polar_sleeps.heart_rate_samples",
    "polar_sleeps.hrv_samples",               "polar_sleeps.breathing_samples",
    "oura_sleeps.heart_rate",                 "oura_sleeps.heart_rate_start",
    "oura_sleeps.heart_rate_interval",        "oura_sleeps.hrv",
    "oura_sleeps.hrv_start",                  "oura_sleeps.hrv_interval",
    "oura_sleeps.movement30_sec"};

class RealisticFileUpgrade : public UpgradeTest, public ::testing::WithParamInterface<int> {};

TEST_P(RealisticFileUpgrade, ReachesTheCurrentSchemaKeepingEveryRow) {
  const int version = GetParam();
  const auto path = writeFile(version);
  StoredRows before = readAllRows(*sql::Connection::open(path));

  ASSERT_EQ(open(folder()), "");

  auto db = sql::Connection::open(path);
  EXPECT_EQ(userVersion(*db), 44);
  EXPECT_EQ(db->select("PRAGMA integrity_check").front().requireText("integrity_check"), "ok");
  EXPECT_TRUE(db->select("PRAGMA foreign_key_check").empty());

  // Structure: the same as a new file's, apart from what upgraded files keep besides.
  auto upgraded = describeStructure(*db);
  for (const char* extra : {"sync_records", "pending_session_overrides"}) {
    EXPECT_TRUE(upgraded.count(extra)) << extra;
    upgraded.erase(extra);
  }
  EXPECT_EQ(upgraded.erase("routes"), version <= 11 ? 1u : 0u);
  EXPECT_EQ(upgraded, freshStructure());
  EXPECT_EQ(db->select("SELECT name FROM sqlite_master WHERE name = 'idx_sync_records_domain_key'").size(), 1u);

  // Rows: every row keeps the values of every column it still has; what the steps drop is gone.
  const StoredRows after = readAllRows(*db);
  if (version <= 22) {
    EXPECT_EQ(before.erase("generic_period_entities"), version >= 13 ? 1u : 0u);
  }
  if (version <= 26) {
    EXPECT_EQ(before.erase("apple_health_workouts"), version >= 20 ? 1u : 0u);
  }
  if (version >= 19 && version <= 41) {
    auto& tags = before["template_tags"];
    const auto duplicates = std::erase_if(
        tags, [](const auto& row) { return row.at("id") == std::string("t:") + testing::kDuplicateTemplateTagId; });
    EXPECT_EQ(duplicates, 1u);
  }
  for (const auto& [table, rows] : before) {
    ASSERT_TRUE(after.count(table)) << table;
    std::vector<testing::StoredRow> kept;
    for (const auto& row : after.at(table))
      if (!(table == "devices" && row.at("id") == "i:" + std::to_string(kPlaceholderDeviceId))) kept.push_back(row);
    ASSERT_EQ(kept.size(), rows.size()) << table;
    for (size_t i = 0; i < rows.size(); ++i) {
      for (const auto& [column, value] : kept[i]) {
        auto old = rows[i].find(column);
        if (old == rows[i].end())
          EXPECT_EQ(value, "NULL") << table << "." << column << ": a column a step added holds NULL";
        else
          EXPECT_EQ(value, old->second) << table << "." << column;
      }
      // Only the sample columns that step 22 to 23 drops may go, and only from files older than 23.
      for (const auto& [column, value] : rows[i])
        if (!kept[i].count(column)) {
          EXPECT_TRUE(version <= 22 && kDroppedAt23.count(table + "." + column)) << table << "." << column
              << " was lost";
        }
    }
  }

  // The placeholder device exists, and a template-tag pair is now unique.
  EXPECT_EQ(db->select("SELECT 1 FROM devices WHERE id = -1").size(), 1u);
  if (!after.at("template_tags").empty()) {
    const auto& row = after.at("template_tags").front();
    EXPECT_THROW(db->execute("INSERT INTO template_tags (id, template_id, abstract_tag_id, created_date) "
                             "SELECT 'again', template_id, abstract_tag_id, 1 FROM template_tags WHERE id = ?",
                             {row.at("id").substr(2)}),
                 std::exception);
  }
}

// Every version a step starts from.
INSTANTIATE_TEST_SUITE_P(Versions, RealisticFileUpgrade, ::testing::Range(4, 44),
                         [](const auto& info) { return "FromVersion" + std::to_string(info.param); });

TEST_F(UpgradeTest, AddedColumnsFollowTheColumnsTheFileAlreadyHad) {
  struct Case {
    int version;
    const char* table;
    std::vector<std::string> tail;  // the last columns of the upgraded table, in file order
  };
  const Case cases[] = {
      {4, "training_sessions", {"hr_zone7", "hr_zone8", "start_time_utc_offset", "exercise_load"}},
      {5,
       "training_sessions",
       {"hr_zone8", "exercise_load", "primary_benefit", "anaerobic_training_effect", "aerobic_training_effect", "day",
        "vo2_max", "hr_pace_factor", "hr_power_factor", "decoupling", "running_economy", "strides_total",
        "stride_length_average", "zone_revision_id", "name"}},
      {5, "training_session_laps", {"steps_total", "hr_average", "hr_max", "strides_total", "stride_length_average"}},
      {5, "devices", {"id", "serial_number", "manufacturer", "product", "device_type", "manufacturer_id"}},
      {15, "oura_activity_summary", {"day", "average_heart_rate", "max_heart_rate", "min_heart_rate", "device_id"}},
      {20,
       "apple_health_sleeps",
       {"health_data_json", "device_id", "latency", "rem_sleep_percentage", "deep_sleep_percentage",
        "light_sleep_percentage", "awake_percentage", "unrecognized_sleep_duration", "heart_rate_avg"}},
  };
  int n = 0;
  for (const auto& c : cases) {
    const std::string name = "case" + std::to_string(++n);
    writeFile(c.version, name);
    ASSERT_EQ(open(folder(name)), "");
    std::vector<std::string> columns;
    for (const auto& r : sql::Connection::open(file(name))->select("SELECT name FROM pragma_table_info(?)", {c.table}))
      columns.push_back(r.requireText("name"));
    ASSERT_GE(columns.size(), c.tail.size());
    const auto from = std::search(columns.begin(), columns.end(), c.tail.begin(), c.tail.end());
    EXPECT_NE(from, columns.end()) << c.table << " from version " << c.version;
  }
}

TEST_F(UpgradeTest, VersionsWithoutAStepAreRefusedAndTheFileIsUnchanged) {
  struct Case {
    int version;
    const char* message;
  };
  for (const Case c : {Case{3, "Unknown migration from 3"}, Case{1, "Unknown migration from 1"},
                       Case{-1, "Unknown migration from -1"},
                       Case{45, "Migration steps can only upgrade: the file has schema version 45, newer than 44"}}) {
    const std::string name = "v" + std::to_string(c.version);
    const auto path = writeFile(c.version, name);
    const auto before = readStoredState(*sql::Connection::open(path));
    EXPECT_EQ(open(folder(name)), c.message);
    EXPECT_EQ(readStoredState(*sql::Connection::open(path)), before) << "version " << c.version;
  }
}

TEST_F(UpgradeTest, AStepThatFailsHalfwayLeavesThePreviousVersionAndTheNextOpenCompletes) {
  struct Case {
    int fileVersion;
    int failingStep;        // from-version of the step that fails
    const char* statement;  // it fails when this statement is about to run
    int occurrence;         // ... for this time within the step
  };
  const Case cases[] = {
      {22, 22, "ALTER TABLE oura_sleeps DROP COLUMN heart_rate", 1},  // after 14 columns were dropped
      {41, 41, "ALTER TABLE \"tmp_for_copy_template_tags\" RENAME TO \"template_tags\";", 1},
      {4, 30, "ALTER TABLE \"apple_health_sleeps\" ADD COLUMN", 5},
  };
  const auto fresh = freshStructure();
  for (const auto& c : cases) {
    const std::string name = "fail" + std::to_string(c.fileVersion) + "at" + std::to_string(c.failingStep);
    const auto path = writeFile(c.fileVersion, name);
    // The file as it stands just before the failing step runs.
    const std::string reference = "reference" + name;
    writeFile(c.fileVersion, reference);
    if (c.failingStep > c.fileVersion) {
      auto db = sql::Connection::open(file(reference));
      migration::upgradeSchema(*db, c.fileVersion, c.failingStep);
    }
    const auto expected = readStoredState(*sql::Connection::open(file(reference)));
    {
      int seen = 0;
      UpgradeHookGuard hook({[&](int from, std::string_view sql) {
        if (from == c.failingStep && sql.find(c.statement) == 0 && ++seen == c.occurrence)
          throw std::runtime_error("disk unplugged");
      }});
      EXPECT_EQ(open(folder(name)), "disk unplugged");
    }
    auto db = sql::Connection::open(path);
    EXPECT_EQ(userVersion(*db), c.failingStep);
    EXPECT_EQ(readStoredState(*db), expected) << name;
    db.reset();

    ASSERT_EQ(open(folder(name)), "");
    db = sql::Connection::open(path);
    EXPECT_EQ(userVersion(*db), 44);
    auto upgraded = describeStructure(*db);
    upgraded.erase("sync_records");
    upgraded.erase("pending_session_overrides");
    upgraded.erase("routes");
    EXPECT_EQ(upgraded, fresh) << name;
  }
}

TEST_F(UpgradeTest, AProcessThatDiesInsideAStepLeavesThePreviousVersion) {
  const auto path = writeFile(22);
  const auto reference = writeFile(22, "reference");
  const auto expected = readStoredState(*sql::Connection::open(reference));
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // Dies without unwinding, as a killed app would, after half of the step's column drops.
    try {
      auto db = sql::Connection::open(path);
      int drops = 0;
      migration::upgradeSchema(*db, 22, 44, {[&](int, std::string_view sql) {
        if (sql.find("DROP COLUMN") != std::string_view::npos && ++drops == 11) _exit(7);
      }});
    } catch (...) {
    }
    _exit(1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 7);

  EXPECT_EQ(readStoredState(*sql::Connection::open(path)), expected);
  ASSERT_EQ(open(folder()), "");
  EXPECT_EQ(userVersion(*sql::Connection::open(path)), 44);
}

// What a statement does, in a short form: "add table.column", "create table", "index name", ...; the
// statements of a table rebuild count as one "rebuild table"; pragmas other than table_info are left out.
std::string operationOf(std::string_view sql, bool& inRebuild) {
  static const std::regex addColumn(R"re(^ALTER TABLE "?(\w+)"?\s+ADD COLUMN "?(\w+)"?)re");
  static const std::regex dropColumn(R"re(^ALTER TABLE "?(\w+)"? DROP COLUMN "?(\w+)"?)re");
  static const std::regex createTable(R"re(^CREATE TABLE (?:IF NOT EXISTS )?"?(\w+)"?)re");
  static const std::regex createIndex(R"re(^CREATE INDEX (?:IF NOT EXISTS )?(\w+))re");
  static const std::regex dropTable(R"re(^DROP TABLE (?:IF EXISTS )?"?(\w+)"?)re");
  static const std::regex tableInfo(R"re(^PRAGMA table_info\('(\w+)'\))re");
  static const std::regex deleteFrom(R"re(^DELETE FROM "?(\w+)"?)re");
  static const std::regex savepoint(R"re(^SAVEPOINT "rebuild_(\w+)")re");
  const std::string text(sql);
  std::smatch m;
  if (inRebuild) {
    inRebuild = text.rfind("RELEASE", 0) != 0;
    return {};
  }
  if (std::regex_search(text, m, savepoint)) {
    inRebuild = true;
    return "rebuild " + m[1].str();
  }
  if (std::regex_search(text, m, addColumn)) return "add " + m[1].str() + "." + m[2].str();
  if (std::regex_search(text, m, dropColumn)) return "drop column " + m[1].str() + "." + m[2].str();
  if (std::regex_search(text, m, createTable)) return "create " + m[1].str();
  if (std::regex_search(text, m, createIndex)) return "index " + m[1].str();
  if (std::regex_search(text, m, dropTable)) return "drop " + m[1].str();
  if (std::regex_search(text, m, tableInfo)) return "check " + m[1].str();
  if (std::regex_search(text, m, deleteFrom)) return "dedupe " + m[1].str();
  if (text.rfind("PRAGMA", 0) == 0) return {};
  return "other: " + text;
}

std::vector<std::string> adds(const std::string& table, std::initializer_list<const char*> columns) {
  std::vector<std::string> out;
  for (auto c : columns) out.push_back("add " + table + "." + c);
  return out;
}

std::vector<std::string> creates(std::initializer_list<const char*> tables) {
  std::vector<std::string> out;
  for (auto t : tables) out.push_back(std::string("create ") + t);
  return out;
}

std::vector<std::string> joined(std::initializer_list<std::vector<std::string>> parts) {
  std::vector<std::string> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

TEST_F(UpgradeTest, EveryStepRunsItsOperationsInTheirOrder) {
  const auto sampleDrops = [] {
    std::vector<std::string> out = {"drop generic_period_entities"};
    for (auto c : {"altitude_samples", "position_samples", "distance_samples", "speed_samples", "cadence_samples",
                   "power_samples", "hr_samples", "rr_samples"})
      out.push_back(std::string("drop column training_session_laps.") + c);
    for (auto c : {"hrv_samples", "stress_samples", "heart_rate_samples"})
      out.push_back(std::string("drop column garmin_sleeps.") + c);
    for (auto c : {"heart_rate_samples", "hrv_samples", "breathing_samples"})
      out.push_back(std::string("drop column polar_sleeps.") + c);
    for (auto c : {"heart_rate", "heart_rate_start", "heart_rate_interval", "hrv", "hrv_start", "hrv_interval",
                   "movement30_sec"})
      out.push_back(std::string("drop column oura_sleeps.") + c);
    return out;
  }();
  std::vector<std::string> deviceIds;
  for (auto t : {"garmin_sleeps", "oura_sleeps", "apple_health_sleeps", "oura_activity_summary",
                 "polar_activity_summary", "garmin_daily_activity_entities", "apple_health_activities",
                 "garmin_stress_entities", "oura_stress_entities", "polar_cardio_load_entities"})
    deviceIds.push_back(std::string("add ") + t + ".device_id");
  deviceIds.push_back("add devices.manufacturer_id");
  const auto trainingEffects = {"exercise_load", "primary_benefit", "anaerobic_training_effect",
                                "aerobic_training_effect"};
  const auto heartRates = {"average_heart_rate", "max_heart_rate", "min_heart_rate"};
  const auto strides = {"strides_total", "stride_length_average"};

  // from-version -> the operations of its step, in order
  const std::map<int, std::vector<std::string>> expected = {
      {4, adds("training_sessions",
               {"polar_cardio_load", "polar_muscle_load", "polar_perceived_load", "polar_rpe",
                "polar_cardio_load_interpretation", "polar_muscle_load_interpretation",
                "polar_perceived_load_interpretation", "user_rpe", "protein_percentage", "fat_percentage",
                "carbs_percentage", "running_index", "hr_zone1", "hr_zone2", "hr_zone3", "hr_zone4", "hr_zone5",
                "hr_zone6", "hr_zone7", "hr_zone8", "start_time_utc_offset"})},
      {5, creates({"garmin_sleeps"})},
      {6, creates({"garmin_daily_activity_entities"})},
      {7, joined({adds("training_sessions", trainingEffects), adds("training_session_sessions", trainingEffects)})},
      {8, creates({"garmin_stress_entities"})},
      {9, adds("tags", {"session_id"})},
      {10, creates({"custom_metric_manual_input_values"})},
      {11, adds("training_session_laps", {"rr_samples"})},
      {12, creates({"generic_period_entities"})},
      {13, adds("polar_activity_summary",
                {"inactivity_alert_count", "sedentary_time_seconds", "non_wear_time_seconds",
                 "light_activity_time_seconds", "moderate_activity_time_seconds", "high_activity_time_seconds",
                 "average_met_minutes", "equivalent_walking_distance_meters"})},
      {14, adds("polar_sleeps", {"heart_rate_min", "heart_rate_max", "beat_to_beat_min", "beat_to_beat_max",
                                 "hrv_min", "hrv_max", "breathing_rate_min", "breathing_rate_max"})},
      {15, joined({adds("polar_activity_summary", heartRates), adds("oura_activity_summary", heartRates)})},
      {16, adds("oura_sleeps", {"min_heart_rate", "max_heart_rate", "min_hrv", "max_hrv"})},
      {17, creates({"session_links"})},
      {18, creates({"template_tags"})},
      {19, creates({"apple_health_sleeps", "apple_health_workouts", "apple_health_vitals", "apple_health_activities"})},
      {20, adds("garmin_sleeps", {"hrv_average", "hrv_min", "hrv_max", "hrv_samples", "stress_average", "stress_min",
                                  "stress_max", "stress_samples", "heart_rate_samples"})},
      {21, adds("apple_health_activities", {"source_name"})},
      {22, sampleDrops},
      {23, adds("training_sessions", {"day"})},
      {24, deviceIds},
      {25, creates({"training_session_devices"})},
      {26, {"drop apple_health_workouts"}},
      {27, joined({adds("training_sessions", {"vo2_max"}), adds("training_session_sessions", {"vo2_max"}),
                   adds("apple_health_sleeps", {"latency", "rem_sleep_percentage", "deep_sleep_percentage",
                                                "light_sleep_percentage", "awake_percentage",
                                                "unrecognized_sleep_duration"}),
                   creates({"intervals_sleeps", "intervals_stresses", "intervals_sensing_entities"})})},
      {28, joined({adds("intervals_sensing_entities", {"vo2max", "hrv_sdnn", "sp_o2"}),
                   creates({"intervals_activity_metrics"})})},
      {29, adds("training_sessions", {"hr_pace_factor", "hr_power_factor", "decoupling", "running_economy"})},
      {30, adds("apple_health_sleeps", {"heart_rate_avg", "heart_rate_min", "heart_rate_max", "hrv_avg", "hrv_min",
                                        "hrv_max", "breathing_rate_avg", "breathing_rate_min",
                                        "breathing_rate_max"})},
      {31, creates({"saved_routes", "route_sections", "section_efforts", "route_session_matches"})},
      {32, joined({adds("training_sessions", strides), adds("training_session_sessions", strides),
                   adds("training_session_laps", strides)})},
      {33, {"check apple_health_vitals", "add apple_health_vitals.device_id", "create power_best_efforts",
            "index idx_power_best_efforts_session_id", "index idx_power_best_efforts_sport_duration_start"}},
      {34, {"check apple_health_vitals"}},
      {35, creates({"capacity_estimates"})},
      {36, creates({"apple_health_body_metrics"})},
      {37, creates({"race_results"})},
      {38, {"create zone_revisions", "create zone_definitions", "create capacity_revisions",
            "add training_sessions.zone_revision_id", "index idx_zone_definitions_revision_id",
            "index idx_capacity_revisions_revision_id", "index idx_training_sessions_zone_revision_id"}},
      {39, {"index idx_training_sessions_start_time", "index idx_oura_sleeps_type_bedtime_end",
            "index idx_garmin_sleeps_calendar_date", "index idx_polar_sleeps_start_time",
            "index idx_apple_health_sleeps_bedtime_end", "index idx_route_sections_route_sort",
            "index idx_section_efforts_section_id", "index idx_section_efforts_session_id",
            "index idx_route_session_matches_session_id"}},
      {40, {"add training_sessions.name", "create sync_records", "index idx_sync_records_domain_key",
            "create pending_session_overrides"}},
      {41, {"create training_session_templates", "create local_storage_migrations", "dedupe template_tags",
            "rebuild template_tags"}},
      {42, creates({"custom_metric_definitions", "saved_filters", "planned_training_sessions",
                    "planned_session_tags"})},
      {43, creates({"dashboards", "saved_metric_views", "route_plans", "athlete_settings", "planning_settings"})},
  };

  std::map<int, std::vector<std::string>> seen;
  bool inRebuild = false;
  auto db = sql::Connection::open(writeFile(4));
  migration::upgradeSchema(*db, 4, 44, {[&](int from, std::string_view sql) {
                             if (auto op = operationOf(sql, inRebuild); !op.empty()) seen[from].push_back(op);
                           }});
  EXPECT_EQ(userVersion(*db), 44);
  for (const auto& [from, operations] : expected) EXPECT_EQ(seen[from], operations) << "step from " << from;
  EXPECT_EQ(seen.size(), expected.size());
}

TEST_F(UpgradeTest, GuardedDeviceColumnIsAddedOnlyWhenMissing) {
  struct Case {
    bool alreadyThere;
    std::vector<int> stepsThatAdd;  // from-versions whose step ran the ALTER TABLE
  };
  for (const Case& c : {Case{false, {33}}, Case{true, {}}}) {
    const std::string name = c.alreadyThere ? "with" : "without";
    auto db = sql::Connection::open(writeFile(33, name));
    if (c.alreadyThere)
      db->exec("ALTER TABLE apple_health_vitals ADD COLUMN device_id INTEGER NULL REFERENCES devices(id)");
    auto rows = readAllRows(*db).at("apple_health_vitals");
    if (!c.alreadyThere)
      for (auto& row : rows) row["device_id"] = "NULL";  // the added column, empty in every stored row
    std::vector<int> adding;
    migration::upgradeSchema(*db, 33, 35, {[&](int from, std::string_view sql) {
                               if (sql.find("ADD COLUMN device_id") != std::string_view::npos) adding.push_back(from);
                             }});
    EXPECT_EQ(adding, c.stepsThatAdd) << name;
    EXPECT_EQ(userVersion(*db), 35);
    EXPECT_EQ(db->select("SELECT 1 FROM pragma_table_info('apple_health_vitals') WHERE name = 'device_id'").size(),
              1u);
    EXPECT_EQ(readAllRows(*db).at("apple_health_vitals"), rows) << name;
  }
}

TEST_F(UpgradeTest, StepsThatMayFindTheirWorkDoneLeaveWhatIsThere) {
  struct Case {
    int version;
    const char* prepare;  // run on the file before the step
    const char* table;    // the table the step would create or drop
    bool kept;            // whether that table is there afterwards, as it was
    std::vector<std::string> created;  // tables the step creates beside it
  };
  const Case cases[] = {
      // A dashboards table of another shape, with a row, stays as it is.
      {43,
       "CREATE TABLE dashboards (id TEXT PRIMARY KEY, note TEXT); INSERT INTO dashboards VALUES ('d1', 'kept')",
       "dashboards",
       true,
       {"saved_metric_views", "route_plans", "athlete_settings", "planning_settings"}},
      // A file without generic_period_entities passes the drop.
      {22, "DROP TABLE generic_period_entities", "generic_period_entities", false, {}},
  };
  for (const auto& c : cases) {
    const std::string name = "v" + std::to_string(c.version) + c.table;
    auto db = sql::Connection::open(writeFile(c.version, name));
    db->exec(c.prepare);
    auto tableSql = [&](const std::string& table) {
      auto rows = db->select("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?", {table});
      return rows.empty() ? std::string() : rows.front().requireText("sql");
    };
    const std::string before = tableSql(c.table);
    const auto rowsBefore = readAllRows(*db)[c.table];

    migration::upgradeSchema(*db, c.version, c.version + 1);

    EXPECT_EQ(userVersion(*db), c.version + 1) << name;
    EXPECT_EQ(tableSql(c.table), c.kept ? before : std::string()) << name;
    if (c.kept) {
      EXPECT_EQ(readAllRows(*db).at(c.table), rowsBefore) << name;
    }
    for (const auto& table : c.created) EXPECT_NE(tableSql(table), "") << name << ": " << table;
  }
}

TEST_F(UpgradeTest, AStepAnotherConnectionAlreadyAppliedIsSkipped) {
  // This connection read version 25 before another one took the file to 30.
  const auto path = writeFile(30);
  std::vector<int> stepsRun;
  migration::UpgradeOptions options{[&](int from, std::string_view sql) {
    if (sql.find("PRAGMA user_version") == 0) stepsRun.push_back(from);
  }};
  auto db = sql::Connection::open(path);
  migration::upgradeSchema(*db, 25, 44, options);
  EXPECT_EQ(userVersion(*db), 44);
  ASSERT_FALSE(stepsRun.empty());
  EXPECT_EQ(stepsRun.front(), 30);
  EXPECT_EQ(stepsRun.size(), 14u);
}

TEST_F(UpgradeTest, TwoOpeningsOfOneFileApplyEveryStepOnce) {
  writeFile(4);
  std::mutex mutex;
  std::map<int, int> applied;
  UpgradeHookGuard hook({[&](int from, std::string_view sql) {
    if (sql.find("PRAGMA user_version") != 0) return;
    std::lock_guard lock(mutex);
    ++applied[from];
  }});
  std::string errors[2];
  std::thread first([&] { errors[0] = open(folder()); });
  std::thread second([&] { errors[1] = open(folder()); });
  first.join();
  second.join();
  EXPECT_EQ(errors[0], "");
  EXPECT_EQ(errors[1], "");
  ASSERT_EQ(applied.size(), 40u);
  for (const auto& [from, times] : applied) EXPECT_EQ(times, 1) << "step from " << from;
  auto db = sql::Connection::open(file());
  EXPECT_EQ(userVersion(*db), 44);
  EXPECT_EQ(db->select("PRAGMA integrity_check").front().requireText("integrity_check"), "ok");
}

// Two openings of an empty data folder at once: the later one finds the schema the earlier one created.
TEST_F(UpgradeTest, TwoOpeningsOfANewFileBothSucceed) {
  for (int round = 0; round < 20; ++round) {
    const std::string name = "new" + std::to_string(round);
    QDir().mkpath(QString::fromStdString(folder(name)));
    std::string errors[2];
    std::thread first([&] { errors[0] = open(folder(name)); });
    std::thread second([&] { errors[1] = open(folder(name)); });
    first.join();
    second.join();
    EXPECT_EQ(errors[0], "") << "round " << round;
    EXPECT_EQ(errors[1], "") << "round " << round;
    EXPECT_EQ(userVersion(*sql::Connection::open(file(name))), 44);
  }
}

TEST_F(UpgradeTest, RebuildKeepsTheConnectionsForeignKeySetting) {
  for (const bool enforced : {true, false}) {
    const std::string name = enforced ? "on" : "off";
    const auto path = writeFile(41, name);
    auto db = sql::Connection::open(path);
    db->exec(enforced ? "PRAGMA foreign_keys = ON" : "PRAGMA foreign_keys = OFF");
    migration::upgradeSchema(*db, 41, 42);
    EXPECT_EQ(db->select("PRAGMA foreign_keys").front().requireInt("foreign_keys"), enforced ? 1 : 0);
    EXPECT_EQ(db->select("PRAGMA legacy_alter_table").front().requireInt("legacy_alter_table"), 0);
    EXPECT_EQ(userVersion(*db), 42);
  }
}

TEST_F(UpgradeTest, RebuildKeepsTheIndexesTriggersAndViewsOnTheTable) {
  auto db = sql::Connection::open(writeFile(41));
  db->exec(
      "CREATE INDEX idx_template_tags_created ON template_tags (created_date);"
      "CREATE TABLE tag_log (template_id TEXT);"
      "CREATE TRIGGER template_tags_logged AFTER INSERT ON template_tags BEGIN "
      "INSERT INTO tag_log VALUES (new.template_id); END;"
      "CREATE VIEW template_tag_count AS SELECT COUNT(*) AS n FROM template_tags;");
  auto objects = [&] {
    std::map<std::string, std::string> out;
    for (const auto& r : db->select("SELECT name, sql FROM sqlite_master WHERE name IN ('idx_template_tags_created', "
                                    "'template_tags_logged', 'template_tag_count')"))
      out[r.requireText("name")] = r.requireText("sql");
    return out;
  };
  const auto before = objects();
  ASSERT_EQ(before.size(), 3u);

  migration::upgradeSchema(*db, 41, 42);

  EXPECT_EQ(objects(), before);
  const auto count = [&] { return db->select("SELECT n FROM template_tag_count").front().requireInt("n"); };
  const int64_t tags = count();
  db->exec("INSERT INTO template_tags (id, template_id, abstract_tag_id, created_date) "
           "SELECT 'new', 'another template', abstract_tag_id, 1 FROM template_tags LIMIT 1");
  EXPECT_EQ(count(), tags + 1);
  EXPECT_EQ(db->select("SELECT 1 FROM tag_log WHERE template_id = 'another template'").size(), 1u);
}

TEST_F(UpgradeTest, DowngradeAndUnknownVersionsAreRefusedBeforeAnyStatement) {
  const auto path = writeFile(30);
  auto db = sql::Connection::open(path);
  const auto before = readStoredState(*db);
  EXPECT_THROW(migration::upgradeSchema(*db, 30, 29), StateError);
  try {
    migration::upgradeSchema(*db, 2, 44);
    FAIL();
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Unknown migration from 2");
  }
  EXPECT_EQ(readStoredState(*db), before);
}

}  // namespace
}  // namespace kestrun
