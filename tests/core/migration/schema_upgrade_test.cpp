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
  if (version <= 22) EXPECT_EQ(before.erase("generic_period_entities"), version >= 13 ? 1u : 0u);
  if (version <= 26) EXPECT_EQ(before.erase("apple_health_workouts"), version >= 20 ? 1u : 0u);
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
        if (!kept[i].count(column))
          EXPECT_TRUE(version <= 22 && kDroppedAt23.count(table + "." + column)) << table << "." << column
                                                                                  << " was lost";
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
