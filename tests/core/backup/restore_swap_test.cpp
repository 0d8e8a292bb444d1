// The verified swap on real SQLite files: two machines over one cloud root, bad sets that never touch
// the local data, a failing swap that puts everything back, and a process killed half-way.
#include <gtest/gtest.h>
#include <duckdb.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../support/log_capture.h"
#include "backup_fixture.h"
#include "core/data/icloud_backup/icloud_startup_checks.h"

namespace kestrun::backup_test {
namespace {

std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> found;
  for (const auto& e : fs::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.find(".incoming") != std::string::npos || name.find(".backup") != std::string::npos) found.push_back(name);
  }
  return found;
}

std::string integrity(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_stmt* stmt = nullptr;
  std::string answer;
  if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
      sqlite3_step(stmt) == SQLITE_ROW) {
    answer = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
  }
  sqlite3_finalize(stmt);
  sqlite3_close_v2(db);
  return answer;
}

// A sample-store file holding one table with `marker` in it.
void writeSampleStore(const std::string& path, int marker) {
  duckdb_database db = nullptr;
  duckdb_connection con = nullptr;
  ASSERT_EQ(duckdb_open(path.c_str(), &db), DuckDBSuccess);
  ASSERT_EQ(duckdb_connect(db, &con), DuckDBSuccess);
  const std::string sql = "CREATE OR REPLACE TABLE probe AS SELECT " + std::to_string(marker) + " AS n";
  EXPECT_EQ(duckdb_query(con, sql.c_str(), nullptr), DuckDBSuccess);
  duckdb_disconnect(&con);
  duckdb_close(&db);
}

std::optional<int64_t> sampleStoreMarker(const std::string& path) {
  duckdb_database db = nullptr;
  duckdb_connection con = nullptr;
  std::optional<int64_t> marker;
  if (duckdb_open(path.c_str(), &db) == DuckDBSuccess && duckdb_connect(db, &con) == DuckDBSuccess) {
    duckdb_result result;
    if (duckdb_query(con, "SELECT n FROM probe", &result) == DuckDBSuccess && duckdb_row_count(&result) == 1)
      marker = duckdb_value_int64(&result, 0, 0);
    duckdb_destroy_result(&result);
  }
  if (con) duckdb_disconnect(&con);
  if (db) duckdb_close(&db);
  return marker;
}

class RestoreSwap : public TwoMachines {
 protected:
  // A's set with a sample-store copy beside the database copy, both in `folder`.
  ICloudBackupMetadata writeSetWithSampleStore(Machine& a, const DateTime& time, const fs::path& folder,
                                               const std::function<void(const std::string&)>& damageSamples = {}) {
    auto dbA = a.openStore(3);
    ICloudBackupMetadata set = writeSet(a, *dbA, time);
    dbA->close();
    fs::create_directories(folder);
    const fs::path from = fs::path(backupsFolder());
    if (folder != from) {
      fs::rename(from / backupSqliteFileName(time), folder / backupSqliteFileName(time));
      fs::rename(from / backupMetadataFileName(time), folder / backupMetadataFileName(time));
    }
    const std::string samples = (folder / backupDuckDbFileName(time)).string();
    writeSampleStore(samples, 7);
    if (damageSamples) damageSamples(samples);
    set.hasDuckDB = true;
    set.duckDbChecksum = calculateFileChecksum(samples);
    set.duckDbSizeBytes = static_cast<int64_t>(fs::file_size(samples));
    std::ofstream(folder / backupMetadataFileName(time)) << set.toJsonString();
    return set;
  }
};

TEST_F(RestoreSwap, SecondMachineRestoresTheFirstMachinesSetOnLaunch) {
  testing::LogCapture log;
  Machine a("A");
  Machine b("B");
  auto dbA = a.openStore(5);
  const ICloudBackupMetadata set = writeSet(a, *dbA, DateTime::local(2099, 6, 1, 9, 30));
  dbA->close();

  EXPECT_TRUE(restoreNewerDatabaseFromICloudOnLaunch(*b.service));
  EXPECT_EQ(fileSha(b.sqlitePath()), set.dbChecksum);
  EXPECT_EQ(b.service->loadLastAppliedBackupMetadata(), set);
  EXPECT_TRUE(leftovers(b.dataFolder()).empty());
  EXPECT_EQ(probeRows(b.sqlitePath()), 5);
  EXPECT_TRUE(log.contains("Database restored from iCloud backup on launch"));
  EXPECT_TRUE(log.contains("Skipping SQLite reinitialization (early restore before DB was opened)"));

  // The next launch finds the set applied and leaves the files alone.
  const auto again = b.service->restoreFromiCloudIfNewerWithResult();
  ASSERT_TRUE(again);
  EXPECT_EQ(again->reason, "manifest-match");
}

TEST_F(RestoreSwap, WithoutARecordTheReplacedFilesAreKept) {
  testing::LogCapture log;
  Machine a("A");
  Machine b("B");
  auto dbA = a.openStore(2);
  writeSet(a, *dbA, DateTime::local(2000, 1, 1));  // older than B's data, but B has no record
  dbA->close();
  auto dbB = b.openStore(7);
  dbB->execute("INSERT INTO probe(n) VALUES (99)");
  dbB->close();
  const std::string beforeSha = fileSha(b.sqlitePath());

  EXPECT_TRUE(b.service->restoreFromiCloudIfNewer());
  const std::string kept = b.sqlitePath() + ".pre-restore";
  ASSERT_TRUE(fs::exists(kept));
  EXPECT_EQ(fileSha(kept), beforeSha);
  EXPECT_EQ(probeRows(kept), 8);
  EXPECT_EQ(probeRows(b.sqlitePath()), 2);
  EXPECT_TRUE(log.contains("Kept replaced local database file at " + kept));
}

TEST_F(RestoreSwap, AKeptDatabaseKeepsTheCommitsStillInItsJournal) {
  Machine a("A");
  Machine b("B");
  auto dbA = a.openStore(2);
  writeSet(a, *dbA, DateTime::local(2000, 1, 1));
  dbA->close();
  // B's last commit is only in its journal: copies taken while the store is open, put in place after.
  auto dbB = b.openStore(7);
  dbB->execute("INSERT INTO probe(n) VALUES (99)");
  const std::string local = b.sqlitePath();
  ASSERT_TRUE(fs::exists(local + "-wal"));
  fs::copy_file(local, local + ".copy");
  fs::copy_file(local + "-wal", local + ".copy-wal");
  dbB->close();
  fs::rename(local + ".copy", local);
  fs::rename(local + ".copy-wal", local + "-wal");
  fs::remove(local + "-shm");

  EXPECT_TRUE(b.service->restoreFromiCloudIfNewer());
  const std::string kept = local + ".pre-restore";
  ASSERT_TRUE(fs::exists(kept + "-wal"));
  EXPECT_EQ(probeRows(kept), 8);
}

TEST_F(RestoreSwap, BadSetsNeverTouchTheLocalData) {
  struct BadSet {
    const char* name;
    bool editBeforeDescribing;  // true: the metadata describes the damaged copy
    std::function<void(const std::string&)> damage;
  };
  const std::vector<BadSet> sets = {
      {"one flipped byte", false,
       [](const std::string& copy) {
         std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
         f.seekg(5000);
         char c = 0;
         f.get(c);
         f.seekp(5000);
         f.put(static_cast<char>(c ^ 0x01));
       }},
      {"damaged page", true,
       [](const std::string& copy) {
         std::fstream f(copy, std::ios::in | std::ios::out | std::ios::binary);
         f.seekp(4096 + 8);
         const std::string junk(600, '\xAB');
         f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
       }},
      {"newer schema", true, [](const std::string& copy) { runSql(copy, "PRAGMA user_version = 45"); }},
  };
  int hour = 1;
  for (const BadSet& bad : sets) {
    Machine a("A");
    Machine b("B");
    auto dbA = a.openStore(40);
    const DateTime time = DateTime::local(2099, 7, 1, hour++);
    ICloudBackupMetadata set;
    if (bad.editBeforeDescribing) {
      set = writeSet(a, *dbA, time, bad.damage);
    } else {
      set = writeSet(a, *dbA, time);
      bad.damage((fs::path(backupsFolder()) / backupSqliteFileName(time)).string());
    }
    dbA->close();
    auto dbB = b.openStore(3);
    b.container.put(dbB);
    const std::string before = fileSha(b.sqlitePath());

    EXPECT_FALSE(b.service->restoreBackup(set)) << bad.name;
    EXPECT_EQ(fileSha(b.sqlitePath()), before) << bad.name;
    EXPECT_TRUE(leftovers(b.dataFolder()).empty()) << bad.name;
    auto registered = b.container.tryFind<KestrunDatabase>();
    ASSERT_TRUE(registered) << bad.name;
    EXPECT_EQ(registered->select("SELECT count(*) AS n FROM probe").size(), 1u) << bad.name;
    EXPECT_FALSE(b.service->loadLastAppliedBackupMetadata()) << bad.name;
  }
}

TEST_F(RestoreSwap, TheSampleStoreCopyIsSwappedInWithTheDatabaseEvenFromTheOldFolder) {
  Machine a("A");
  Machine b("B");
  // An older app version wrote its sets under Kestrun/Backups: listing moves them, restoring finds them.
  const fs::path legacy = fs::path(cloud_.path().toStdString()) / "Documents" / "Kestrun" / "Backups";
  const ICloudBackupMetadata set = writeSetWithSampleStore(a, DateTime::local(2099, 11, 1), legacy);
  auto dbB = b.openStore(1);
  b.container.put(dbB);
  writeSampleStore(b.service->localDuckDbPath(), 1);

  const auto latest = b.service->getLatestBackupMetadata();
  ASSERT_TRUE(latest);
  ASSERT_TRUE(latest->hasDuckDB);
  EXPECT_TRUE(b.service->restoreBackup(*latest));
  EXPECT_EQ(b.service->loadLastAppliedBackupMetadata(), set);
  b.container.deleteAll();  // the reopened stores let go of the files
  EXPECT_EQ(probeRows(b.sqlitePath()), 3);
  EXPECT_EQ(sampleStoreMarker(b.service->localDuckDbPath()), 7);
  EXPECT_TRUE(leftovers(b.dataFolder()).empty());
  EXPECT_FALSE(fs::exists(legacy));
}

TEST_F(RestoreSwap, AnUnreadableSampleStoreCopyLeavesBothLocalFilesAlone) {
  Machine a("A");
  Machine b("B");
  // The checksum describes the damaged copy, so only opening it can tell.
  const ICloudBackupMetadata set =
      writeSetWithSampleStore(a, DateTime::local(2099, 11, 2), fs::path(backupsFolder()), [](const std::string& copy) {
        std::ofstream(copy, std::ios::binary | std::ios::trunc) << std::string(8192, '\x5A');
      });
  auto dbB = b.openStore(6);
  b.container.put(dbB);
  const std::string samples = b.service->localDuckDbPath();
  writeSampleStore(samples, 1);
  const std::string sqliteBefore = fileSha(b.sqlitePath());
  const std::string samplesBefore = fileSha(samples);

  EXPECT_FALSE(b.service->restoreBackup(set));
  EXPECT_EQ(fileSha(b.sqlitePath()), sqliteBefore);
  EXPECT_EQ(fileSha(samples), samplesBefore);
  EXPECT_TRUE(leftovers(b.dataFolder()).empty());
  EXPECT_FALSE(b.service->loadLastAppliedBackupMetadata());
  b.container.deleteAll();
  EXPECT_EQ(sampleStoreMarker(samples), 1);
}

TEST_F(RestoreSwap, AFailedMoveInPutsFileAndJournalBack) {
  testing::LogCapture log;
  FailingFileSystem failing;
  Machine a("A");
  Machine b("B", &failing);
  auto dbA = a.openStore(2);
  const ICloudBackupMetadata set = writeSet(a, *dbA, DateTime::local(2099, 8, 1));
  dbA->close();
  auto dbB = b.openStore(6);
  b.container.put(dbB);
  const std::string local = b.sqlitePath();
  failing.failRename = [&](const std::string& from, const std::string& to) {
    return to == local && endsWith(from, ".incoming");
  };
  failing.failCopy = failing.failRename;

  EXPECT_FALSE(b.service->restoreBackup(set));
  EXPECT_TRUE(log.contains("Restoring previous SQLite database after failure"));
  EXPECT_TRUE(log.contains("SQLite database connection recovered after restore failure"));
  EXPECT_TRUE(leftovers(b.dataFolder()).empty());
  auto reopened = b.container.tryFind<KestrunDatabase>();
  ASSERT_TRUE(reopened);
  EXPECT_NE(reopened.get(), dbB.get());
  const auto rows = reopened->select("SELECT count(*) AS n FROM probe");
  ASSERT_EQ(rows.size(), 1u);
  reopened->close();
  EXPECT_EQ(probeRows(local), 6);
  EXPECT_EQ(integrity(local), "ok");
}

TEST_F(RestoreSwap, ARestoreInARunningSessionReopensTheStoreAndAsksForARestart) {
  Machine a("A");
  Machine b("B");
  auto dbA = a.openStore(4);
  const ICloudBackupMetadata set = writeSet(a, *dbA, DateTime::local(2099, 9, 1));
  dbA->close();
  auto dbB = b.openStore(1);
  b.container.put(dbB);
  b.service->saveLastAppliedBackupMetadata(set);  // with a record the set-aside file is deleted
  int restarts = 0;
  b.service->setRestoredInRunningSessionHook([&] { ++restarts; });

  EXPECT_TRUE(b.service->restoreBackup(set));
  EXPECT_EQ(restarts, 1);
  auto reopened = b.container.tryFind<KestrunDatabase>();
  ASSERT_TRUE(reopened);
  EXPECT_NE(reopened.get(), dbB.get());
  EXPECT_EQ(reopened->select("SELECT n FROM probe").size(), 4u);
  EXPECT_TRUE(leftovers(b.dataFolder()).empty());
  EXPECT_FALSE(fs::exists(b.sqlitePath() + ".pre-restore"));
}

TEST_F(RestoreSwap, AProcessKilledBetweenSetAsideAndMoveInStartsWithItsData) {
  FailingFileSystem dying;
  Machine a("A");
  Machine b("B", &dying);
  auto dbA = a.openStore(2);
  const ICloudBackupMetadata set = writeSet(a, *dbA, DateTime::local(2099, 10, 1));
  dbA->close();
  auto dbB = b.openStore(9);
  dbB->execute("INSERT INTO probe(n) VALUES (100)");
  dbB->close();
  const std::string local = b.sqlitePath();
  dying.failRename = [&](const std::string& from, const std::string& to) {
    if (to == local && endsWith(from, ".incoming")) ::_exit(0);
    return false;
  };

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    b.service->restoreBackup(set);
    ::_exit(1);  // not reached when the swap dies where it should
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_FALSE(fs::exists(local));
  ASSERT_TRUE(fs::exists(local + ".backup"));

  recoverInterruptedRestore(local, b.service->localDuckDbPath());
  EXPECT_EQ(integrity(local), "ok");
  EXPECT_EQ(probeRows(local), 10);
  EXPECT_TRUE(leftovers(b.dataFolder()).empty());
}

}  // namespace
}  // namespace kestrun::backup_test
