// Both store libraries link and open a database in a temporary folder.
#include <duckdb.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QTemporaryDir>

TEST(LinkedStores, SqliteAndDuckDbOpenAndAnswer) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());

  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(dir.filePath("a.sqlite").toUtf8().constData(), &db), SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT 40 + 2", -1, &stmt, nullptr), SQLITE_OK);
  ASSERT_EQ(sqlite3_step(stmt), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int(stmt, 0), 42);
  sqlite3_finalize(stmt);
  sqlite3_close(db);

  duckdb_database duck;
  ASSERT_EQ(duckdb_open(dir.filePath("b.duckdb").toUtf8().constData(), &duck), DuckDBSuccess);
  duckdb_connection con;
  ASSERT_EQ(duckdb_connect(duck, &con), DuckDBSuccess);
  duckdb_result result;
  ASSERT_EQ(duckdb_query(con, "SELECT 40 + 2 AS v", &result), DuckDBSuccess);
  EXPECT_EQ(duckdb_value_int64(&result, 0, 0), 42);
  EXPECT_STREQ(duckdb_library_version(), "v1.4.4");
  duckdb_destroy_result(&result);
  duckdb_disconnect(&con);
  duckdb_close(&duck);
}
