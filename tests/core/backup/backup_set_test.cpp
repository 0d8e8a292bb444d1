// The backup set's formats, checksum and listing, and the iCloud availability answer.
#include <gtest/gtest.h>

#include "../../support/log_capture.h"
#include "backup_fixture.h"
#include "core/data/icloud/icloud_service.h"

namespace kestrun::backup_test {
namespace {

ICloudBackupMetadata sampleMetadata() {
  ICloudBackupMetadata m;
  m.deviceId = "dev-1";
  m.timestamp = DateTime::local(2025, 3, 1, 14, 5, 9, 123);
  m.dbChecksum = std::string(64, 'a');
  m.dbSizeBytes = 4096;
  m.schemaVersion = 44;
  return m;
}

TEST(BackupSet, MetadataJsonIsCompactOrderedAndRoundTrips) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  ICloudBackupMetadata m = sampleMetadata();
  EXPECT_EQ(m.toJsonString(),
            "{\"deviceId\":\"dev-1\",\"timestamp\":\"2025-03-01T14:05:09.123\",\"dbChecksum\":\"" +
                std::string(64, 'a') + "\",\"dbSizeBytes\":4096,\"schemaVersion\":44,\"hasDuckDB\":false}");
  EXPECT_EQ(backupSqliteFileName(m.timestamp), "kestrun_backup_2025-03-01_140509.sqlite");
  EXPECT_EQ(backupMetadataFileName(m.timestamp), "kestrun_backup_2025-03-01_140509.meta.json");
  EXPECT_EQ(ICloudBackupMetadata::fromJsonString(m.toJsonString()), m);

  m.deviceName = "Mäc";
  m.hasDuckDB = true;
  m.duckDbChecksum = "bb";
  m.duckDbSizeBytes = 12;
  m.timestamp = DateTime::fromMicrosecondsSinceEpoch(m.timestamp.microsecondsSinceEpoch() + 456);
  const std::string text = m.toJsonString();
  EXPECT_NE(text.find("\"timestamp\":\"2025-03-01T14:05:09.123456\""), std::string::npos);
  EXPECT_NE(text.find("\"schemaVersion\":44,\"deviceName\":\"Mäc\",\"hasDuckDB\":true,\"duckDbChecksum\":\"bb\","
                      "\"duckDbSizeBytes\":12}"),
            std::string::npos);
  const ICloudBackupMetadata back = ICloudBackupMetadata::fromJsonString(text);
  EXPECT_EQ(back, m);
  EXPECT_FALSE(back.timestamp.isUtc());
}

TEST(BackupSet, MetadataReaderRejectsBadInputAndDefaultsHasDuckDb) {
  const std::string good = R"({"deviceId":"d","timestamp":"2025-01-01T00:00:00.000","dbChecksum":"c",)"
                           R"("dbSizeBytes":1,"schemaVersion":44})";
  EXPECT_FALSE(ICloudBackupMetadata::fromJsonString(good).hasDuckDB);
  for (const std::string& bad : {std::string("not json"), std::string("[1]"),
                                std::string(R"({"deviceId":"d","timestamp":"x","dbChecksum":"c","dbSizeBytes":1,"schemaVersion":44})"),
                                std::string(R"({"deviceId":"d","timestamp":"2025-01-01T00:00:00.000","dbChecksum":"c","dbSizeBytes":"1","schemaVersion":44})")}) {
    EXPECT_ANY_THROW(ICloudBackupMetadata::fromJsonString(bad)) << bad;
  }
}

TEST(BackupSet, ManifestJsonLeavesOutUnsetKeys) {
  ICloudSyncManifest manifest;
  manifest.generatedAt = DateTime::utc(2025, 3, 1, 12);
  manifest.deviceId = "d";
  manifest.sqliteSchemaVersion = 44;
  manifest.domains.push_back({"route_plans", "44", "h", DateTime::utc(2025, 2, 1), 2, R"({"rows":2})"});
  manifest.timeseriesChunks.push_back({"hr_samples", "hr_samples", std::nullopt, std::nullopt, 0, "h2", ""});
  EXPECT_EQ(manifest.toJsonString(),
            R"({"manifestVersion":1,"generatedAt":"2025-03-01T12:00:00.000Z","deviceId":"d","sqliteSchemaVersion":44,)"
            R"("domains":{"route_plans":{"name":"route_plans","version":"44","hash":"h","updatedAt":"2025-02-01T00:00:00.000Z",)"
            R"("recordCount":2,"metadata":{"rows":2}}},"timeseriesChunks":[{"id":"hr_samples","tableName":"hr_samples",)"
            R"("recordCount":0,"hash":"h2"}]})");
}

TEST(BackupSet, ChecksumIsStreamedSha256) {
  QTemporaryDir dir;
  const std::string empty = dir.filePath("empty").toStdString();
  std::ofstream(empty).close();
  EXPECT_EQ(calculateFileChecksum(empty), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const std::string big = dir.filePath("big").toStdString();
  { std::ofstream out(big, std::ios::binary); out << std::string(3 * 1024 * 1024 + 7, 'x'); }
  QCryptographicHash whole(QCryptographicHash::Sha256);
  whole.addData(QByteArray(3 * 1024 * 1024 + 7, 'x'));
  EXPECT_EQ(calculateFileChecksum(big), whole.result().toHex().toStdString());
  EXPECT_ANY_THROW(calculateFileChecksum(dir.filePath("missing").toStdString()));
}

class BackupListing : public TwoMachines {};

TEST_F(BackupListing, ListsNewestFirstSkipsBadFilesAndMovesTheLegacyFolder) {
  testing::LogCapture log;
  Machine a("A");
  const fs::path docs = fs::path(cloud_.path().toStdString()) / "Documents";
  const fs::path legacy = docs / "Kestrun" / "Backups";
  fs::create_directories(legacy / "sub");
  ICloudBackupMetadata older = sampleMetadata();
  ICloudBackupMetadata newer = sampleMetadata();
  newer.timestamp = DateTime::local(2025, 4, 1, 8);
  std::ofstream(legacy / backupMetadataFileName(older.timestamp)) << older.toJsonString();
  std::ofstream(fs::path(backupsFolder()) / backupMetadataFileName(newer.timestamp)) << newer.toJsonString();
  std::ofstream(fs::path(backupsFolder()) / "kestrun_backup_bad.meta.json") << "{oops";

  const auto sets = a.service->listBackups();
  ASSERT_EQ(sets.size(), 2u);
  EXPECT_EQ(sets[0], newer);
  EXPECT_EQ(sets[1], older);
  EXPECT_TRUE(fs::exists(fs::path(backupsFolder()) / backupMetadataFileName(older.timestamp)));
  EXPECT_TRUE(fs::exists(legacy / "sub"));
  EXPECT_TRUE(a.prefs->getBool(kICloudBackupDirMigratedKey).value_or(false));
  EXPECT_TRUE(log.contains("Failed to parse metadata file: "));
  EXPECT_TRUE(log.contains("Backup directory migration completed: 1 files moved"));
  EXPECT_TRUE(log.contains("Failed to delete old backup directory, may not be empty"));
  EXPECT_EQ(a.service->getLatestBackupMetadata(), newer);
}

TEST_F(BackupListing, AvailabilityFollowsTheChannelAnswer) {
  {
    setICloudChannel(ChannelAnswer::signedOut);
    Machine m("M");
    EXPECT_FALSE(m.service->isICloudAvailable());
    setICloudChannel(ChannelAnswer::available);
    EXPECT_FALSE(m.service->isICloudAvailable()) << "the first answer stands for the run";
    EXPECT_TRUE(m.service->listBackups().empty());
  }
  {
    setICloudChannel(ChannelAnswer::noHandler);
    Machine m("M");
    EXPECT_FALSE(m.service->isICloudAvailable());
    setICloudChannel(ChannelAnswer::available);
    EXPECT_TRUE(m.service->isICloudAvailable()) << "a failure is not cached";
  }
  setICloudChannel(ChannelAnswer::signedOut);
  EXPECT_EQ(ICloudService::instance().getICloudDocumentsPath(), std::nullopt);
}

}  // namespace
}  // namespace kestrun::backup_test
