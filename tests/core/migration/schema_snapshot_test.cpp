// The snapshots of past schema versions: which tables and indexes each holds, in which order, the
// layouts of their tables, and the DDL made from them.
#include "core/data/database/migration/schema_snapshot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "core/data/database/kestrun_database.h"
#include "core/kernel/errors.h"

namespace kestrun::migration {
namespace {

std::vector<std::string> tableNames(const SchemaSnapshot& s) {
  std::vector<std::string> out;
  for (auto t : s.tables()) out.emplace_back(t->name);
  return out;
}

std::vector<std::string> columnNames(int version, std::string_view table) {
  std::vector<std::string> out;
  for (const auto& c : SchemaSnapshot(version).table(table).columns) out.emplace_back(c.name);
  return out;
}

TEST(SchemaSnapshot, TableAndIndexCountOfEveryVersion) {
  // version -> tables
  const std::map<int, size_t> tables = {{5, 16},  {6, 17},  {7, 18},  {8, 18},  {9, 19},  {10, 19}, {11, 20}, {12, 19},
                                        {13, 20}, {14, 20}, {15, 20}, {16, 20}, {17, 20}, {18, 21}, {19, 22}, {20, 26},
                                        {21, 26}, {22, 26}, {23, 25}, {24, 25}, {25, 25}, {26, 26}, {27, 25}, {28, 28},
                                        {29, 29}, {30, 29}, {31, 29}, {32, 33}, {33, 33}, {34, 34}, {35, 34}, {36, 35},
                                        {37, 36}, {38, 37}, {39, 40}, {40, 40}, {41, 40}, {42, 42}, {43, 46}, {44, 51}};
  for (const auto& [version, count] : tables) {
    const SchemaSnapshot s(version);
    EXPECT_EQ(s.tables().size(), count) << "version " << version;
    EXPECT_EQ(s.indexes().size(), version >= 40 ? 9u : 0u) << "version " << version;
  }
  EXPECT_EQ(SchemaSnapshot(44).createStatements().size(), 60u);
  EXPECT_EQ(SchemaSnapshot(40).createStatements().size(), 49u);
  EXPECT_EQ(SchemaSnapshot(5).createStatements().size(), 16u);
  EXPECT_EQ(tableNames(SchemaSnapshot(5)),
            (std::vector<std::string>{"routes", "oura_sleeps", "devices", "training_sessions",
                                      "training_session_sessions", "training_session_laps", "polar_sleeps",
                                      "oura_activity_summary", "enabled_pro_integrations", "tags", "abstract_tags",
                                      "oura_stress_entities", "oura_sensing_entities", "polar_activity_summary",
                                      "polar_cardio_load_entities", "polar_sensing_entities"}));
}

TEST(SchemaSnapshot, Version44IsWhatANewFileIsCreatedWith) {
  auto created = newFileStatements();
  ASSERT_GE(created.size(), 60u);
  created.resize(60);
  EXPECT_EQ(SchemaSnapshot(44).createStatements(), created);
}

TEST(SchemaSnapshot, OuraSleepsStandsBeforeDevicesUpToVersion24) {
  for (int version : {5, 24, 25, 44}) {
    const auto names = tableNames(SchemaSnapshot(version));
    const auto oura = std::find(names.begin(), names.end(), "oura_sleeps");
    const auto devices = std::find(names.begin(), names.end(), "devices");
    EXPECT_EQ(oura < devices, version <= 24) << "version " << version;
  }
}

TEST(SchemaSnapshot, NeighbouringVersionsDifferOnlyWhereAStepChangedSomething) {
  auto statements = [](int v) { return SchemaSnapshot(v).createStatements(); };
  EXPECT_EQ(statements(35), statements(34));
  auto forty = statements(40);
  EXPECT_EQ(std::vector<std::string>(forty.begin(), forty.begin() + 40), statements(39));
  const SchemaSnapshot s40(40), s41(41);
  for (size_t i = 0; i < s40.tables().size(); ++i) {
    EXPECT_EQ(s40.tables()[i]->name, s41.tables()[i]->name);
    EXPECT_EQ(s40.tables()[i]->createSql() == s41.tables()[i]->createSql(),
              s40.tables()[i]->name != "training_sessions")
        << s40.tables()[i]->name;
  }
  // Version 28 restates every table in the single-text form; for garmin_stress_entities only the spelling
  // of the reference changes.
  EXPECT_NE(SchemaSnapshot(27).table("garmin_stress_entities").createSql().find("REFERENCES devices (id)"),
            std::string::npos);
  EXPECT_NE(SchemaSnapshot(28).table("garmin_stress_entities").createSql().find("REFERENCES devices(id)"),
            std::string::npos);
}

TEST(SchemaSnapshot, ColumnCountsOfLayoutsAcrossTheHistory) {
  struct Case {
    const char* table;
    int version;
    size_t columns;
  };
  for (const Case c : {
           Case{"devices", 24, 5},
           Case{"devices", 25, 6},
           Case{"training_sessions", 5, 47},
           Case{"training_sessions", 8, 51},
           Case{"training_sessions", 40, 60},
           Case{"training_sessions", 41, 61},
           Case{"training_session_sessions", 7, 25},
           Case{"training_session_sessions", 33, 32},
           Case{"training_session_laps", 11, 33},
           Case{"training_session_laps", 12, 34},
           Case{"training_session_laps", 23, 26},
           Case{"training_session_laps", 33, 28},
           Case{"oura_sleeps", 16, 49},
           Case{"oura_sleeps", 17, 53},
           Case{"oura_sleeps", 23, 46},
           Case{"oura_sleeps", 25, 47},
           Case{"oura_activity_summary", 15, 32},
           Case{"oura_activity_summary", 16, 35},
           Case{"polar_sleeps", 14, 32},
           Case{"polar_sleeps", 15, 40},
           Case{"polar_sleeps", 23, 37},
           Case{"polar_activity_summary", 13, 9},
           Case{"polar_activity_summary", 14, 17},
           Case{"polar_activity_summary", 16, 20},
           Case{"polar_activity_summary", 25, 21},
           Case{"garmin_sleeps", 6, 26},
           Case{"garmin_sleeps", 21, 35},
           Case{"garmin_sleeps", 23, 32},
           Case{"garmin_sleeps", 25, 33},
           Case{"garmin_daily_activity_entities", 7, 30},
           Case{"apple_health_sleeps", 20, 16},
           Case{"apple_health_sleeps", 25, 17},
           Case{"apple_health_sleeps", 28, 23},
           Case{"apple_health_sleeps", 31, 32},
           Case{"apple_health_workouts", 26, 15},
           Case{"apple_health_vitals", 33, 8},
           Case{"apple_health_vitals", 34, 9},
           Case{"apple_health_activities", 22, 11},
           Case{"intervals_sensing_entities", 28, 5},
           Case{"intervals_sensing_entities", 29, 8},
           Case{"generic_period_entities", 13, 4},
           Case{"tags", 9, 8},
           Case{"tags", 10, 9},
       }) {
    EXPECT_EQ(SchemaSnapshot(c.version).table(c.table).columns.size(), c.columns) << c.table << " at " << c.version;
  }
}

TEST(SchemaSnapshot, DeclaredPositionsOfMovedAndAddedColumns) {
  const auto garmin7 = columnNames(7, "garmin_daily_activity_entities");
  const auto garmin21 = columnNames(21, "garmin_daily_activity_entities");
  EXPECT_EQ(garmin7[12], "moderate_intensity_duration_in_seconds");
  EXPECT_EQ(garmin7[13], "vigorous_intensity_duration_in_seconds");
  EXPECT_EQ(garmin21[22], "moderate_intensity_duration_in_seconds");
  EXPECT_EQ(garmin21[23], "vigorous_intensity_duration_in_seconds");
  EXPECT_EQ(garmin21[12], "floors_climbed");
  EXPECT_EQ(columnNames(10, "tags")[6], "session_id");
  EXPECT_EQ(columnNames(25, "devices")[2], "manufacturer_id");
  EXPECT_EQ(columnNames(41, "training_sessions")[7], "name");
  EXPECT_EQ(columnNames(24, "training_sessions")[3], "day");
  const auto polar15 = columnNames(15, "polar_sleeps");
  EXPECT_EQ(std::vector<std::string>(polar15.begin() + 22, polar15.begin() + 26),
            (std::vector<std::string>{"heart_rate_samples", "heart_rate_avg", "heart_rate_min", "heart_rate_max"}));
  EXPECT_EQ(polar15.back(), "breathing_samples");
  const auto oura17 = columnNames(17, "oura_sleeps");
  EXPECT_EQ(std::vector<std::string>(oura17.begin() + 3, oura17.begin() + 8),
            (std::vector<std::string>{"min_heart_rate", "max_heart_rate", "average_hrv", "min_hrv", "max_hrv"}));
}

TEST(SchemaSnapshot, ColumnLookupsAndConstraints) {
  EXPECT_THROW(SchemaSnapshot(27).column("training_sessions", "vo2_max"), StateError);
  EXPECT_EQ(SchemaSnapshot(28).column("training_sessions", "vo2_max").sqlType(), "REAL");
  EXPECT_THROW(SchemaSnapshot(23).column("training_session_laps", "rr_samples"), StateError);
  EXPECT_EQ(SchemaSnapshot(22).column("training_session_laps", "rr_samples").sqlType(), "TEXT");
  EXPECT_THROW(SchemaSnapshot(12).table("routes"), StateError);
  EXPECT_THROW(SchemaSnapshot(39).index("idx_training_sessions_start_time"), StateError);
  EXPECT_EQ(SchemaSnapshot(40).index("idx_training_sessions_start_time"),
            "CREATE INDEX idx_training_sessions_start_time ON training_sessions (start_time)");
  EXPECT_THROW(SchemaSnapshot(4), ArgumentError);
  EXPECT_THROW(SchemaSnapshot(45), ArgumentError);

  for (int version = 5; version <= 44; ++version) {
    const SchemaSnapshot s(version);
    for (auto name : {"devices", "enabled_pro_integrations", "routes"})
      if (s.hasTable(name)) {
        EXPECT_TRUE(s.table(name).constraints.empty()) << name << " at " << version;
      }
    if (s.hasTable("template_tags")) {
      EXPECT_EQ(s.table("template_tags").constraints.size(), version >= 42 ? 2u : 1u) << version;
    }
  }
}

TEST(SchemaSnapshot, DdlOfBothDeclarationForms) {
  struct Case {
    int version;
    const char* table;
    const char* column;
    const char* expected;
  };
  for (const Case c : {
           Case{25, "oura_sleeps", "device_id",
                "ALTER TABLE \"oura_sleeps\" ADD COLUMN \"device_id\" INTEGER NULL REFERENCES devices (id);"},
           Case{39, "training_sessions", "zone_revision_id",
                "ALTER TABLE \"training_sessions\" ADD COLUMN \"zone_revision_id\" TEXT NULL REFERENCES "
                "zone_revisions(id);"},
           Case{5, "training_sessions", "start_time_utc_offset",
                "ALTER TABLE \"training_sessions\" ADD COLUMN \"start_time_utc_offset\" INTEGER NULL;"},
       }) {
    const SchemaSnapshot s(c.version);
    EXPECT_EQ(addColumnSql(s.table(c.table), s.column(c.table, c.column)), c.expected);
  }
  const auto oura5 = SchemaSnapshot(5).table("oura_sleeps").createSql();
  EXPECT_NE(oura5.find("\"low_battery_alert\" INTEGER NOT NULL CHECK (\"low_battery_alert\" IN (0, 1))"),
            std::string::npos);
  EXPECT_EQ(SchemaSnapshot(13).table("generic_period_entities").createSql(),
            "CREATE TABLE IF NOT EXISTS \"generic_period_entities\" (\"timestamp\" INTEGER NOT NULL, \"value\" REAL "
            "NOT NULL, \"type\" INTEGER NOT NULL, \"integration\" INTEGER NOT NULL, PRIMARY KEY(type, integration, "
            "timestamp));");
  EXPECT_EQ(SchemaSnapshot(26).table("training_session_devices").createSql(),
            "CREATE TABLE IF NOT EXISTS \"training_session_devices\" (\"session_id\" TEXT NOT NULL REFERENCES "
            "training_sessions (id) ON DELETE CASCADE, \"device_id\" INTEGER NOT NULL REFERENCES devices (id), "
            "\"device_role\" TEXT NOT NULL, \"source_device_name\" TEXT NULL, \"source_device_serial\" TEXT NULL, "
            "PRIMARY KEY(session_id, device_id));");
  EXPECT_EQ(dropTableSql("generic_period_entities"), "DROP TABLE IF EXISTS \"generic_period_entities\";");
}

}  // namespace
}  // namespace kestrun::migration
