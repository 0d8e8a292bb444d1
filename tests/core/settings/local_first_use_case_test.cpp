// The local-first bases: what a write publishes for each storage location, and how failures come back.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/kernel/service_container.h"
#include "core/settings/file_settings_repository.h"
#include "core/settings/local_first/local_first_list_sync_use_case.h"
#include "core/settings/local_first/local_first_write_use_case.h"
#include "core/settings/local_first/tombstone_domains.h"
#include "core/settings/neighbours/icloud_config_upload_scheduler.h"
#include "core/settings/secret_store.h"
#include "core/settings/settings_notifier.h"
#include "core/settings/storage_transition/icloud_config_tombstones.h"
#include "settings_test_support.h"

namespace kestrun {
namespace {

using testing::LogCapture;
using testing::TemporaryDevice;

class CountingScheduler : public ICloudConfigUploadScheduler {
 public:
  int uploads = 0;
  void scheduleUpload() override { ++uploads; }
};

struct DeleteParams {
  std::string id{};
  std::string newId{};  // for updates: the record's id after the write
  bool fail = false;
};

// Stands for a delete use case ("customMetrics") or, with `updates`, a dashboard update.
class TestWriteUseCase : public LocalFirstWriteUseCase<DeleteParams, Failure> {
 public:
  explicit TestWriteUseCase(bool updates = false) : updates_(updates) {}
  int writes = 0;

 protected:
  void writeLocal(const DeleteParams& p) override {
    if (p.fail) throw std::runtime_error("disk full");
    ++writes;
  }
  Failure mapFailure(const std::exception& e) const override { return {std::string("Failed: ") + e.what()}; }
  std::string logTag() const override { return "TestWriteUseCase"; }
  std::optional<std::string> iCloudConfigDeleteDomain(const DeleteParams& p) const override {
    if (!updates_) return tombstone_domain::kCustomMetrics;
    return p.newId != p.id ? std::optional<std::string>(tombstone_domain::kDashboards) : std::nullopt;
  }
  std::optional<std::string> iCloudConfigDeleteId(const DeleteParams& p) const override {
    if (!updates_) return p.id;
    return p.newId != p.id ? std::optional<std::string>(p.id) : std::nullopt;
  }

 private:
  bool updates_;
};

struct LocalFirstFixture : ::testing::Test {
  TemporaryDevice device;
  std::shared_ptr<CountingScheduler> scheduler = std::make_shared<CountingScheduler>();

  void withLocation(StorageLocation location) {
    SettingsModel s;
    s.storageLocation = location;
    auto repo = std::make_shared<FileSettingsRepository>(device.preferences(), std::make_shared<InMemorySecretStore>());
    ServiceContainer::instance().put<SettingsNotifier>(std::make_shared<SettingsNotifier>(s, repo));
    ServiceContainer::instance().put<ICloudConfigUploadScheduler>(scheduler);
  }
  TombstoneMap tombstones() { return ICloudConfigTombstones::load(device.documents() + "/kestrun"); }
  void TearDown() override { ServiceContainer::instance().deleteAll(); }
};

TEST_F(LocalFirstFixture, DeleteWithICloudDriveLeavesATombstoneBeforeAnswering) {
  withLocation(StorageLocation::iCloudDrive);
  TestWriteUseCase useCase;
  EXPECT_TRUE(useCase.call({"metric-1"}).isSuccess());
  EXPECT_EQ(tombstones()["customMetrics"].count("metric-1"), 1u);
  EXPECT_EQ(scheduler->uploads, 1);
}

TEST_F(LocalFirstFixture, OtherLocationsPublishNothing) {
  for (const auto location : {StorageLocation::defaultLocation, StorageLocation::custom}) {
    withLocation(location);
    TestWriteUseCase useCase;
    EXPECT_TRUE(useCase.call({"metric-1"}).isSuccess());
    EXPECT_TRUE(tombstones().empty());
    EXPECT_EQ(scheduler->uploads, 0);
    ServiceContainer::instance().deleteAll();
  }
}

TEST_F(LocalFirstFixture, UpdatesTombstoneTheOldIdOnlyWhenItChanges) {
  withLocation(StorageLocation::iCloudDrive);
  TestWriteUseCase update(true);
  EXPECT_TRUE(update.call({"d1", "d1"}).isSuccess());
  EXPECT_TRUE(tombstones().empty());
  EXPECT_EQ(scheduler->uploads, 1);
  EXPECT_TRUE(update.call({"d1", "d2"}).isSuccess());
  EXPECT_EQ(tombstones()["dashboards"].count("d1"), 1u);
  EXPECT_EQ(scheduler->uploads, 2);
}

TEST_F(LocalFirstFixture, FailedWritePublishesNothingAndMapsTheFailure) {
  LogCapture log;
  withLocation(StorageLocation::iCloudDrive);
  TestWriteUseCase useCase;
  const auto result = useCase.call({"m", "", true});
  ASSERT_TRUE(result.isFailure());
  EXPECT_EQ(result.failure().message, "Failed: disk full");
  EXPECT_EQ(scheduler->uploads, 0);
  EXPECT_TRUE(log.contains("TestWriteUseCase: Local write failed"));
}

TEST_F(LocalFirstFixture, WithoutASettingsStateAWriteStillSucceedsLocally) {
  TestWriteUseCase useCase;
  EXPECT_TRUE(useCase.call({"m"}).isSuccess());
  EXPECT_EQ(useCase.writes, 1);
  EXPECT_FALSE(currentStorageLocation().has_value());
}

struct SyncResult {
  bool fromCloud;
  int count;
};

class TestListSync : public LocalFirstListSyncUseCase<int, SyncResult> {
 public:
  std::vector<int> items;
  bool fail = false;

 protected:
  std::vector<int> loadLocal() override {
    if (fail) throw std::runtime_error("unreadable");
    return items;
  }
  std::string logTag() const override { return "SyncTestUseCase"; }
  std::string entityLabel() const override { return "metrics"; }
  SyncResult buildResult(bool fromCloud, int count) const override { return {fromCloud, count}; }
  Failure mapFailure(const std::exception& e) const override { return {std::string("Sync failed: ") + e.what()}; }
};

TEST(LocalFirstListSync, AnswersTheCountOrTheFailure) {
  TestListSync sync;
  auto empty = sync.call();
  ASSERT_TRUE(empty.isSuccess());
  EXPECT_FALSE(empty.value().fromCloud);
  EXPECT_EQ(empty.value().count, 0);
  sync.items = {1, 2, 3};
  EXPECT_EQ(sync.call().value().count, 3);
  sync.fail = true;
  EXPECT_EQ(sync.call().failure().message, "Sync failed: unreadable");
}

}  // namespace
}  // namespace kestrun
