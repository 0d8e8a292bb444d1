#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>

#include <nlohmann/json.hpp>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/sqlite/sqlite_connection.h"
#include "core/features/agent/tools/sqlite_query_tool.h"
#include "core/kernel/errors.h"
#include "support/log_capture.h"

namespace kestrun::agent {
namespace {

constexpr const char* kRefusalText = "Invalid argument(s): Only SELECT, WITH, and PRAGMA queries are allowed";

// The store's real tables plus one small table of names, closed again before the tool opens the file.
class SqliteQueryTool : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = dir_.filePath("fixture.sqlite").toStdString();
    auto connection = sql::Connection::open(path_);
    connection->exec("BEGIN");
    for (const auto& statement : newFileStatements()) connection->exec(statement);
    connection->exec("CREATE TABLE people (name TEXT, age INTEGER, photo BLOB);"
                     "INSERT INTO people VALUES ('O''Brien', 41, x'0102'), ('Smith', 35, NULL); COMMIT;");
  }

  Json run(Json arguments, const ReadOnlyQueryLimits& limits = {}) {
    return sqliteQueryToolWith([this] { return path_; }, arguments, limits);
  }

  QByteArray fileHash() const {
    QFile file(QString::fromStdString(path_));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
  }

  QTemporaryDir dir_;
  std::string path_;
};

TEST_F(SqliteQueryTool, RefusesEveryWritingStatementAndLeavesTheFileUnchanged) {
  const QByteArray before = fileHash();
  struct Case {
    const char* sql;
    bool passesPrefix;  // reaches the read-only connection through the tool
  };
  const Case cases[] = {
      {"DELETE FROM people", false},
      {"EXPLAIN SELECT 1", false},
      {"WITH x AS (SELECT 1) DELETE FROM people", true},
      {"PRAGMA journal_mode=DELETE", true},
      {"PRAGMA writable_schema=1", true},
      {"PRAGMA query_only=0", true},
      {"PRAGMA user_version=7", true},
      {"SELECT 1; DELETE FROM people", true},
      {"select 1 -- fine\n; /* and */ DROP TABLE people", true},
      {"ATTACH 'x.db' AS x", false},
      {"WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM c) "
       "INSERT INTO people(name) SELECT n FROM c LIMIT 3",
       true},
      {"SELECT * FROM people; VACUUM", true},
  };
  for (const auto& c : cases) {
    const Json answer = run({{"sql", c.sql}});
    EXPECT_EQ(answer["success"], false) << c.sql;
    EXPECT_EQ(answer["error"], kRefusalText) << c.sql;
    EXPECT_EQ(answer["metadata"]["query"], c.sql);
    EXPECT_EQ(answer["metadata"]["parameters"], Json::array());
  }
  // The connection itself refuses what the tool's prefix test would have stopped first.
  for (const char* sql : {"DELETE FROM people", "ATTACH 'x.db' AS x", "DETACH main", "VACUUM",
                          "CREATE TABLE t (a)", "INSERT INTO people(name) VALUES ('x')", "BEGIN IMMEDIATE"}) {
    try {
      runReadOnlyQuery(path_, sql, {});
      ADD_FAILURE() << sql << " ran";
    } catch (const ArgumentError& e) {
      EXPECT_STREQ(e.what(), "Only SELECT, WITH, and PRAGMA queries are allowed") << sql;
    }
  }
  // Reads in between touch nothing either.
  EXPECT_EQ(run({{"sql", "SELECT count(*) AS n FROM people"}})["data"], Json::parse(R"([{"n":2}])"));
  EXPECT_EQ(fileHash(), before);
  EXPECT_FALSE(QFile::exists(dir_.filePath("x.db")));
}

TEST_F(SqliteQueryTool, RunsReadingStatements) {
  EXPECT_EQ(run({{"sql", "select 1"}}), Json::parse(R"({"success":true,"data":[{"1":1}]})"));
  EXPECT_EQ(run({{"sql", "  WITH x AS (SELECT 1 AS a) SELECT * FROM x"}})["data"], Json::parse(R"([{"a":1}])"));
  const Json columns = run({{"sql", "PRAGMA table_info(training_sessions)"}});
  ASSERT_EQ(columns["success"], true) << columns.dump();
  ASSERT_FALSE(columns["data"].empty());
  EXPECT_EQ(columns["data"][0]["name"], "id");
  // Every value kind comes back as stored; a byte array as its bytes, rows in database order.
  EXPECT_EQ(run({{"sql", "SELECT name, age, photo, 1.5 AS r FROM people ORDER BY age DESC"}})["data"],
            Json::parse(R"([{"name":"O'Brien","age":41,"photo":[1,2],"r":1.5},
                            {"name":"Smith","age":35,"photo":null,"r":1.5}])"));
  // SQLite's own errors become the failure envelope.
  const Json broken = run({{"sql", "SELECT missing FROM nowhere"}, {"skipValidation", true}});
  EXPECT_EQ(broken["success"], false);
  EXPECT_NE(broken["error"].get<std::string>().find("no such table: nowhere"), std::string::npos) << broken.dump();
}

TEST_F(SqliteQueryTool, BindsParametersAsData) {
  const QByteArray before = fileHash();
  EXPECT_EQ(run({{"sql", "SELECT age FROM people WHERE name = ?"}, {"parameters", {"O'Brien"}}})["data"],
            Json::parse(R"([{"age":41}])"));
  EXPECT_EQ(run({{"sql", "SELECT name FROM people WHERE name = ? OR age = ?"},
                 {"parameters", {"x'); DELETE FROM people; --", 35}}})["data"],
            Json::parse(R"([{"name":"Smith"}])"));
  EXPECT_EQ(run({{"sql", "SELECT ? AS a, ? AS b, ? AS c, ? AS d"}, {"parameters", {true, 2.5, nullptr, {7, 8}}}})["data"],
            Json::parse(R"([{"a":1,"b":2.5,"c":null,"d":[7,8]}])"));
  struct Case {
    Json arguments;
    std::string errorStart;
  };
  const Case failures[] = {
      {{{"sql", ""}}, "Invalid argument(s): SQL query cannot be empty"},
      {Json::object(), "Invalid argument(s): SQL query cannot be empty"},
      {{{"sql", 5}}, "\"sql\" must be a text"},
      {{{"sql", "SELECT ?"}, {"parameters", "x"}}, "\"parameters\" must be a list"},
      {{{"sql", "SELECT 1"}, {"skipValidation", "yes"}}, "\"skipValidation\" must be a boolean"},
      {{{"sql", "SELECT ?"}, {"parameters", {{{"k", 1}}}}}, "Unsupported parameter type"},
      {{{"sql", "SELECT ?, ?"}, {"parameters", {1}}}, "Invalid argument(s): The statement expects 2 parameters"},
  };
  for (const auto& c : failures) {
    const Json answer = run(c.arguments);
    EXPECT_EQ(answer["success"], false) << c.arguments.dump();
    EXPECT_TRUE(answer["error"].get<std::string>().starts_with(c.errorStart)) << answer.dump();
    const auto& metadata = answer["metadata"];
    ASSERT_EQ(metadata.size(), 3u);
    EXPECT_EQ(metadata.begin().key(), "query");
    EXPECT_EQ(metadata["query"], c.arguments.value("sql", Json("")));
    EXPECT_EQ(metadata["parameters"], c.arguments.value("parameters", Json::array()));
    EXPECT_TRUE(metadata["executedAt"].is_string());
  }
  EXPECT_EQ(fileHash(), before);
}

TEST_F(SqliteQueryTool, StopsEndlessAndOversizedAnswers) {
  const char* endless = "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM c) SELECT count(*) FROM c";
  // Each progress check sees a second pass, so the 20 s limit is reached without waiting for it.
  auto ticks = std::make_shared<std::atomic<int>>(0);
  ReadOnlyQueryLimits fastClock;
  fastClock.now = [ticks] { return std::chrono::steady_clock::time_point(std::chrono::seconds(ticks->fetch_add(1))); };
  const Json timedOut = run({{"sql", endless}}, fastClock);
  EXPECT_EQ(timedOut["success"], false);
  EXPECT_EQ(timedOut["error"], "SQL query timed out after 20s");
  EXPECT_GE(ticks->load(), 21);

  ReadOnlyQueryLimits small;
  small.maxResultBytes = 1000;
  const char* wide = "WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n+1 FROM c WHERE n < 1000) SELECT n FROM c";
  EXPECT_EQ(run({{"sql", wide}}, small)["error"], "SQL query result too large; add a LIMIT");
  EXPECT_EQ(run({{"sql", std::string(wide) + " LIMIT 10"}}, small)["data"].size(), 10u);
}

TEST(SqliteQueryToolColumnCheck, ReportsUnknownMentionsInOrder) {
  const DatabaseSchema schema({{"training_sessions", {"id", "type", "sport", "start_time"}}, {"tags", {"id", "name"}}});
  struct Case {
    const char* sql;
    std::vector<std::string> issues;
  };
  const Case cases[] = {
      {"select t.id from training_sessions t where t.nope = 1", {"Column not found: t.nope ="}},
      {"select foo from training_sessions", {"Column not found: foo"}},
      {"select count(*), sport from training_sessions", {}},
      {"select count(*), nope from training_sessions", {"Column not found: nope"}},
      {"SELECT  s.id, x.name FROM training_sessions AS s JOIN tags x ON 1 WHERE x.bad > 2 ORDER BY s.gone DESC",
       {"Column not found: x.bad >", "Column not found: s.gone"}},
      {"select * from tags where name like 'a' and colour = 'red' group by id", {"Column not found: colour ="}},
      {"select id, 'text', 42, start_time - 1, case when 1 then 2 end from training_sessions order by start_time", {}},
      {"select a.b.c from tags", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(schema.validateColumnReferences(c.sql), c.issues) << c.sql;
  EXPECT_TRUE(DatabaseSchema().validateColumnReferences("select nope from nowhere").empty());
}

TEST(SqliteQueryToolColumnCheck, SchemaComesFromTheCompiledCatalogue) {
  const DatabaseSchema schema = DatabaseSchema::load();
  EXPECT_TRUE(schema.hasColumn("training_sessions", "integration"));
  EXPECT_TRUE(schema.hasColumn("tags", "abstract_tag_id"));
  EXPECT_FALSE(schema.hasColumn("training_sessions", "nope"));
  EXPECT_FALSE(schema.hasColumn("nope", "id"));
}

TEST_F(SqliteQueryTool, LogsColumnIssuesAndStillRuns) {
  testing::LogCapture log;
  const Json answer = run({{"sql", "select t.id from training_sessions t where t.nope = 1"}});
  EXPECT_TRUE(log.contains("Invalid column references found:")) << ::testing::PrintToString(log.lines());
  EXPECT_TRUE(log.contains("Column not found: t.nope ="));
  // The check does not stop the statement; SQLite's own error is the answer.
  EXPECT_EQ(answer["success"], false);
  EXPECT_NE(answer["error"].get<std::string>().find("no such column: t.nope"), std::string::npos);
  EXPECT_TRUE(log.contains("Error executing SQLite query"));
}

}  // namespace
}  // namespace kestrun::agent
