// Athlete settings in the relational store: the row and its stamps, the one-time legacy import, the Garmin
// zone updates, the use cases and the shared notifier.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "core/data/database/kestrun_database.h"
#include "core/data/legacy/legacy_storage_importer.h"
#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/settings/athlete/athlete_settings_notifier.h"
#include "core/settings/athlete/athlete_settings_repository.h"
#include "core/settings/athlete/athlete_settings_use_cases.h"
#include "settings_test_support.h"

namespace fs = std::filesystem;

namespace kestrun {
namespace {

using testing::LogCapture;

struct ClockScope {
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::utc(2024, 3, 1, 12));
  ClockScope() { setClock(clock); }
  ~ClockScope() { setClock(nullptr); }
};

struct AthleteStore : ::testing::Test {
  QTemporaryDir dir;
  std::string settingsFolder = dir.filePath("settings-folder").toStdString();
  std::shared_ptr<KestrunDatabase> db = std::make_shared<KestrunDatabase>(dir.filePath("data").toStdString());
  ClockScope time;

  std::string legacyFile() const { return settingsFolder + "/settings/athlete_settings.json"; }
  void writeLegacy(const std::string& text) {
    fs::create_directories(settingsFolder + "/settings");
    std::ofstream(legacyFile()) << text;
  }
  bool marked() {
    return !db->select("SELECT * FROM local_storage_migrations WHERE migration_key = ?",
                       {std::string(SqliteAthleteSettingsRepository::kMigrationKey)})
                .empty();
  }
  size_t rows() { return db->select("SELECT id FROM athlete_settings").size(); }
  std::shared_ptr<SqliteAthleteSettingsRepository> repository() {
    return std::make_shared<SqliteAthleteSettingsRepository>(db, settingsFolder);
  }
  void TearDown() override {
    ServiceContainer::instance().deleteAll();
    db->close();
  }
};

TEST_F(AthleteStore, LoadingNeverWritesAndSavesStampTheRow) {
  auto repo = repository();
  EXPECT_EQ(repo->loadAthleteSettings(), AthleteSettings::defaultSettings());
  EXPECT_EQ(rows(), 0u);

  AthleteSettings s = AthleteSettings::defaultSettings();
  s.maxHeartRate = 190;
  s.lthr = 170;
  s.sessionSpecificPowerZones.set("cycling", AthleteSettings::getDefaultPowerZones());
  repo->saveAthleteSettings(s);
  AthleteSettings stored = repo->loadAthleteSettings();
  EXPECT_EQ(stored, s);
  EXPECT_EQ(stored.createdAt->microsecondsSinceEpoch(), DateTime::utc(2024, 3, 1, 12).microsecondsSinceEpoch());
  EXPECT_EQ(stored.updatedAt->microsecondsSinceEpoch(), stored.createdAt->microsecondsSinceEpoch());

  time.clock->advance(std::chrono::hours(2));
  repo->saveAthleteSettings(s);
  stored = repo->loadAthleteSettings();
  EXPECT_EQ(stored.createdAt->microsecondsSinceEpoch(), DateTime::utc(2024, 3, 1, 12).microsecondsSinceEpoch());
  EXPECT_EQ(stored.updatedAt->microsecondsSinceEpoch(), DateTime::utc(2024, 3, 1, 14).microsecondsSinceEpoch());

  s.createdAt = DateTime::utc(2020, 1, 1);
  repo->saveAthleteSettings(s);
  EXPECT_EQ(repo->loadAthleteSettings().createdAt->year(), 2020);
  EXPECT_EQ(rows(), 1u);
}

TEST_F(AthleteStore, LegacyFileIsImportedOnceAndMarked) {
  writeLegacy("   \n");
  auto repo = repository();
  repo->loadAthleteSettings();
  EXPECT_FALSE(marked());  // blank file: asked again next time
  EXPECT_EQ(rows(), 0u);

  writeLegacy(R"({"maxHeartRate":185,"ftp":300,"speedUnit":"miles"})");
  const AthleteSettings imported = repo->loadAthleteSettings();
  EXPECT_EQ(imported.maxHeartRate, 185);
  EXPECT_EQ(imported.speedUnit, SpeedUnit::miles);
  EXPECT_TRUE(marked());

  writeLegacy(R"({"maxHeartRate":150})");  // later changes to the file have no effect
  EXPECT_EQ(repository()->loadAthleteSettings().maxHeartRate, 185);
}

TEST_F(AthleteStore, AnExistingRowWinsButTheImportIsStillMarked) {
  AthleteSettings s = AthleteSettings::defaultSettings();
  s.ftp = 321;
  repository()->saveAthleteSettings(s);  // no legacy file yet: a row, but no marker
  EXPECT_FALSE(marked());
  writeLegacy(R"({"ftp":200})");
  EXPECT_EQ(repository()->loadAthleteSettings().ftp, 321);
  EXPECT_TRUE(marked());
}

TEST_F(AthleteStore, ALegacyFileThatIsNoObjectFailsEveryLoad) {
  writeLegacy("[1,2]");
  auto repo = repository();
  try {
    repo->loadAthleteSettings();
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "Athlete settings JSON must be an object");
  }
  EXPECT_THROW(repo->saveAthleteSettings(AthleteSettings::defaultSettings()), FormatError);
  EXPECT_FALSE(marked());
}

TEST_F(AthleteStore, ImporterSharesOneRunAndRollsBackAFailedImport) {
  std::atomic<int> reads{0}, imports{0};
  std::atomic<bool> failImport{true};
  LegacyStorageImporter<int> importer(
      db, "test-key", [] { return true; },
      [&] {
        ++reads;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        return 7;
      },
      [&](const int& value) {
        db->execute("INSERT INTO local_storage_migrations (migration_key, completed_at) VALUES ('half-done', 0)");
        if (failImport) throw std::runtime_error("import broke half way");
        ++imports;
      });
  EXPECT_THROW(importer.ensureImported(), std::runtime_error);
  EXPECT_TRUE(db->select("SELECT * FROM local_storage_migrations").empty());  // rolled back with no marker

  failImport = false;
  std::vector<std::thread> threads;
  for (int i = 0; i < 10; ++i) threads.emplace_back([&] { importer.ensureImported(); });
  for (auto& t : threads) t.join();
  EXPECT_EQ(imports, 1);
  EXPECT_LE(reads, 3);  // the failed run, the import, and at most one run that began before the marker
  EXPECT_EQ(db->select("SELECT * FROM local_storage_migrations WHERE migration_key = 'test-key'").size(), 1u);
}

TEST_F(AthleteStore, GarminZoneUpdates) {
  auto repo = repository();
  const std::vector<PowerZone> running{{"R1", 0, 50}}, cycling{{"C1", 0, 60}, {"C2", 61, 80}};
  repo->updatePowerZonesFromGarmin({{"running", running}, {"cycling", cycling}}, 280);
  AthleteSettings s = repo->loadAthleteSettings();
  EXPECT_EQ(s.powerZones, cycling);
  EXPECT_EQ(s.ftp, 280);
  EXPECT_EQ(s.sessionSpecificPowerZones.size(), 2u);

  repo->updatePowerZonesFromGarmin({{"running", running}}, 250);
  EXPECT_EQ(repo->loadAthleteSettings().powerZones, running);

  repo->updateHeartRateZonesFromGarmin({{"Z1", 0, 120}}, 188);
  s = repo->loadAthleteSettings();
  EXPECT_EQ(s.maxHeartRate, 188);
  EXPECT_EQ(s.heartRateZones.size(), 1u);

  LogCapture log;
  UpdateAthleteSettingsUseCase useCase(repo);
  EXPECT_TRUE(useCase.updatePowerZones({{}, 250}).isFailure());
  EXPECT_TRUE(log.contains("UpdateAthleteSettingsUseCase: Failed to update power zones from Garmin"));
  EXPECT_TRUE(useCase.updateHeartRateZones({{{"Z1", 0, 130}}, 190}).isSuccess());
}

TEST_F(AthleteStore, UseCasesAnswerResults) {
  auto repo = repository();
  SaveAthleteSettingsUseCase save(repo);
  AthleteSettings s = AthleteSettings::defaultSettings();
  s.ftp = 301;
  EXPECT_TRUE(save.call({s}).isSuccess());
  SyncAthleteSettingsUseCase sync(repo);
  const auto synced = sync.call();
  ASSERT_TRUE(synced.isSuccess());
  EXPECT_FALSE(synced.value().fromCloud);

  writeLegacy("not json at all");
  db->execute("DELETE FROM local_storage_migrations");
  const auto failed = SyncAthleteSettingsUseCase(repository()).call();
  ASSERT_TRUE(failed.isFailure());
  EXPECT_EQ(failed.failure().message.rfind("Sync failed: ", 0), 0u);
  EXPECT_EQ(SaveAthleteSettingsUseCase(repository()).call({s}).failure().message.rfind("Failed to save athlete settings: ", 0), 0u);
}

class FailingRepository : public AbstractAthleteSettingsRepository {
 public:
  AthleteSettings loadAthleteSettings() override { return AthleteSettings::defaultSettings(); }
  void saveAthleteSettings(const AthleteSettings&) override { throw std::runtime_error("disk full"); }
};

TEST_F(AthleteStore, NotifierLoadsOnceLazilyAndRestoresOnAFailedSave) {
  auto repo = repository();
  AthleteSettings stored = AthleteSettings::defaultSettings();
  stored.ftp = 333;
  repo->saveAthleteSettings(stored);
  ServiceContainer::instance().put<AbstractAthleteSettingsRepository>(repo);

  AthleteSettingsNotifier notifier(AthleteSettings::defaultSettings());
  int notified = 0;
  QObject::connect(&notifier, &AthleteSettingsNotifier::changed, [&] { ++notified; });
  EXPECT_EQ(notifier.settings().ftp, 250);  // the initial profile at once
  notifier.settings();
  EXPECT_FALSE(notifier.isLoaded());
  QCoreApplication::processEvents();
  EXPECT_TRUE(notifier.isLoaded());
  EXPECT_EQ(notifier.settings().ftp, 333);
  EXPECT_EQ(notified, 2);  // load started, load ended
  notifier.initialize();
  EXPECT_EQ(notified, 2);

  AthleteSettings sameButStamped = notifier.settings();
  sameButStamped.updatedAt = DateTime::utc(2030, 1, 1);
  EXPECT_TRUE(notifier.updateSettings(sameButStamped));
  EXPECT_EQ(notified, 2);

  AthleteSettings changed = notifier.settings();
  changed.ftp = 350;
  EXPECT_TRUE(notifier.updateSettings(changed));
  EXPECT_EQ(repo->loadAthleteSettings().ftp, 350);

  ServiceContainer::instance().deleteAll();
  ServiceContainer::instance().put<AbstractAthleteSettingsRepository>(std::make_shared<FailingRepository>());
  LogCapture log;
  changed.ftp = 400;
  const int before = notified;
  EXPECT_FALSE(notifier.updateSettings(changed, false));
  EXPECT_EQ(notifier.settings().ftp, 350);
  EXPECT_EQ(notified, before);
  EXPECT_TRUE(log.contains("Failed to save athlete settings; restored previous settings"));
}

}  // namespace
}  // namespace kestrun
