// Opening the store: the data folder and file, the pragmas of every connection, the schema check,
// the failures and their texts, and closing.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <thread>
#include <vector>

#include "core/data/database/generated/training_tables.h"
#include "core/data/database/kestrun_database.h"
#include "core/kernel/errors.h"
#include "core/data/database/sqlite/sqlite_connection.h"
#include "core/data/database/sqlite/sqlite_error.h"
#include "core/logging/kestrun_logger.h"
#include "database_fixture.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using testing::DatabaseTest;

using testing::LogCapture;

TEST_F(DatabaseTest, BuildingAndClosingUnusedObjectTouchesNoFile) {
  db().close();
  EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(folder())));
  EXPECT_THROW(db().select("SELECT 1"), StateError);
}

TEST_F(DatabaseTest, FirstStatementCreatesFolderAndFileAtVersion44InWalMode) {
  EXPECT_EQ(KestrunDatabase::getDatabaseFileName(), "kestrun.sqlite");
  db().select("SELECT 1");
  EXPECT_TRUE(QFileInfo(QString::fromStdString(filePath())).isFile());
  EXPECT_EQ(db().filePath(), filePath());
  EXPECT_EQ(db().select("PRAGMA user_version").front().requireInt("user_version"), 44);
  EXPECT_EQ(db().select("PRAGMA journal_mode").front().requireText("journal_mode"), "wal");
}

TEST_F(DatabaseTest, EveryConnectionRunsThePragmas) {
  // Four concurrent selects occupy the four readers; the transaction's select runs on the writer.
  std::vector<std::thread> threads;
  std::atomic<int> checked = 0;
  db().ensureOpen();
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      auto row = db().select(
                         "SELECT (SELECT foreign_keys FROM pragma_foreign_keys) AS fk, "
                         "(SELECT synchronous FROM pragma_synchronous) AS sync, "
                         "(SELECT timeout FROM pragma_busy_timeout) AS busy, "
                         "(SELECT cache_size FROM pragma_cache_size) AS cache, "
                         "(SELECT temp_store FROM pragma_temp_store) AS temp")
                     .front();
      EXPECT_EQ(row.requireInt("fk"), 1);
      EXPECT_EQ(row.requireInt("sync"), 1);  // NORMAL
      EXPECT_EQ(row.requireInt("busy"), 5000);
      EXPECT_EQ(row.requireInt("cache"), -10000);
      EXPECT_EQ(row.requireInt("temp"), 2);  // MEMORY
      ++checked;
    });
  for (auto& t : threads) t.join();
  db().transaction([&] {
    EXPECT_EQ(db().select("PRAGMA foreign_keys").front().requireInt("foreign_keys"), 1);
  });
  EXPECT_EQ(checked, 8);
}

TEST_F(DatabaseTest, ConcurrentFirstStatementsShareOneOpening) {
  std::vector<std::thread> threads;
  std::atomic<int> ok = 0;
  for (int i = 0; i < 8; ++i)
    threads.emplace_back([&] {
      if (db().select("SELECT COUNT(*) AS n FROM devices").front().requireInt("n") == 1) ++ok;
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(ok, 8);
}

TEST_F(DatabaseTest, CreationIsLoggedOnlyForNewFolderAndFile) {
  LogCapture capture(dir_.path().toStdString() + "/logs-home");
  db().select("SELECT 1");
  EXPECT_TRUE(capture.contains("Created database directory: " + folder()));
  EXPECT_TRUE(capture.contains("Created database file: " + filePath()));
  db().close();
  capture.clear();
  KestrunDatabase again(folder());
  again.select("SELECT 1");
  EXPECT_FALSE(capture.contains("Created database"));
  again.close();
}

TEST(KestrunDatabaseFailures, FolderThatCannotBeCreatedFailsEveryStatement) {
  QTemporaryDir dir;
  QFile blocker(dir.filePath("file"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  KestrunDatabase db(dir.filePath("file/data").toStdString());
  EXPECT_THROW(db.select("SELECT 1"), DatabaseAccessError);
  EXPECT_THROW(db.select("SELECT 1"), DatabaseAccessError);  // the failure is remembered
}

TEST(KestrunDatabaseFailures, UnwritableFileGivesTheAccessMessage) {
  QTemporaryDir dir;
  const QString folder = dir.filePath("data");
  // A folder where the file should be cannot be opened for writing, even by a privileged user.
  ASSERT_TRUE(QDir().mkpath(folder + "/kestrun.sqlite"));
  KestrunDatabase db(folder.toStdString());
  const std::string path = QDir::cleanPath(folder + "/kestrun.sqlite").toStdString();
  const std::string expected = "Cannot access database file at " + path +
                               ". Please check app permissions or choose a different location in settings.";
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      db.select("SELECT 1");
      FAIL() << "opening should fail";
    } catch (const DatabaseAccessError& e) {
      EXPECT_EQ(std::string(e.what()), expected);
    }
  }
}

TEST(KestrunDatabaseFailures, EmptyDataFolderIsRefused) {
  KestrunDatabase db(std::function<std::string()>([] { return std::string(); }));
  EXPECT_THROW(db.select("SELECT 1"), StateError);
}

TEST(KestrunDatabaseFailures, NewerFileIsRefusedAndOlderNeedsAnUpgrade) {
  struct Case {
    int version;
    const char* message;
  };
  for (const Case c : {Case{45, "Migration steps can only upgrade"}, Case{3, "Unknown migration from 3"}}) {
    QTemporaryDir dir;
    {
      auto raw = sql::Connection::open(dir.filePath("kestrun.sqlite").toStdString());
      raw->exec("PRAGMA user_version = " + std::to_string(c.version));
    }
    KestrunDatabase db(dir.path().toStdString());
    try {
      db.select("SELECT 1");
      FAIL() << "version " << c.version << " should be refused";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
    auto raw = sql::Connection::open(dir.filePath("kestrun.sqlite").toStdString());
    EXPECT_EQ(raw->select("PRAGMA user_version").front().requireInt("user_version"), c.version);
  }
}

TEST_F(DatabaseTest, ReopeningAVersion44FileRunsNoCreation) {
  db().execute("INSERT INTO devices (serial_number, manufacturer, product, device_type) VALUES (?, ?, ?, ?)",
               {std::string("s"), std::string("m"), std::string("p"), std::string("t")});
  db().close();
  KestrunDatabase again(folder());
  EXPECT_EQ(again.devices().count("id <> ?", {kPlaceholderDeviceId}), 1);
  EXPECT_EQ(again.devices().count("id = ?", {kPlaceholderDeviceId}), 1);
  again.close();
}

TEST_F(DatabaseTest, ClosedObjectRefusesStatementsAndEndsListeners) {
  db().select("SELECT 1");
  bool ended = false;
  db().tableUpdates().subscribe([](const sql::TableSet&) {}, [&] { ended = true; });
  db().close();
  EXPECT_TRUE(ended);
  EXPECT_THROW(db().select("SELECT 1"), StateError);
  EXPECT_THROW(db().execute("DELETE FROM devices"), StateError);
}

}  // namespace
}  // namespace kestrun
