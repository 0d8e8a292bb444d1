// The global command list and the two refresh flows, with a fake sync runner, progress controller and clock.
#include <QPromise>

#include "shell_test_support.h"
#include "ui/shared/l10n/app_language.h"

using namespace kestrun;
using namespace kestrun::test;
using std::chrono::milliseconds;

namespace {

std::vector<std::string> names(const std::vector<Command>& commands) {
  std::vector<std::string> out;
  for (const auto& c : commands) out.push_back(c.name + (c.secondaryText ? " [" + *c.secondaryText + "]" : ""));
  return out;
}

const Command& find(const std::vector<Command>& commands, const std::string& name) {
  for (const auto& c : commands)
    if (c.name == name) return c;
  throw std::runtime_error("no command " + name);
}

// Records the syncs asked for and answers each with the next scripted outcome once the test says.
struct FakeRunner {
  struct Call {
    std::string integration;
    DateTimeRange range;
  };
  std::vector<Call> calls;
  std::vector<std::shared_ptr<QPromise<SyncRunOutcome>>> pending;
  void install() {
    navigationRegistry().integrations.syncFunction = [this](const std::string& integration, const DateTimeRange& range) {
      calls.push_back({integration, range});
      auto promise = std::make_shared<QPromise<SyncRunOutcome>>();
      promise->start();
      pending.push_back(promise);
      return promise->future();
    };
  }
  void answer(SyncRunOutcome outcome) {
    auto promise = pending.front();
    pending.erase(pending.begin());
    promise->addResult(outcome);
    promise->finish();
    drain();
  }
};

}  // namespace

class GlobalCommandsTest : public ShellFixture {
 protected:
  std::vector<Command> commandsAt(int width) {
    showShell(width);
    return GlobalCommandService::to()->getGlobalCommands(shell_);
  }
  void registerAllOpeners() {
    ViewOpeners& o = navigationRegistry().openers;
    o.manualImportTrainingSession = [] {};
    o.showCustomMetricsListDialog = [](QWidget*) {};
    o.showTagListDialog = [](QWidget*) {};
    o.showRaceResultsDialog = [](QWidget*) {};
    o.showSettingsNavigation = [](QWidget*) {};
    HomeScreenPieces& h = navigationRegistry().home;
    h.addDashboardDialogContent = [](auto) { return new QWidget; };
    h.addEditWidgetDialog = [](auto, auto) { return new QWidget; };
    h.showDashboardRenameDialog = [](QWidget*, const std::string&, auto) { return QtFuture::makeReadyFuture(); };
    h.showDashboardDeleteDialog = [](QWidget*, auto) { return QtFuture::makeReadyFuture(); };
    h.showImportDashboardDialog = [](QWidget*, auto) { return QtFuture::makeReadyFuture(); };
    h.showExportDashboardDialog = [](QWidget*, const std::string&, const auto&) { return QtFuture::makeReadyFuture(); };
  }
};

TEST_F(GlobalCommandsTest, OrderWithNoneOrTwoDashboardsAndAtTheMobileWidth) {
  registerAllOpeners();
  auto home = registerHome();
  const std::vector<std::string> refreshes = {"Refresh Polar integration",        "Refresh Oura integration",
                                              "Refresh Garmin integration",       "Refresh Polar for time range",
                                              "Refresh Oura for time range",      "Refresh Intervals integration",
                                              "Refresh Intervals for time range"};
  const std::vector<std::string> dashboard = {"Create new dashboard", "Edit dashboard",   "Add widget",
                                              "Rename dashboard",     "Delete dashboard", "Import dashboard",
                                              "Export dashboard"};
  const std::vector<std::string> tail = {"Import training file (.tcx, .fit)", "Custom metrics", "Manage tags",
                                         "Race results", "Open settings", "Refresh settings"};
  std::vector<std::string> expected = dashboard;
  expected.insert(expected.end(), refreshes.begin(), refreshes.end());
  expected.insert(expected.end(), tail.begin(), tail.end());
  EXPECT_EQ(names(commandsAt(850)), expected);

  home->set({"Training", "Recovery"});
  auto withDashboards = expected;
  withDashboards.insert(withDashboards.begin() + 14, {"Open dashboard [Training]", "Open dashboard [Recovery]"});
  EXPECT_EQ(names(GlobalCommandService::to()->getGlobalCommands(shell_)), withDashboards);

  resizeWindow(849);
  withDashboards.push_back("Refresh dashboard");
  EXPECT_EQ(names(GlobalCommandService::to()->getGlobalCommands(shell_)), withDashboards);
}

TEST_F(GlobalCommandsTest, AbsentViewsLeaveTheirCommandsOut) {
  // Nothing registered: the refreshes and "Refresh settings" only.
  const auto commands = commandsAt(1200);
  EXPECT_EQ(commands.size(), 8u);
  EXPECT_EQ(commands.back().name, "Refresh settings");
  // A home page controller alone brings its edit toggle and one entry per dashboard.
  registerHome({"Training"});
  const auto withHome = GlobalCommandService::to()->getGlobalCommands(shell_);
  EXPECT_EQ(withHome.front().name, "Edit dashboard");
  EXPECT_EQ(find(withHome, "Open dashboard").secondaryText, "Training");
}

TEST_F(GlobalCommandsTest, SaveDashboardSavesThroughTheController) {
  auto home = registerHome({"Training"});
  home->editing = true;
  const auto commands = commandsAt(1200);
  const Command& save = find(commands, "Save dashboard");
  EXPECT_EQ(save.requiredPage, RequiredPage::home);
  save.action();
  // The controller's own toggle: it saves and leaves edit mode only after the save succeeded.
  EXPECT_EQ(home->calls, std::vector<std::string>{"toggleDashboardEditing"});
  EXPECT_TRUE(home->editing);
  find(commands, "Open dashboard").action();
  EXPECT_EQ(home->calls.back(), "switchToDashboard Training");
}

TEST_F(GlobalCommandsTest, OnlyRaceResultsAndTheRangeTextsChangeInFinnish) {
  registerAllOpeners();
  setAppLanguageResolver([](const QWidget*) { return AppLanguage::fi; });
  const auto commands = commandsAt(1200);
  setAppLanguageResolver({});
  EXPECT_NO_THROW(find(commands, "Kilpailutulokset"));
  EXPECT_NO_THROW(find(commands, "Refresh Polar for time range"));
  EXPECT_NO_THROW(find(commands, "Open settings"));
}

TEST_F(GlobalCommandsTest, QuickRefreshSyncsTwentySevenDaysAndReportsOnlySuccess) {
  ManualTimers timers;
  setClock(timers.clock());
  auto progress = std::make_shared<FakeSyncProgress>();
  navigationRegistry().integrations.syncProgress = progress;
  FakeRunner runner;
  runner.install();
  const auto commands = commandsAt(1200);

  find(commands, "Refresh Garmin integration").action();
  EXPECT_EQ(snackbarText(navigator_.get()), "Syncing Garmin: Starting sync for all available data...");
  ASSERT_EQ(runner.calls.size(), 1u);
  EXPECT_EQ(runner.calls[0].integration, "garmin");
  const DateTime now = timers.clock()->now();
  EXPECT_EQ(runner.calls[0].range, (DateTimeRange{now.subtract(std::chrono::seconds(2'332'800)), now}));

  // A failed sync ("already in progress" included) keeps the runner's own notice: nothing of ours.
  hideKestrunSnackbar(navigator_.get());
  runner.answer({false, "A sync is already in progress. Try again when it finishes."});
  EXPECT_EQ(snackbarText(navigator_.get()), "");

  find(commands, "Refresh Polar integration").action();
  EXPECT_EQ(snackbarText(navigator_.get()), "Syncing Polar: Starting sync for the past 28 days...");
  progress->progress["polar"] = {{DomainType::training, 20, std::nullopt, SyncDataTypeStatus::completed, {}},
                                 {DomainType::sleep, 3, 10, SyncDataTypeStatus::inProgress, {}},
                                 {DomainType::activity, 7, std::nullopt, SyncDataTypeStatus::completed, {}}};
  runner.answer({true, ""});
  EXPECT_EQ(snackbarText(navigator_.get()), "Sync Complete: 20 training records synced, 7 activity records synced");

  progress->progress["oura"] = {{DomainType::sleep, 0, std::nullopt, SyncDataTypeStatus::failed, {}}};
  find(commands, "Refresh Oura integration").action();
  runner.answer({true, ""});
  EXPECT_EQ(snackbarText(navigator_.get()), "Sync Complete: Successfully synced Oura data");
}

TEST_F(GlobalCommandsTest, AMissingRunnerOrProgressControllerEndsTheRefresh) {
  kestrun::testing::LogCapture log;
  navigationRegistry().integrations.syncProgress = std::make_shared<FakeSyncProgress>();
  const auto commands = commandsAt(1200);
  find(commands, "Refresh Polar integration").action();
  drain();
  EXPECT_EQ(snackbarText(navigator_.get()),
            "Sync Failed: Failed to sync Polar data: No sync function is registered under \"syncFunction\"");

  navigationRegistry().integrations.syncProgress.reset();
  find(commands, "Refresh Oura integration").action();
  drain();
  EXPECT_TRUE(log.contains("Uncaught zone error"));
  EXPECT_TRUE(log.contains("SyncLoadingController is not registered"));
}

TEST_F(GlobalCommandsTest, RangeRefreshAsksForTheRangeThenSyncsIt) {
  ManualTimers timers;
  setClock(timers.clock());
  navigationRegistry().integrations.syncProgress = std::make_shared<FakeSyncProgress>();
  FakeRunner runner;
  runner.install();
  const auto commands = commandsAt(1200);
  find(commands, "Refresh Intervals for time range").action();
  drain();
  QAbstractButton* start = nullptr;
  for (auto* b : navigator_->findChildren<QAbstractButton*>())
    if (b->isVisible() && (b->text() == "Start sync" || b->accessibleName() == "Start sync")) start = b;
  if (!start)
    for (auto* b : navigator_->findChildren<KestrunLabelButton*>())
      if (b->isVisible() && b->label() == "Start sync") start = b;
  ASSERT_NE(start, nullptr);
  QTest::mouseClick(start, Qt::LeftButton);
  drain();
  ASSERT_EQ(runner.calls.size(), 1u);
  const DateTime now = timers.clock()->now();
  EXPECT_EQ(runner.calls[0].range, (DateTimeRange{now.subtract(std::chrono::seconds(2'419'200)), now}));
  EXPECT_EQ(snackbarText(navigator_.get()), "Syncing Intervals: Starting sync for selected date range...");
  runner.answer({true, ""});
  EXPECT_EQ(snackbarText(navigator_.get()), "Sync complete: Successfully synced Intervals data");
}

TEST(GlobalCommandsDisplayText, ProgressLines) {
  struct Case {
    DomainType type;
    int count;
    std::optional<int> total;
    SyncDataTypeStatus status;
    const char* text;
  };
  using S = SyncDataTypeStatus;
  for (const Case& c : {Case{DomainType::sleep, 0, std::nullopt, S::inProgress, "Syncing sleep records\u2026"},
                        Case{DomainType::sleep, 5, 20, S::inProgress, "Syncing sleep records (5/20)"},
                        Case{DomainType::training, 0, 40, S::inProgress, "Syncing training records (0/40)"},
                        Case{DomainType::training, 20, std::nullopt, S::completed, "20 training records synced"},
                        Case{DomainType::body, 0, std::nullopt, S::completed, "body records synced"},
                        Case{DomainType::stress, 3, 9, S::failed, "stress records sync failed"},
                        Case{DomainType::sensing, 0, std::nullopt, S::failed, "sensing records sync failed"},
                        Case{DomainType::activity, 12, 40, S::completed, "12/40 activity records synced"}})
    EXPECT_EQ((SyncDataTypeProgress{c.type, c.count, c.total, c.status, "ignored"}.getDisplayText()), c.text) << c.text;
}
