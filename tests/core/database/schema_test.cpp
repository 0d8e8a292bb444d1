// A new file against the table definitions: every table's stored SQL and column list, the creation
// order and the indexes. The expectations come from the same data the DDL is generated from, plus a few
// literal texts that pin the generator itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/data/database/generated/training_tables.h"
#include "core/data/database/kestrun_database.h"
#include "core/kernel/errors.h"
#include "core/data/database/schema/schema_catalog.h"
#include "database_fixture.h"

namespace kestrun {
namespace {

using testing::DatabaseTest;

std::string storedFormOf(const schema::TableLayout& layout) {
  // SQLite keeps the statement without "IF NOT EXISTS" and without the final semicolon.
  std::string sql = layout.createSql();
  const std::string prefix = "CREATE TABLE IF NOT EXISTS ";
  return "CREATE TABLE " + sql.substr(prefix.size(), sql.size() - prefix.size() - 1);
}

std::vector<std::string> names(const std::vector<sql::Row>& rows) {
  std::vector<std::string> out;
  for (const auto& r : rows) out.push_back(r.requireText("name"));
  return out;
}

TEST_F(DatabaseTest, NewFileHoldsEveryCurrentTableInCreationOrder) {
  std::vector<std::string> expected;
  for (auto layout : schema::tablesAt(44)) expected.emplace_back(layout->name);
  const auto stored = names(db().select(
      "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"));
  EXPECT_EQ(stored, expected);
}

TEST_F(DatabaseTest, EveryTableMatchesItsCurrentLayout) {
  for (auto layout : schema::tablesAt(44)) {
    SCOPED_TRACE(std::string(layout->name));
    const auto master = db().select("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?",
                                    {std::string(layout->name)});
    ASSERT_EQ(master.size(), 1u);
    EXPECT_EQ(master.front().requireText("sql"), storedFormOf(*layout));

    const auto info = db().select("SELECT name, type, \"notnull\" AS nn, dflt_value, pk FROM pragma_table_info(?)",
                                  {std::string(layout->name)});
    ASSERT_EQ(info.size(), layout->columns.size());
    const auto key = layout->primaryKey();
    for (size_t i = 0; i < info.size(); ++i) {
      const auto& column = layout->columns[i];
      SCOPED_TRACE(std::string(column.name));
      EXPECT_EQ(info[i].requireText("name"), column.name);
      EXPECT_EQ(info[i].requireText("type"), column.sqlType());
      EXPECT_EQ(info[i].requireInt("nn") != 0, column.notNull);
      // SQLite reports a parenthesised default without its outer parentheses.
      std::string_view expectedDefault = column.defaultExpr;
      if (expectedDefault.starts_with('(')) expectedDefault = expectedDefault.substr(1, expectedDefault.size() - 2);
      EXPECT_EQ(info[i].readText("dflt_value").value_or(""), expectedDefault);
      int64_t keyPosition = 0;
      for (size_t k = 0; k < key.size(); ++k)
        if (key[k] == column.name) keyPosition = static_cast<int64_t>(k) + 1;
      EXPECT_EQ(info[i].requireInt("pk"), keyPosition);
    }
  }
}

TEST(SchemaDefinitions, LiteralTextsOfTheTrainingTables) {
  EXPECT_EQ(schema::currentLayout("training_session_devices")->createSql(),
            "CREATE TABLE IF NOT EXISTS \"training_session_devices\" (\"session_id\" TEXT NOT NULL REFERENCES "
            "training_sessions(id)ON DELETE CASCADE, \"device_id\" INTEGER NOT NULL REFERENCES devices(id), "
            "\"device_role\" TEXT NOT NULL, \"source_device_name\" TEXT NULL, \"source_device_serial\" TEXT NULL, "
            "PRIMARY KEY(session_id, device_id));");
  EXPECT_EQ(schema::currentLayout("devices")->createSql(),
            "CREATE TABLE IF NOT EXISTS \"devices\" (\"id\" INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, "
            "\"serial_number\" TEXT NOT NULL, \"manufacturer_id\" TEXT NULL, \"manufacturer\" TEXT NOT NULL, "
            "\"product\" TEXT NOT NULL, \"device_type\" TEXT NOT NULL);");
  struct Count {
    const char* table;
    size_t columns;
  };
  for (const Count c : {Count{"devices", 6}, Count{"training_sessions", 61}, Count{"training_session_sessions", 32},
                        Count{"training_session_laps", 28}, Count{"training_session_devices", 5}}) {
    ASSERT_NE(schema::currentLayout(c.table), nullptr) << c.table;
    EXPECT_EQ(schema::currentLayout(c.table)->columns.size(), c.columns) << c.table;
  }
  const auto* sessions = schema::currentLayout("training_sessions");
  EXPECT_EQ(sessions->column("start_time")->kind, schema::ColumnKind::dateTime);
  EXPECT_EQ(sessions->column("zone_revision_id")->constraint, "REFERENCES zone_revisions(id)");
  EXPECT_EQ(sessions->primaryKey(), std::vector<std::string_view>{"id"});
  EXPECT_EQ(schema::currentLayout("training_session_devices")->primaryKey(),
            (std::vector<std::string_view>{"session_id", "device_id"}));
}

// The 51 tables of a new file in creation order, with their column counts as the table definitions state
// them; the expectations are written out here, independent of the data the DDL comes from.
TEST_F(DatabaseTest, NewFileHasThe51TablesWithTheirColumnCounts) {
  struct Expected {
    const char* table;
    int64_t columns;
  };
  const std::vector<Expected> expected = {
      {"devices", 6}, {"oura_sleeps", 47}, {"zone_revisions", 8}, {"training_sessions", 61},
      {"training_session_sessions", 32}, {"training_session_laps", 28}, {"training_session_devices", 5},
      {"polar_sleeps", 37}, {"garmin_sleeps", 33}, {"apple_health_sleeps", 32}, {"apple_health_vitals", 9},
      {"apple_health_activities", 12}, {"oura_activity_summary", 36}, {"enabled_pro_integrations", 2},
      {"tags", 9}, {"abstract_tags", 5}, {"oura_stress_entities", 10}, {"oura_sensing_entities", 6},
      {"polar_activity_summary", 21}, {"polar_cardio_load_entities", 13}, {"polar_sensing_entities", 21},
      {"intervals_stresses", 7}, {"intervals_sensing_entities", 8}, {"intervals_sleeps", 8},
      {"intervals_activity_metrics", 4}, {"garmin_daily_activity_entities", 31}, {"garmin_stress_entities", 7},
      {"custom_metric_manual_input_values", 6}, {"custom_metric_definitions", 11}, {"saved_filters", 6},
      {"dashboards", 8}, {"saved_metric_views", 6}, {"route_plans", 11}, {"athlete_settings", 24},
      {"planning_settings", 7}, {"session_links", 6}, {"planned_training_sessions", 16},
      {"planned_session_tags", 4}, {"template_tags", 4}, {"training_session_templates", 22},
      {"local_storage_migrations", 2}, {"saved_routes", 15}, {"route_sections", 13}, {"section_efforts", 15},
      {"route_session_matches", 4}, {"power_best_efforts", 8}, {"capacity_estimates", 7},
      {"apple_health_body_metrics", 9}, {"race_results", 11}, {"zone_definitions", 8}, {"capacity_revisions", 5},
  };
  ASSERT_EQ(expected.size(), 51u);
  const auto tables = db().select(
      "SELECT name, (SELECT COUNT(*) FROM pragma_table_info(m.name)) AS columns FROM sqlite_master m "
      "WHERE type = 'table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid");
  ASSERT_EQ(tables.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(tables[i].requireText("name"), expected[i].table) << i;
    EXPECT_EQ(tables[i].requireInt("columns"), expected[i].columns) << expected[i].table;
  }
}

TEST_F(DatabaseTest, NewFileHasTheDeclaredOpenHookAndPowerCurveIndexes) {
  const auto rows = db().select("SELECT name, sql FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY rowid");
  std::vector<std::string> stored;
  for (const auto& r : rows) stored.push_back(r.requireText("sql"));
  const std::vector<std::string> expected = {
      "CREATE INDEX idx_oura_sleeps_type_bedtime_end ON oura_sleeps (type, bedtime_end)",
      "CREATE INDEX idx_training_sessions_start_time ON training_sessions (start_time)",
      "CREATE INDEX idx_polar_sleeps_start_time ON polar_sleeps (start_time)",
      "CREATE INDEX idx_garmin_sleeps_calendar_date ON garmin_sleeps (calendar_date)",
      "CREATE INDEX idx_apple_health_sleeps_bedtime_end ON apple_health_sleeps (bedtime_end)",
      "CREATE INDEX idx_route_sections_route_sort ON route_sections (route_id, sort_order)",
      "CREATE INDEX idx_section_efforts_section_id ON section_efforts (section_id)",
      "CREATE INDEX idx_section_efforts_session_id ON section_efforts (session_id)",
      "CREATE INDEX idx_route_session_matches_session_id ON route_session_matches (session_id)",
      "CREATE INDEX idx_zone_definitions_revision_id ON zone_definitions (zone_revision_id)",
      "CREATE INDEX idx_capacity_revisions_revision_id ON capacity_revisions (zone_revision_id)",
      "CREATE INDEX idx_training_sessions_zone_revision_id ON training_sessions (zone_revision_id)",
      "CREATE INDEX idx_power_best_efforts_session_id ON power_best_efforts (session_id)",
      "CREATE INDEX idx_power_best_efforts_sport_duration_start ON power_best_efforts (sport_type, "
      "duration_seconds, session_start_at)",
  };
  EXPECT_EQ(stored, expected);
  const auto entities = KestrunDatabase::allSchemaEntities();
  ASSERT_EQ(entities.size(), 60u);
  EXPECT_EQ(entities[50].name, "capacity_revisions");
  EXPECT_EQ(entities[51].name, "idx_oura_sleeps_type_bedtime_end");
  EXPECT_EQ(KestrunDatabase::idxRouteSessionMatchesSessionId().statement, expected[8]);
}

TEST(SchemaDefinitions, ConstraintTextsAsTheHistoryWritesThem) {
  struct Case {
    const char* table;
    const char* column;
    const char* constraint;
    const char* defaultExpr;
  };
  for (const Case c : {
           Case{"oura_sleeps", "low_battery_alert", "CHECK (low_battery_alert IN (0, 1))", ""},
           Case{"oura_sleeps", "device_id", "REFERENCES devices(id)", ""},
           Case{"power_best_efforts", "session_id", "REFERENCES training_sessions(id)ON DELETE CASCADE", ""},
           Case{"power_best_efforts", "created_at", "DEFAULT (CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))",
                "(CAST(strftime('%s', CURRENT_TIMESTAMP) AS INTEGER))"},
           Case{"capacity_estimates", "session_id", "REFERENCES training_sessions(id)ON DELETE SET NULL", ""},
           Case{"section_efforts", "is_personal_best", "DEFAULT 0 CHECK (is_personal_best IN (0, 1))", "0"},
           Case{"training_session_templates", "structure_display_unit", "DEFAULT 'meter'", "'meter'"},
           Case{"enabled_pro_integrations", "name", "UNIQUE", ""},
           Case{"template_tags", "abstract_tag_id", "REFERENCES abstract_tags(id)", ""},
       }) {
    const auto* column = schema::currentLayout(c.table)->column(c.column);
    ASSERT_NE(column, nullptr) << c.table << "." << c.column;
    EXPECT_EQ(column->constraint, c.constraint) << c.table << "." << c.column;
    EXPECT_EQ(column->defaultExpr, c.defaultExpr) << c.table << "." << c.column;
  }
  EXPECT_EQ(std::vector<std::string_view>(schema::currentLayout("template_tags")->constraints.begin(),
                                          schema::currentLayout("template_tags")->constraints.end()),
            (std::vector<std::string_view>{"PRIMARY KEY(id)", "UNIQUE(template_id, abstract_tag_id)"}));
  EXPECT_TRUE(schema::currentLayout("enabled_pro_integrations")->constraints.empty());
  EXPECT_EQ(schema::layoutAt("routes", 44), nullptr);
  EXPECT_NE(schema::layoutAt("routes", 11), nullptr);
}

TEST_F(DatabaseTest, PlaceholderDeviceExistsAndNothingElse) {
  const auto rows = db().devices().select();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().id, kPlaceholderDeviceId);
  EXPECT_EQ(db().select("SELECT COUNT(*) AS c FROM training_sessions").front().requireInt("c"), 0);
}

}  // namespace
}  // namespace kestrun
