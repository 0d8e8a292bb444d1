#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "core/data/icloud/icloud_config_sync_service.h"
#include "core/kernel/restartable_timer.h"
#include "core/kernel/service_container.h"
#include "core/settings/local_first/icloud_config_sync.h"
#include "core/settings/storage_transition/icloud_config_tombstones.h"
#include "core/settings/app_directory.h"
#include "core/settings/file_settings_repository.h"
#include "core/settings/secret_store.h"
#include "core/settings/settings_notifier.h"
#include "core/settings/settings_test_support.h"
#include "support/log_capture.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace kestrun {
namespace {

// A debounce timer on a virtual time line that the test advances.
class VirtualTimer : public RestartableTimer {
 public:
  void start(std::chrono::milliseconds delay, std::function<void()> onFire) override {
    deadline_ = now_ + delay;
    pending_ = std::move(onFire);
  }
  void cancel() override { pending_ = nullptr; }
  void advance(std::chrono::milliseconds by) {
    const auto until = now_ + by;
    while (pending_ && deadline_ <= until) {
      now_ = deadline_;
      auto fire = std::move(pending_);
      pending_ = nullptr;
      fire();
    }
    now_ = until;
  }
  bool armed() const { return bool(pending_); }
  std::chrono::milliseconds now() const { return now_; }

 private:
  std::chrono::milliseconds now_{0};
  std::chrono::milliseconds deadline_{0};
  std::function<void()> pending_;
};

// A merge that records its calls; the pull direction can be held until released.
struct RecordingMerge {
  std::mutex m;
  std::condition_variable cv;
  bool holdPull = false;
  bool pullEntered = false;
  std::vector<std::string> calls;
  std::vector<std::chrono::milliseconds> pushTimes;
  VirtualTimer* timer = nullptr;

  ConfigMirrorMerge functions() {
    return {[this](const std::string&, const std::string&) {
              std::lock_guard lock(m);
              calls.push_back("push");
              if (timer) pushTimes.push_back(timer->now());
              return StorageTransitionConfigMergeResult{{{ConfigMergeKind::customScripts, 2}}};
            },
            [this](const std::string&, const std::string&) {
              std::unique_lock lock(m);
              calls.push_back("pull");
              pullEntered = true;
              cv.notify_all();
              cv.wait(lock, [&] { return !holdPull; });
              return StorageTransitionConfigMergeResult{};
            }};
  }
};

class ICloudConfigSyncServiceTest : public ::testing::Test {
 protected:
  void SetUp() override { ServiceContainer::instance().deleteAll(); }
  void TearDown() override { ServiceContainer::instance().deleteAll(); }

  std::shared_ptr<ICloudConfigSyncService> make(ConfigMirrorMerge merge) {
    auto t = std::make_unique<VirtualTimer>();
    timer = t.get();
    recording.timer = timer;
    auto service = std::make_shared<ICloudConfigSyncService>(
        std::move(merge), [this] { return localFolder; }, [this] { return cloudFolder; },
        [this] { return location; }, 3s, std::move(t));
    ServiceContainer::instance().put(service);
    ServiceContainer::instance().put<ICloudConfigUploadScheduler>(service);
    return service;
  }

  QTemporaryDir local, cloud;
  std::string localFolder = local.path().toStdString();
  std::string cloudFolder = cloud.path().toStdString();
  std::optional<StorageLocation> location = StorageLocation::iCloudDrive;
  VirtualTimer* timer = nullptr;
  RecordingMerge recording;
  testing::LogCapture log;
};

TEST_F(ICloudConfigSyncServiceTest, TenSavesOneSecondApartGiveOnePushThreeSecondsAfterTheLast) {
  make(recording.functions());
  for (int i = 0; i < 10; ++i) {
    ICloudConfigSyncHooks::maybeScheduleUpload();
    timer->advance(1s);
  }
  EXPECT_TRUE(recording.calls.empty());  // last save at 9 s
  timer->advance(1999ms);
  EXPECT_TRUE(recording.calls.empty());
  timer->advance(1ms);
  EXPECT_EQ(recording.calls, std::vector<std::string>{"push"});
  EXPECT_EQ(recording.pushTimes, std::vector<std::chrono::milliseconds>{12s});
}

TEST_F(ICloudConfigSyncServiceTest, PushDuringTheStartupPullRunsThreeSecondsLater) {
  auto service = make(recording.functions());
  recording.holdPull = true;
  std::thread pull([&] { service->pullFromICloud(); });
  {
    std::unique_lock lock(recording.m);
    recording.cv.wait(lock, [&] { return recording.pullEntered; });
  }
  service->scheduleUpload();
  timer->advance(3s);  // meets the running merge: re-armed
  EXPECT_TRUE(timer->armed());
  EXPECT_FALSE(service->pullFromICloud());  // a second pull is skipped, not queued
  {
    std::lock_guard lock(recording.m);
    recording.holdPull = false;
  }
  recording.cv.notify_all();
  pull.join();
  timer->advance(3s);
  EXPECT_EQ(recording.calls, (std::vector<std::string>{"pull", "push"}));
  EXPECT_EQ(recording.pushTimes, std::vector<std::chrono::milliseconds>{6s});
  EXPECT_TRUE(log.contains("ICloudConfigSyncService: Startup pull merged iCloud config into local mirror (conflicts=0)"));
}

TEST(ICloudConfigSyncHooksWithMirror, DeletingAChatWritesATombstoneIntoTheLocalMirror) {
  testing::TemporaryDevice device;
  QTemporaryDir cloudRoot;
  device.setCloudRoot(cloudRoot.path().toStdString());
  SettingsModel settings;
  settings.storageLocation = StorageLocation::iCloudDrive;
  auto& c = ServiceContainer::instance();
  c.deleteAll();
  c.put<SettingsNotifier>(std::make_shared<SettingsNotifier>(
      settings, std::make_shared<FileSettingsRepository>(device.preferences(), std::make_shared<InMemorySecretStore>())));
  auto t = std::make_unique<VirtualTimer>();
  auto* timer = t.get();
  auto service = std::make_shared<ICloudConfigSyncService>(
      ConfigMirrorMerge::of(std::make_shared<const StorageTransitionConfigMergeService>()),
      [] { return getKestrunSettingsDirectory(); }, [] { return getKestrunICloudSettingsDirectory(); },
      resolveStorageLocationFromContext, 3s, std::move(t));
  c.put(service);
  c.put<ICloudConfigUploadScheduler>(service);

  ICloudConfigSyncHooks::maybeMarkDeleted("chats", "chat-1");
  ICloudConfigSyncHooks::maybeMarkDeleted("chats", "");  // no tombstone, still an upload
  const std::string mirror = getKestrunSettingsDirectory();
  std::ifstream in(fs::path(mirror) / ".icloud_config_tombstones.json");
  const auto written = nlohmann::json::parse(in);
  ASSERT_EQ(written["chats"].size(), 1u);
  const std::string when = written["chats"]["chat-1"];
  EXPECT_TRUE(when.ends_with("Z")) << when;
  const std::string cloudSettings = getKestrunICloudSettingsDirectory();
  ASSERT_FALSE(cloudSettings.empty());
  EXPECT_TRUE(ICloudConfigTombstones::load(cloudSettings).empty());  // only the push carries it over
  EXPECT_TRUE(timer->armed());
  timer->advance(3s);
  EXPECT_EQ(ICloudConfigTombstones::load(cloudSettings)["chats"].count("chat-1"), 1u);
  c.deleteAll();
}

TEST_F(ICloudConfigSyncServiceTest, RealMergeCarriesTheMirrorBothWays) {
  auto service = make(ConfigMirrorMerge::of(std::make_shared<const StorageTransitionConfigMergeService>()));
  ICloudConfigTombstones::markDeleted("chats", "chat-9", localFolder);
  ASSERT_TRUE(service->pushToICloud());
  EXPECT_EQ(ICloudConfigTombstones::load(cloudFolder)["chats"].count("chat-9"), 1u);
  ICloudConfigTombstones::markDeleted("chats", "chat-7", cloudFolder);
  ASSERT_TRUE(service->pullFromICloud());
  EXPECT_EQ(ICloudConfigTombstones::load(localFolder)["chats"].count("chat-7"), 1u);
}

TEST_F(ICloudConfigSyncServiceTest, NothingIsMergedOffICloudDriveOrWithoutFolders) {
  struct Case {
    const char* name;
    std::optional<StorageLocation> location;
    bool cloudResolves;
  };
  // The skip of the pull is logged at debug level, below what the capture records.
  const std::vector<Case> cases = {
      {"default folder", StorageLocation::defaultLocation, true},
      {"custom folder", StorageLocation::custom, true},
      {"no settings state", std::nullopt, true},
      {"iCloud unavailable", StorageLocation::iCloudDrive, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ServiceContainer::instance().deleteAll();
    recording.calls.clear();
    log.clear();
    location = c.location;
    cloudFolder = c.cloudResolves ? cloud.path().toStdString() : std::string();
    auto service = make(recording.functions());
    EXPECT_FALSE(service->pullFromICloud());
    EXPECT_FALSE(service->pushToICloud());
    ICloudConfigSyncHooks::maybeMarkDeleted("chats", "chat-1");
    timer->advance(10s);
    EXPECT_TRUE(recording.calls.empty());
    EXPECT_FALSE(fs::exists(fs::path(localFolder) / ".icloud_config_tombstones.json"));
  }
}

TEST_F(ICloudConfigSyncServiceTest, FailedMergeIsLoggedAndClearsTheGuard) {
  ConfigMirrorMerge failing{[](const std::string&, const std::string&) -> StorageTransitionConfigMergeResult {
                              throw std::runtime_error("disk full");
                            },
                            [](const std::string&, const std::string&) -> StorageTransitionConfigMergeResult {
                              throw std::runtime_error("disk full");
                            }};
  auto service = make(failing);
  EXPECT_FALSE(service->pushToICloud());
  EXPECT_FALSE(service->pullFromICloud());
  EXPECT_FALSE(service->isSyncing());
  EXPECT_TRUE(log.contains("ICloudConfigSyncService: Debounced upload failed"));
  EXPECT_TRUE(log.contains("ICloudConfigSyncService: Startup pull failed"));
}

TEST_F(ICloudConfigSyncServiceTest, HooksDoNothingWithoutARegisteredMirror) {
  ICloudConfigSyncHooks::maybeScheduleUpload();
  ICloudConfigSyncHooks::maybeMarkDeleted("chats", "chat-1");
  EXPECT_FALSE(fs::exists(fs::path(localFolder) / ".icloud_config_tombstones.json"));
}

}  // namespace
}  // namespace kestrun
