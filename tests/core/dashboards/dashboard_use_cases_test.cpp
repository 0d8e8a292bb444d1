// The dashboard write use cases and the list sync: the local write, what reaches the iCloud mirror for each
// storage location, and failures returned as values.
#include <gtest/gtest.h>

#include "core/features/dashboard/dashboard_use_cases.h"
#include "core/kernel/service_container.h"
#include "core/settings/file_settings_repository.h"
#include "core/settings/neighbours/icloud_config_upload_scheduler.h"
#include "core/settings/secret_store.h"
#include "core/settings/settings_notifier.h"
#include "core/settings/storage_transition/icloud_config_tombstones.h"
#include "core/settings/settings_test_support.h"
#include "dashboard_test_support.h"

namespace kestrun {
namespace {

using test::dashboard;
using testing::LogCapture;

class CountingScheduler : public ICloudConfigUploadScheduler {
 public:
  int uploads = 0;
  void scheduleUpload() override { ++uploads; }
};

class DashboardUseCases : public test::RepositoryTest {
 protected:
  void TearDown() override {
    ServiceContainer::instance().deleteAll();
    RepositoryTest::TearDown();
  }
  void onStorage(StorageLocation location) {
    SettingsModel s;
    s.storageLocation = location;
    auto repo = std::make_shared<FileSettingsRepository>(device_.preferences(), std::make_shared<InMemorySecretStore>());
    ServiceContainer::instance().put<SettingsNotifier>(std::make_shared<SettingsNotifier>(s, repo));
    ServiceContainer::instance().put<ICloudConfigUploadScheduler>(scheduler_);
  }
  TombstoneMap tombstones() { return ICloudConfigTombstones::load(device_.documents() + "/kestrun"); }

  testing::TemporaryDevice device_;
  std::shared_ptr<CountingScheduler> scheduler_ = std::make_shared<CountingScheduler>();
};

TEST_F(DashboardUseCases, UpdatesOnICloudDriveTombstoneOnlyADroppedId) {
  onStorage(StorageLocation::iCloudDrive);
  auto repo = repository();
  repo->saveSingleDashboard(dashboard("Run", "d1"));
  UpdateDashboardUseCase update(repo);

  EXPECT_TRUE(update.call({dashboard("Run", "d1"), dashboard("Running", "d1")}).isSuccess());
  EXPECT_TRUE(tombstones().empty());
  EXPECT_EQ(scheduler_->uploads, 1);

  EXPECT_TRUE(update.call({dashboard("Running", "d1"), dashboard("Running", "d2")}).isSuccess());
  EXPECT_EQ(tombstones()["dashboards"].count("d1"), 1u);
  const auto stored = repo->loadDashboards();
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].id, "d2");
}

TEST_F(DashboardUseCases, ADeleteOnICloudDriveLeavesATombstone) {
  onStorage(StorageLocation::iCloudDrive);
  auto repo = repository();
  repo->saveSingleDashboard(dashboard("Run", "d1"));
  DeleteDashboardUseCase remove(repo);
  EXPECT_TRUE(remove.call({"d1"}).isSuccess());
  EXPECT_EQ(tombstones()["dashboards"].count("d1"), 1u);
  EXPECT_TRUE(repo->loadDashboards().empty());
  // An id no row has is still a success.
  EXPECT_TRUE(remove.call({"nobody"}).isSuccess());
}

TEST_F(DashboardUseCases, OnTheLocalFolderNothingReachesTheMirror) {
  onStorage(StorageLocation::defaultLocation);
  auto repo = repository();
  EXPECT_TRUE(SaveDashboardUseCase(repo).call({dashboard("Run", "d1")}).isSuccess());
  EXPECT_TRUE(UpdateDashboardUseCase(repo).call({dashboard("Run", "d1"), dashboard("Run", "d2")}).isSuccess());
  EXPECT_TRUE(DeleteDashboardUseCase(repo).call({"d2"}).isSuccess());
  EXPECT_EQ(scheduler_->uploads, 0);
  EXPECT_TRUE(tombstones().empty());
}

TEST_F(DashboardUseCases, StoreFailuresComeBackAsFailures) {
  LogCapture log;
  onStorage(StorageLocation::iCloudDrive);
  auto repo = repository();
  repo->saveSingleDashboard(dashboard("Kept", "d1"));
  database_->execute(
      "CREATE TRIGGER refuse BEFORE INSERT ON dashboards WHEN NEW.name = 'boom' BEGIN SELECT RAISE(ABORT, 'refused'); END");
  const auto saved = SaveDashboardUseCase(repo).call({dashboard("boom", "d9")});
  ASSERT_TRUE(saved.isFailure());
  EXPECT_EQ(saved.failure().message.rfind("Failed to save dashboard: ", 0), 0u);
  EXPECT_TRUE(log.contains("SaveDashboardUseCase: Local write failed"));

  // A failed update loses nothing: the old row stays.
  const auto updated = UpdateDashboardUseCase(repo).call({dashboard("Kept", "d1"), dashboard("boom", "d2")});
  ASSERT_TRUE(updated.isFailure());
  EXPECT_EQ(updated.failure().message.rfind("Failed to update dashboard: ", 0), 0u);
  EXPECT_EQ(storedNames(), std::vector<std::string>{"Kept"});
  EXPECT_EQ(scheduler_->uploads, 0);
  EXPECT_TRUE(tombstones().empty());

  database_->close();
  const auto deleted = DeleteDashboardUseCase(repo).call({"d1"});
  ASSERT_TRUE(deleted.isFailure());
  EXPECT_EQ(deleted.failure().message.rfind("Failed to delete dashboard: ", 0), 0u);
  const auto synced = SyncDashboardsUseCase(repo).call();
  ASSERT_TRUE(synced.isFailure());
  EXPECT_EQ(synced.failure().message.rfind("Sync failed: ", 0), 0u);
}

TEST_F(DashboardUseCases, ASyncOfAnEmptyTableSucceedsWithNone) {
  const auto result = SyncDashboardsUseCase(repository()).call();
  ASSERT_TRUE(result.isSuccess());
  EXPECT_EQ(result.value().count, 0);
}

}  // namespace
}  // namespace kestrun
