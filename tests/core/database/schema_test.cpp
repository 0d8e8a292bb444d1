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

TEST_F(DatabaseTest, PlaceholderDeviceExistsAndNothingElse) {
  const auto rows = db().devices().select();
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows.front().id, kPlaceholderDeviceId);
  EXPECT_EQ(db().select("SELECT COUNT(*) AS c FROM training_sessions").front().requireInt("c"), 0);
}

}  // namespace
}  // namespace kestrun
