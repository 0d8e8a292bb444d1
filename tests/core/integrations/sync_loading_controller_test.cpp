#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>
#include <stdexcept>

#include "core/integrations/guarded_sync_runner.h"
#include "core/integrations/sync_loading_controller.h"
#include "core/kernel/clock.h"
#include "core/l10n/app_localizations.h"
#include "core/settings/preferences.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

using namespace kestrun;

namespace {

class SyncLoadingControllerTest : public ::testing::Test {
 protected:
  SyncLoadingControllerTest() { connectCounters(); }

  SyncLoadingController::Services services() {
    return {[this] { return preferences; }, [this] { ++cacheInvalidations; }, clock};
  }
  void connectCounters() {
    QObject::connect(&controller, &SyncLoadingController::isSyncingChanged, [this](bool) { ++isSyncingSignals; });
    QObject::connect(&controller, &SyncLoadingController::syncProgressChanged, [this] { ++progressSignals; });
  }
  std::vector<std::string> syncingNames() const {
    std::vector<std::string> names;
    for (const auto& i : controller.syncingIntegrations()) names.push_back(i.name);
    return names;
  }

  QTemporaryDir dir;
  std::shared_ptr<Preferences> preferences = std::make_shared<Preferences>(dir.filePath("prefs.ini").toStdString());
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::local(2025, 4, 10, 10, 15));
  int cacheInvalidations = 0;
  int isSyncingSignals = 0;
  int progressSignals = 0;
  SyncLoadingController controller{services()};
};

}  // namespace

TEST_F(SyncLoadingControllerTest, StartingAgainListsOnceAndResetsProgressAndStatus) {
  controller.startSync(GarminIntegration());
  controller.updateSyncProgress("garmin", DomainType::sleep, 4);
  controller.setSyncStatus("garmin", "Importing sleep...");
  controller.startSync(GarminIntegration());
  EXPECT_EQ(syncingNames(), std::vector<std::string>{"garmin"});
  EXPECT_EQ(controller.syncStatus("garmin"), "Starting sync...");
  EXPECT_TRUE(controller.getAllSyncProgress().empty());
  EXPECT_TRUE(controller.isSyncing());
  EXPECT_EQ(isSyncingSignals, 1);
}

TEST_F(SyncLoadingControllerTest, SyncingStaysOnUntilTheLastIntegrationFinishes) {
  controller.startSync(GarminIntegration());
  controller.startSync(OuraIntegration());
  EXPECT_EQ(syncingNames(), (std::vector<std::string>{"garmin", "oura"}));
  controller.finishSync(OuraIntegration());
  EXPECT_TRUE(controller.isSyncing());
  EXPECT_TRUE(controller.isIntegrationSyncing(GarminIntegration()));
  EXPECT_FALSE(controller.isIntegrationSyncing(OuraIntegration()));
  controller.finishSync(GarminIntegration());
  EXPECT_FALSE(controller.isSyncing());
  EXPECT_TRUE(controller.syncStatuses().empty());
  EXPECT_EQ(isSyncingSignals, 2);
  EXPECT_EQ(cacheInvalidations, 2);
}

TEST_F(SyncLoadingControllerTest, ProgressHasOneEntryPerDomainInTheOrderDomainsFirstReported) {
  controller.startSync(PolarIntegration());
  progressSignals = 0;
  controller.updateSyncProgress("polar", DomainType::sleep, 3, SyncDataTypeStatus::inProgress, std::nullopt, 10);
  controller.updateSyncProgress("polar", DomainType::training, 1);
  controller.updateSyncProgress("polar", DomainType::training, 7, SyncDataTypeStatus::completed, "Done");
  EXPECT_EQ(progressSignals, 3);
  const auto all = controller.getAllSyncProgress();
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all.at("polar"),
            (std::vector<SyncDataTypeProgress>{{DomainType::sleep, 3, 10, SyncDataTypeStatus::inProgress, std::nullopt},
                                               {DomainType::training, 7, std::nullopt, SyncDataTypeStatus::completed,
                                                "Done"}}));

  // A report after the sync finished opens a new progress map that stays until the next start or finish.
  controller.finishSync(PolarIntegration());
  controller.updateSyncProgress("polar", DomainType::activity, 2);
  EXPECT_EQ(controller.getAllSyncProgress().at("polar").size(), 1u);
  EXPECT_FALSE(controller.isSyncing());
  controller.finishSync(PolarIntegration(), false);
  EXPECT_TRUE(controller.getAllSyncProgress().empty());
}

TEST_F(SyncLoadingControllerTest, OnlyASuccessfulSyncStoresItsTimeButEverySyncClearsTheCache) {
  struct Case {
    const char* label;
    std::function<SyncOutcome()> body;
    bool stored;
  };
  const std::vector<Case> cases{
      {"failed outcome", [] { return SyncFailed{SyncError{"Please reconnect"}}; }, false},
      {"error", []() -> SyncOutcome { throw std::runtime_error("network down"); }, false},
      {"success", [] { return SyncSuccess{}; }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const int before = cacheInvalidations;
    try {
      withSyncController(controller, GarminIntegration(), c.body);
    } catch (const std::runtime_error&) {
      // passed on to the runner
    }
    EXPECT_FALSE(controller.isSyncing());
    EXPECT_EQ(cacheInvalidations, before + 1);
    EXPECT_EQ(preferences->contains("garmin_last_sync"), c.stored);
    EXPECT_EQ(controller.getLastSyncTimestamp(GarminIntegration()).has_value(), c.stored);
  }
  EXPECT_EQ(preferences->getString("garmin_last_sync"), "2025-04-10T10:15:00.000");
  EXPECT_EQ(controller.getLastSyncTimestamp(GarminIntegration()), clock->now());
}

TEST_F(SyncLoadingControllerTest, StoredTimesLoadAtStartAndReadAsRelativeTexts) {
  preferences->setString("garmin_last_sync", "2025-04-10T08:05:00.000");
  preferences->setString("polar_last_sync", "not a time");
  preferences->setString("intervals_last_sync", "2025-04-10T10:00:00.000");
  controller.onInit();

  const auto& en = lookupAppLocalizations("en");
  const auto& fi = lookupAppLocalizations("fi");
  EXPECT_EQ(controller.getLastSyncDisplayText(GarminIntegration(), en), "2 hours ago");
  EXPECT_EQ(controller.getLastSyncDisplayText(GarminIntegration(), fi), "2 tuntia sitten");
  EXPECT_EQ(controller.getLastSyncDisplayText(PolarIntegration(), en), "Never synced");
  EXPECT_EQ(controller.getLastSyncDisplayText(PolarIntegration(), fi), "Ei koskaan synkronoitu");
  // Intervals keeps no time across restarts, and Apple Health is not among the records loaded.
  EXPECT_EQ(controller.getLastSyncDisplayText(IntervalsIntegration(), en), "Never synced");
  const auto loaded = controller.lastSyncTimestamps();
  EXPECT_EQ(loaded.size(), 4u);
  EXPECT_FALSE(loaded.at("intervals"));
  EXPECT_FALSE(loaded.count("apple_health"));
}

TEST_F(SyncLoadingControllerTest, AnUnwritablePreferenceIsOnlyAWarning) {
  kestrun::testing::LogCapture logs;
  const std::string blocked = dir.filePath("blocked").toStdString();
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(blocked + "/prefs.ini")));
  preferences = std::make_shared<Preferences>(blocked + "/prefs.ini");
  controller.startSync(OuraIntegration());
  controller.finishSync(OuraIntegration());
  EXPECT_FALSE(controller.getLastSyncTimestamp(OuraIntegration()));
  EXPECT_TRUE(logs.contains("Failed to save last sync timestamp for oura: "));
  EXPECT_EQ(cacheInvalidations, 1);
}

// The production wiring: the app's preferences file and the registered controller.
TEST(SyncLoadingControllerDefaultsTest, AGarminSyncWritesItsKeyToTheAppPreferences) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("preferences.ini").toStdString();
  test::ScopedEnv file("KESTRUN_PREFERENCES_FILE", path);
  Preferences::setShared(nullptr);
  setClock(std::make_shared<FakeClock>(DateTime::local(2025, 4, 10, 10, 15)));
  auto controller = ServiceContainer::instance().put(std::make_shared<SyncLoadingController>());

  withSyncController(GarminIntegration(), [] { return SyncFailed{SyncError{"Garmin refused"}}; });
  EXPECT_FALSE(Preferences(path).contains("garmin_last_sync"));
  withSyncController(GarminIntegration(), [] { return SyncSuccess{}; });
  EXPECT_EQ(Preferences(path).getString("garmin_last_sync"), "2025-04-10T10:15:00.000");

  ServiceContainer::instance().remove<SyncLoadingController>();
  setClock(nullptr);
  Preferences::setShared(nullptr);
}
