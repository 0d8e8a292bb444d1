// The verified swap on real SQLite files: two machines over one cloud root, bad sets that never touch
// the local data, a failing swap that puts everything back, and a process killed half-way.
#include <gtest/gtest.h>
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

class RestoreSwap : public TwoMachines {};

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
