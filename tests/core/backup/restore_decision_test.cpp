// The nine-reason decision over fake ports, and the WAL regression on real files.
#include <gtest/gtest.h>

#include "../../support/log_capture.h"
#include "backup_fixture.h"
#include "core/data/icloud_backup/restore_icloud_backup_on_launch_use_case.h"

namespace kestrun::backup_test {
namespace {

struct FakePorts : ICloudBackupRepository, LocalDatabaseMetadataReader, LocalBackupManifestStore {
  bool available = true;
  std::optional<ICloudBackupMetadata> latest;
  std::optional<LocalFileMetadata> file;
  std::optional<ICloudBackupMetadata> described;
  std::optional<ICloudBackupMetadata> applied;
  bool throwOnLatest = false;
  bool isICloudAvailable() override { return available; }
  std::optional<ICloudBackupMetadata> getLatestBackupMetadata() override {
    if (throwOnLatest) throw std::runtime_error("listing broke");
    return latest;
  }
  ResolvedICloudBackupFiles resolveBackupFiles(const ICloudBackupMetadata&) override { return {}; }
  std::optional<LocalFileMetadata> getLocalFileMetadata() override { return file; }
  std::optional<ICloudBackupMetadata> getLocalDatabaseMetadata() override { return described; }
  std::optional<ICloudBackupMetadata> loadLastAppliedBackupMetadata() override { return applied; }
  void saveLastAppliedBackupMetadata(const ICloudBackupMetadata& m) override { applied = m; }
};

const DateTime kCloudTime = DateTime::local(2025, 5, 1, 12);

ICloudBackupMetadata cloudSet() {
  ICloudBackupMetadata m;
  m.deviceId = "other-mac";
  m.timestamp = kCloudTime;
  m.dbChecksum = "cloud-sum";
  m.dbSizeBytes = 1000;
  m.schemaVersion = 44;
  return m;
}

ICloudBackupMetadata localDescription(const DateTime& time, const std::string& sum) {
  ICloudBackupMetadata m = cloudSet();
  m.deviceId = "this-mac";
  m.timestamp = time;
  m.dbChecksum = sum;
  return m;
}

ICloudBackupMetadata otherApplied() {
  ICloudBackupMetadata m = cloudSet();
  m.timestamp = DateTime::local(2025, 1, 1);
  return m;
}

struct DecisionCase {
  const char* name;
  std::function<void(FakePorts&)> setUp;
  bool restoreAnswer;
  const char* reason;
  bool restored;
  bool restoreCalled;
};

TEST(RestoreDecision, ReachesEveryReason) {
  const DateTime later = kCloudTime.add(Duration(1000000));
  const DateTime earlier = kCloudTime.subtract(Duration(1000000));
  const std::vector<DecisionCase> cases = {
      {"unavailable", [](FakePorts& p) { p.available = false; }, true, "icloud-unavailable", false, false},
      {"no backup", [](FakePorts& p) { p.latest.reset(); }, true, "no-cloud-backup", false, false},
      {"no local file", [](FakePorts& p) { p.file.reset(); }, true, "restored-no-local-database", true, true},
      {"no local file, restore fails", [](FakePorts& p) { p.file.reset(); }, false, "restore-failed", false, true},
      {"record is the set, sizes equal", [](FakePorts& p) {
         p.applied = cloudSet();
         p.applied->deviceName = "renamed";
         p.applied->schemaVersion = 43;
       }, true, "manifest-match", false, false},
      {"record is the set, local grew since", [&](FakePorts& p) {
         p.applied = cloudSet();
         p.file->sizeBytes = 5000;
         p.file->timestamp = earlier;
       }, true, "manifest-match", false, false},
      {"other record, same time, same size", [&](FakePorts& p) {
         p.applied = otherApplied();
         p.file->timestamp = kCloudTime;
       }, true, "quick-check-up-to-date", false, false},
      {"checksum step finds no file", [](FakePorts& p) { p.described.reset(); }, true, "local-database-disappeared",
       false, false},
      {"equal checksums", [](FakePorts& p) { p.described->dbChecksum = "cloud-sum"; }, true, "checksum-up-to-date",
       false, false},
      {"other record, local newer, sums differ", [&](FakePorts& p) {
         p.applied = otherApplied();
         p.file->sizeBytes = 1200;
         p.described = localDescription(later, "local-sum");
       }, true, "checksum-up-to-date", false, false},
      {"no record, local newer: the set wins", [&](FakePorts& p) {
         p.file->timestamp = later;
         p.described = localDescription(later, "local-sum");
       }, true, "restored-newer-cloud-backup", true, true},
      {"other record, backup newer", [&](FakePorts& p) {
         p.applied = otherApplied();
         p.file->sizeBytes = 1200;
         p.described = localDescription(earlier, "local-sum");
       }, true, "restored-newer-cloud-backup", true, true},
      {"backup newer, restore fails", [&](FakePorts& p) { p.described = localDescription(earlier, "x"); }, false,
       "restore-failed", false, true},
  };
  for (const DecisionCase& c : cases) {
    FakePorts ports;
    ports.latest = cloudSet();
    ports.file = LocalFileMetadata{earlier, 1000};
    ports.described = localDescription(earlier, "local-sum");
    c.setUp(ports);
    int calls = 0;
    RestoreICloudBackupOnLaunchUseCase useCase(ports, ports, ports, [&](const ICloudBackupMetadata& m) {
      ++calls;
      EXPECT_EQ(m, cloudSet());
      return c.restoreAnswer;
    });
    const auto result = useCase.call();
    ASSERT_TRUE(result) << c.name;
    EXPECT_EQ(result->reason, c.reason) << c.name;
    EXPECT_EQ(result->restored, c.restored) << c.name;
    EXPECT_EQ(calls, c.restoreCalled ? 1 : 0) << c.name;
    const bool withMetadata = std::string(c.reason) != "icloud-unavailable" && std::string(c.reason) != "no-cloud-backup";
    EXPECT_EQ(result->metadata.has_value(), withMetadata) << c.name;
  }
}

TEST(RestoreDecision, AFailingStepAnswersNoResult) {
  testing::LogCapture log;
  FakePorts ports;
  ports.throwOnLatest = true;
  RestoreICloudBackupOnLaunchUseCase useCase(ports, ports, ports, [](const ICloudBackupMetadata&) { return true; });
  EXPECT_FALSE(useCase.call().has_value());
  EXPECT_TRUE(log.contains("Error checking for newer backup"));
}

class RestoreDecisionOnFiles : public TwoMachines {};

// After this machine's own backup, writes sit in the WAL and the main file may look older than the set.
TEST_F(RestoreDecisionOnFiles, OwnBackupThenWalWriteIsAManifestMatch) {
  Machine a("A");
  auto db = a.openStore(3);
  const ICloudBackupMetadata set = writeSet(a, *db, DateTime::local(2099, 1, 1, 10));
  a.service->saveLastAppliedBackupMetadata(set);
  db->execute("INSERT INTO probe(n) VALUES (42)");
  ASSERT_TRUE(fs::exists(a.sqlitePath() + "-wal"));
  const std::string before = fileSha(a.sqlitePath());

  const auto result = a.service->restoreFromiCloudIfNewerWithResult();
  ASSERT_TRUE(result);
  EXPECT_EQ(result->reason, "manifest-match");
  EXPECT_FALSE(result->restored);
  EXPECT_EQ(fileSha(a.sqlitePath()), before);
  db->close();
  EXPECT_EQ(probeRows(a.sqlitePath()), 4);
}

TEST_F(RestoreDecisionOnFiles, LocalTimeIsTheLaterOfFileAndWal) {
  Machine a("A");
  auto db = a.openStore(1);
  db->execute("INSERT INTO probe(n) VALUES (1)");
  const std::string wal = a.sqlitePath() + "-wal";
  ASSERT_TRUE(fs::exists(wal));
  fs::last_write_time(a.sqlitePath(), fs::file_time_type::clock::now() - std::chrono::hours(48));
  fs::last_write_time(wal, fs::file_time_type::clock::now());
  const auto local = a.service->getLocalFileMetadata();
  ASSERT_TRUE(local);
  const int64_t anHourAgo = std::chrono::duration_cast<std::chrono::microseconds>(
                                std::chrono::system_clock::now().time_since_epoch()).count() -
                            std::int64_t{3600} * 1000000;
  EXPECT_GT(local->timestamp.microsecondsSinceEpoch(), anHourAgo);
  db->close();
}

}  // namespace
}  // namespace kestrun::backup_test
