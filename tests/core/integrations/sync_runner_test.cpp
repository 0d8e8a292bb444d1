#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <future>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "core/integrations/guarded_sync_runner.h"
#include "core/integrations/sync_activity.h"
#include "core/kernel/clock.h"
#include "core/settings/file_settings_repository.h"
#include "core/settings/settings_notifier.h"
#include "support/log_capture.h"
#include "support/manual_timer.h"
#include "support/temp_env.h"

using namespace kestrun;

namespace {

constexpr const char* kBackupFailedText =
    "Backup Failed: Sync finished, but the iCloud backup did not complete. Your data is safe on this device.";

class FakeBackupService : public ICloudDatabaseBackup {
 public:
  bool backupDatabaseToiCloud() override {
    ++calls;
    if (during) during();
    return answer;
  }
  int calls = 0;
  bool answer = true;
  std::function<void()> during;
};

// A sync that runs until the test lets it finish, so several can overlap deterministically.
class GatedSync {
 public:
  SyncOutcome run() {
    entered_.set_value();
    return release_.get_future().get();
  }
  void waitUntilRunning() { entered_.get_future().wait(); }
  void finish(SyncOutcome outcome = SyncSuccess{}) { release_.set_value(std::move(outcome)); }

 private:
  std::promise<void> entered_;
  std::promise<SyncOutcome> release_;
};

class LambdaAdapter : public IntegrationSyncAdapter {
 public:
  explicit LambdaAdapter(std::function<SyncOutcome()> body) : body_(std::move(body)) {}
  SyncOutcome sync(const DateTimeRange&) override { return body_(); }

 private:
  std::function<SyncOutcome()> body_;
};

SettingsModel settingsWith(StorageLocation location, ICloudBackupFrequency frequency) {
  SettingsModel s;
  s.storageLocation = location;  // iCloud Drive storage makes iCloud the backup location
  s.backupFrequency = frequency;
  return s;
}

class GuardedSyncRunnerTest : public ::testing::Test {
 public:
  GuardedSyncRunnerTest() {
    auto manual = std::make_unique<kestrun::testing::ManualTimer>();
    timer = manual.get();
    SyncActivity::Services services;
    services.timer = std::move(manual);
    services.runBackup = [](std::function<void()> task) { task(); };
    services.settings = [this] { return settings; };
    services.backupService = [this]() -> std::shared_ptr<ICloudDatabaseBackup> { return backup; };
    services.messages = [this] { return sink(); };
    services.clock = clock;
    activity = std::make_unique<SyncActivity>(std::move(services));
    runner = std::make_unique<GuardedSyncRunner>(GuardedSyncRunner::Services{
        &registry, activity.get(), [] { return std::shared_ptr<KestrunDatabase>(); }, [this] { return sink(); }});
    useSettings(settingsWith(StorageLocation::iCloudDrive, ICloudBackupFrequency::afterSync));
  }

  MessageSink sink() {
    return [this](const UserMessage& m) {
      std::lock_guard lock(mutex);
      shown.push_back(m);
    };
  }
  std::vector<UserMessage> messages() {
    std::lock_guard lock(mutex);
    return shown;
  }
  void useSettings(const SettingsModel& s) {
    settings = std::make_shared<SettingsNotifier>(s, std::make_shared<FileSettingsRepository>());
  }
  // Registers an adapter for `kind` whose sync is `body`.
  void adapterFor(IntegrationKind kind, std::function<SyncOutcome()> body) {
    registry.registerFactory(kind, [body](std::shared_ptr<KestrunDatabase>, const AppleHealthSyncOptions&) {
      return std::make_shared<LambdaAdapter>(body);
    });
  }
  SyncOutcome run(const AvailableIntegration& integration) { return runner->run(integration, range); }

  QTemporaryDir home;
  test::ScopedEnv documents{"KESTRUN_DOCUMENTS_DIR", home.filePath("Documents").toStdString()};
  test::ScopedEnv cloud{"KESTRUN_CLOUD_ROOT", home.filePath("Cloud").toStdString()};
  std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>(DateTime::local(2025, 4, 10, 10, 15));
  DateTimeRange range{DateTime::local(2025, 3, 13, 9, 15), DateTime::local(2025, 4, 10, 10, 15)};
  kestrun::testing::ManualTimer* timer = nullptr;
  SyncAdapterRegistry registry;
  std::shared_ptr<SettingsNotifier> settings;
  std::shared_ptr<FakeBackupService> backup = std::make_shared<FakeBackupService>();
  std::unique_ptr<SyncActivity> activity;
  std::unique_ptr<GuardedSyncRunner> runner;
  std::mutex mutex;
  std::vector<UserMessage> shown;
};

}  // namespace

TEST_F(GuardedSyncRunnerTest, ASecondCallForABusyIntegrationIsRefusedAtOnce) {
  GatedSync first;
  adapterFor(IntegrationKind::garmin, [&] { return first.run(); });
  std::thread running([&] { run(GarminIntegration()); });
  first.waitUntilRunning();
  ASSERT_EQ(activity->activeSyncCount(), 1);

  // A freshly built record of the same integration finds the same busy entry.
  const SyncOutcome refused = run(GarminIntegration());
  const SyncError* error = syncError(refused);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message, "A sync is already in progress. Try again when it finishes.");
  EXPECT_FALSE(error->details);
  EXPECT_FALSE(error->requiresConnection);
  EXPECT_TRUE(error->retryable);
  EXPECT_EQ(activity->activeSyncCount(), 1);
  EXPECT_TRUE(messages().empty());
  EXPECT_FALSE(activity->isBackupQueued());

  first.finish(SyncSuccess{"3 activities imported"});
  running.join();
  EXPECT_EQ(activity->activeSyncCount(), 0);
  EXPECT_EQ(messages(), (std::vector<UserMessage>{
                            {UserMessageType::success, "Garmin Connect sync complete: 3 activities imported"}}));

  // Once finished, the integration syncs again.
  adapterFor(IntegrationKind::garmin, [] { return SyncFailed{SyncError{"Please reconnect"}}; });
  const SyncOutcome again = run(GarminIntegration());
  ASSERT_NE(syncError(again), nullptr);
  EXPECT_EQ(syncError(again)->message, "Please reconnect");
}

TEST_F(GuardedSyncRunnerTest, FailuresOfTheRoadBecomeTheUnexpectedErrorAndReleaseTheIntegration) {
  struct Case {
    const char* label;
    AvailableIntegration integration;
    std::function<void(GuardedSyncRunnerTest&)> arrange;
    std::string details;
  };
  const std::vector<Case> cases{
      {"no adapter registered", OuraIntegration(), [](GuardedSyncRunnerTest&) {},
       "No IntegrationSyncAdapter registered for OuraIntegration"},
      {"the adapter throws", PolarIntegration(),
       [](GuardedSyncRunnerTest& t) {
         t.adapterFor(IntegrationKind::polar, []() -> SyncOutcome { throw std::runtime_error("archive unreadable"); });
       },
       "archive unreadable"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    kestrun::testing::LogCapture logs;
    shown.clear();
    c.arrange(*this);
    const SyncOutcome outcome = run(c.integration);
    const SyncError* error = syncError(outcome);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->message, "An unexpected error occurred");
    EXPECT_EQ(error->details, c.details);
    EXPECT_FALSE(error->retryable);
    EXPECT_TRUE(error->cause);
    EXPECT_EQ(activity->activeSyncCount(), 0);
    EXPECT_FALSE(runner->isBusy(c.integration));
    EXPECT_FALSE(activity->isBackupQueued());  // no backup on this road
    EXPECT_EQ(messages(), (std::vector<UserMessage>{{UserMessageType::error, "An unexpected error occurred"}}));
    EXPECT_TRUE(logs.contains("Unexpected sync error for " + c.integration.name));
  }
}

TEST_F(GuardedSyncRunnerTest, AFailingSnackbarStillAnswersAnOutcome) {
  runner = std::make_unique<GuardedSyncRunner>(GuardedSyncRunner::Services{
      &registry, activity.get(), [] { return std::shared_ptr<KestrunDatabase>(); },
      [] { return MessageSink([](const UserMessage&) { throw std::runtime_error("window gone"); }); }});
  adapterFor(IntegrationKind::garmin, [] { return SyncSuccess{"done"}; });
  const SyncOutcome outcome = run(GarminIntegration());
  ASSERT_NE(syncError(outcome), nullptr);
  EXPECT_EQ(syncError(outcome)->details, "window gone");
  EXPECT_FALSE(runner->isBusy(GarminIntegration()));
  EXPECT_EQ(activity->activeSyncCount(), 0);
}

TEST_F(GuardedSyncRunnerTest, SyncsFinishingCloseTogetherShareOneBackupAfterTheLast) {
  GatedSync garmin, polar, oura;
  adapterFor(IntegrationKind::garmin, [&] { return garmin.run(); });
  adapterFor(IntegrationKind::polar, [&] { return polar.run(); });
  adapterFor(IntegrationKind::oura, [&] { return oura.run(); });
  std::thread a([&] { run(GarminIntegration()); });
  std::thread b([&] { run(PolarIntegration()); });
  std::thread c([&] { run(OuraIntegration()); });
  garmin.waitUntilRunning();
  polar.waitUntilRunning();
  oura.waitUntilRunning();

  garmin.finish();
  a.join();
  ASSERT_TRUE(timer->pending);
  EXPECT_EQ(timer->lastDelay, std::chrono::milliseconds(2000));
  timer->fire();  // 2 s later two syncs still run: the backup waits for them
  EXPECT_EQ(backup->calls, 0);
  EXPECT_FALSE(timer->pending);

  polar.finish();
  b.join();
  oura.finish();
  c.join();
  // The later requests restart the delay once the last sync has finished.
  EXPECT_EQ(backup->calls, 0);
  ASSERT_TRUE(timer->pending);
  timer->fire();
  EXPECT_EQ(backup->calls, 1);
  EXPECT_FALSE(timer->pending);
  EXPECT_FALSE(activity->isBackupQueued());
  EXPECT_EQ(settings->settings().lastICloudBackup, clock->now());
  EXPECT_TRUE(messages().empty());
}

TEST_F(GuardedSyncRunnerTest, ARequestDuringABackupCausesExactlyOneMore) {
  backup->during = [this] {
    if (backup->calls == 1) {
      run(KestrunIntegration());
      run(KestrunIntegration());
    }
  };
  run(KestrunIntegration());
  timer->fire();
  EXPECT_EQ(backup->calls, 1);
  ASSERT_TRUE(timer->pending);
  timer->fire();
  EXPECT_EQ(backup->calls, 2);
  EXPECT_FALSE(timer->pending);
  EXPECT_FALSE(activity->isBackupQueued());
}

TEST_F(GuardedSyncRunnerTest, TheSettingsDecideWhetherABackupFollowsASync) {
  struct Case {
    const char* label;
    SettingsModel settings;
    bool backupRegistered;
    bool backupAnswer;
    int expectedCalls;
    bool expectLastBackup;
    std::vector<UserMessage> expectedMessages;
  };
  const std::vector<Case> cases{
      {"location none", settingsWith(StorageLocation::defaultLocation, ICloudBackupFrequency::afterSync), true, true, 0,
       false, {}},
      {"iCloud, daily", settingsWith(StorageLocation::iCloudDrive, ICloudBackupFrequency::daily), true, true, 0, false, {}},
      {"iCloud, on app close", settingsWith(StorageLocation::iCloudDrive, ICloudBackupFrequency::onAppClose), true, true,
       0, false, {}},
      {"iCloud after sync, no backup service yet", settingsWith(StorageLocation::iCloudDrive, ICloudBackupFrequency::afterSync),
       false, true, 0, false, {}},
      {"iCloud after sync, backup refused", settingsWith(StorageLocation::iCloudDrive, ICloudBackupFrequency::afterSync),
       true, false, 1, false, {{UserMessageType::error, kBackupFailedText}}},
      {"iCloud after sync", settingsWith(StorageLocation::iCloudDrive, ICloudBackupFrequency::afterSync), true, true, 1,
       true, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    kestrun::testing::LogCapture logs;
    useSettings(c.settings);
    backup = c.backupRegistered ? std::make_shared<FakeBackupService>() : nullptr;
    if (backup) backup->answer = c.backupAnswer;
    shown.clear();

    run(KestrunIntegration());
    timer->fire();

    EXPECT_EQ(backup ? backup->calls : 0, c.expectedCalls);
    EXPECT_EQ(logs.contains("Triggering iCloud backup after sync..."), c.expectedCalls > 0);
    EXPECT_EQ(logs.contains("iCloud backup completed after sync"), c.expectLastBackup);
    EXPECT_EQ(logs.contains("iCloud backup failed after sync"), !c.backupAnswer && c.expectedCalls > 0);
    EXPECT_EQ(settings->settings().lastICloudBackup.has_value(), c.expectLastBackup);
    EXPECT_EQ(messages(), c.expectedMessages);
  }
}

TEST_F(GuardedSyncRunnerTest, WithoutASettingsStateThereIsNothingToBackUp) {
  kestrun::testing::LogCapture logs;
  settings = nullptr;
  run(KestrunIntegration());
  timer->fire();
  EXPECT_EQ(backup->calls, 0);
  EXPECT_FALSE(logs.contains("backup"));
}

TEST(SyncDateRangeTest, TheDefaultWindowIsExactly28TimesTwentyFourHoursBack) {
  test::ScopedTimeZone helsinki("Europe/Helsinki");
  struct Case {
    DateTime now, start;
  };
  const std::vector<Case> cases{
      // Across the spring change the start's clock time is an hour earlier.
      {DateTime::local(2025, 4, 10, 10, 15), DateTime::local(2025, 3, 13, 9, 15)},
      {DateTime::local(2025, 6, 20, 10, 15), DateTime::local(2025, 5, 23, 10, 15)},
      {DateTime::local(2025, 11, 10, 0, 0, 30), DateTime::local(2025, 10, 13, 1, 0, 30)},
  };
  for (const auto& c : cases) {
    const DateTimeRange range = defaultIntegrationSyncDateRange(FakeClock(c.now));
    EXPECT_EQ(range.end, c.now);
    EXPECT_EQ(range.start, c.start) << range.start.toString();
    EXPECT_EQ(range.end.difference(range.start), std::chrono::seconds(2'419'200));
  }
}

TEST(SyncConnectedIntegrationsTest, RunsKnownAccountIntegrationsInOrderThenTheLocalOnes) {
  const DateTimeRange range{DateTime::local(2025, 1, 1), DateTime::local(2025, 1, 29)};
  std::vector<std::string> calls;
  const SyncFunction recorder = [&](const AvailableIntegration& integration, const DateTimeRange& r,
                                    const AppleHealthSyncOptions& options) -> SyncOutcome {
    EXPECT_EQ(r, range);
    EXPECT_EQ(options, AppleHealthSyncOptions{});
    calls.push_back(integration.name);
    return SyncSuccess{};
  };
  const std::vector<IntegrationWithMethod> account{{"oura", IntegrationMethod::oauth},
                                                   {"apple_health", IntegrationMethod::oauth},
                                                   {"strava", IntegrationMethod::oauth},
                                                   {"garmin", IntegrationMethod::oauth}};
  const auto noAccount = [] { return std::optional<KestrunUserInfo>(); };

  syncOAuthAndLocalIntegrations(recorder, account, range, {noAccount, [] { return true; }});
  EXPECT_EQ(calls, (std::vector<std::string>{"oura", "garmin", "intervals"}));

  calls.clear();
  syncOAuthAndLocalIntegrations(recorder, account, range, {noAccount, [] { return false; }});
  EXPECT_EQ(calls, (std::vector<std::string>{"oura", "garmin"}));
}

TEST(SyncOutcomeTest, WhatTheUserIsShown) {
  struct Case {
    SyncOutcome outcome;
    std::vector<UserMessage> shown;
  };
  const std::vector<Case> cases{
      {SyncSuccess{"12 activities imported"}, {{UserMessageType::success, "Intervals sync complete: 12 activities imported"}}},
      {SyncSuccess{}, {}},
      {SyncFailed{SyncError{"Please connect your Intervals account first", std::nullopt, true, false}},
       {{UserMessageType::error, "Please connect your Intervals account first"}}},
  };
  for (const auto& c : cases) {
    std::vector<UserMessage> shown;
    showSyncOutcome([&](const UserMessage& m) { shown.push_back(m); }, "Intervals", c.outcome);
    EXPECT_EQ(shown, c.shown);
    showSyncOutcome({}, "Intervals", c.outcome);  // no window: nothing to show, nothing fails
  }
}

TEST_F(GuardedSyncRunnerTest, EachSyncGetsANewAdapterWithTheStoreAndTheAppleHealthOptions) {
  std::vector<AppleHealthSyncOptions> seen;
  registry.registerFactory(IntegrationKind::appleHealth,
                           [&](std::shared_ptr<KestrunDatabase>, const AppleHealthSyncOptions& options) {
                             seen.push_back(options);
                             return std::make_shared<LambdaAdapter>([] { return SyncSuccess{}; });
                           });
  const AppleHealthSyncOptions chosen{true, false};
  EXPECT_TRUE(isSyncSuccess(runner->run(AppleHealthIntegration(), range, chosen)));
  EXPECT_TRUE(isSyncSuccess(runner->run(AppleHealthIntegration(), range)));
  EXPECT_EQ(seen, (std::vector<AppleHealthSyncOptions>{chosen, AppleHealthSyncOptions{false, false}}));
  EXPECT_EQ(registry.registeredKinds(), (std::vector<IntegrationKind>{IntegrationKind::kestrun, IntegrationKind::appleHealth}));
  EXPECT_TRUE(isSyncSuccess(KestrunSyncAdapter::instance()->sync(range)));
}
