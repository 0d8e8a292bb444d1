#pragma once
// Fakes of the navigation frame's neighbours (the home page controller, the sync progress controller), a
// timer the test fires on a fake clock, and the main window built the way the app builds it: the navigator
// over the window layer over BaseNavigation.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <memory>
#include <vector>

#include "core/features/home/abstract_home_page_controller.h"
#include "core/integrations/sync_progress_source.h"
#include "core/kernel/clock.h"
#include "core/kernel/restartable_timer.h"
#include "core/kernel/service_container.h"
#include "core/settings/settings_notifier.h"
#include "navigation_test_support.h"
#include "support/log_capture.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/navigation/base_navigation.h"
#include "ui/navigation/commands/global_command_service.h"
#include "ui/navigation/commands/global_menu_action_coordinator.h"
#include "ui/navigation/main_navigation_controller.h"
#include "ui/navigation/navigation_registry.h"
#include "ui/shared/utils/delayed_call.h"

namespace kestrun::test {

// Timers that run when the test advances its clock.
class ManualTimers {
 public:
  explicit ManualTimers(DateTime start = DateTime::local(2025, 4, 10, 10, 15)) : clock_(std::make_shared<FakeClock>(start)) {}

  // What a timer holds; it outlives the timer, which its owner may delete.
  struct TimerState {
    DateTime due;
    std::chrono::milliseconds delay{0};
    std::function<void()> action;
    int starts = 0;
    bool pending() const { return static_cast<bool>(action); }
  };

  class Timer : public RestartableTimer {
   public:
    Timer(ManualTimers* owner, std::shared_ptr<TimerState> state) : owner_(owner), state_(std::move(state)) {}
    ~Timer() override { state_->action = nullptr; }
    void start(std::chrono::milliseconds delay, std::function<void()> onFire) override {
      state_->due = owner_->clock_->now().add(std::chrono::duration_cast<Duration>(delay));
      state_->delay = delay;
      state_->action = std::move(onFire);
      ++state_->starts;
    }
    void cancel() override { state_->action = nullptr; }

   private:
    ManualTimers* owner_;
    std::shared_ptr<TimerState> state_;
  };

  MainNavigationController::TimerFactory factory() {
    return [this] {
      auto state = std::make_shared<TimerState>();
      timers_.push_back(state);
      return std::make_unique<Timer>(this, state);
    };
  }
  // Delayed calls (100 ms palette moves, 50 ms speed dial) run on the same clock.
  void takeDelayedCalls() {
    setDelayedCallSchedulerForTesting([this](std::chrono::milliseconds delay, std::function<void()> action) {
      calls_.push_back({clock_->now().add(std::chrono::duration_cast<Duration>(delay)), std::move(action)});
    });
  }
  ~ManualTimers() { setDelayedCallSchedulerForTesting({}); }

  void advance(std::chrono::milliseconds by) {
    clock_->advance(std::chrono::duration_cast<Duration>(by));
    const DateTime now = clock_->now();
    for (size_t i = 0; i < timers_.size(); ++i) {
      const auto t = timers_[i];
      if (t->action && t->due <= now) {
        auto action = std::move(t->action);
        t->action = nullptr;
        action();
      }
    }
    std::vector<std::pair<DateTime, std::function<void()>>> due;
    for (auto it = calls_.begin(); it != calls_.end();)
      if (it->first <= now) {
        due.push_back(std::move(*it));
        it = calls_.erase(it);
      } else {
        ++it;
      }
    for (auto& [when, action] : due) action();
  }
  size_t pendingCalls() const { return calls_.size(); }
  TimerState* last() const { return timers_.empty() ? nullptr : timers_.back().get(); }
  const std::shared_ptr<FakeClock>& clock() const { return clock_; }

 private:
  std::shared_ptr<FakeClock> clock_;
  std::vector<std::shared_ptr<TimerState>> timers_;
  std::vector<std::pair<DateTime, std::function<void()>>> calls_;
};

// The home page controller as the frame sees it, with scripted answers and a record of calls.
class FakeHomePageController : public AbstractHomePageController {
 public:
  bool loading = false, editing = false;
  std::vector<std::string> names;
  std::optional<std::string> current;
  std::vector<std::string> calls;
  std::shared_ptr<QPromise<void>> refreshPromise, reloadPromise;
  bool failRefresh = false;

  void set(std::vector<std::string> dashboardNames, std::optional<std::string> currentName = std::nullopt) {
    names = std::move(dashboardNames);
    current = currentName ? currentName : (names.empty() ? std::nullopt : std::optional<std::string>(names.front()));
    emit changed();
  }
  bool isLoading() const override { return loading; }
  bool isEditing() const override { return editing; }
  std::vector<std::string> dashboardNames() const override { return names; }
  std::optional<std::string> currentDashboardName() const override { return current; }
  std::string selectedDashboardName() const override { return current.value_or("default"); }
  std::vector<KestrunWidgetSpecV2> currentDashboardWidgets() const override { return {}; }
  QFuture<void> refreshIntegrations() override {
    calls.push_back("refreshIntegrations");
    refreshPromise = std::make_shared<QPromise<void>>();
    refreshPromise->start();
    return refreshPromise->future();
  }
  QFuture<void> reloadWidgetQueries(bool bypassCache) override {
    calls.push_back(bypassCache ? "reloadWidgetQueries(bypass)" : "reloadWidgetQueries");
    reloadPromise = std::make_shared<QPromise<void>>();
    reloadPromise->start();
    return reloadPromise->future();
  }
  QFuture<void> toggleDashboardEditing() override {
    calls.push_back("toggleDashboardEditing");
    return QtFuture::makeReadyFuture();
  }
  void switchToDashboard(const std::string& name) override {
    calls.push_back("switchToDashboard " + name);
    current = name;
    emit changed();
  }
  void renameDashboard(const std::string& from, const std::string& to) override { calls.push_back("rename " + from + "->" + to); }
  void removeDashboard(const std::string& name) override { calls.push_back("remove " + name); }
  void addDashboard(const std::string& name, const std::vector<KestrunWidgetSpecV2>&, DashboardLayoutType) override {
    calls.push_back("addDashboard " + name);
  }
  void addDashboards(const DashboardImportResult&) override { calls.push_back("addDashboards"); }
  void addWidget(const KestrunWidgetSpecV2&) override { calls.push_back("addWidget"); }
  void loadDashboards() override { calls.push_back("loadDashboards"); }
  void openAddDashboardDialog(QWidget*) override { calls.push_back("openAddDashboardDialog"); }
  void openAddWidgetDialog(QWidget*) override { calls.push_back("openAddWidgetDialog"); }
};

// The sync progress controller with what a test puts in.
class FakeSyncProgress : public SyncProgressSource {
 public:
  std::vector<SyncingIntegration> syncing;
  std::map<std::string, std::string> status;
  std::map<std::string, std::vector<SyncDataTypeProgress>> progress;
  void update() { emit changed(); }
  bool isSyncing() const override { return !syncing.empty(); }
  std::vector<SyncingIntegration> syncingIntegrations() const override { return syncing; }
  std::optional<std::string> syncStatus(const std::string& name) const override {
    const auto it = status.find(name);
    return it == status.end() ? std::nullopt : std::optional<std::string>(it->second);
  }
  std::map<std::string, std::vector<SyncDataTypeProgress>> getAllSyncProgress() const override { return progress; }
};

// The visible snackbar text of a window, or empty.
inline QString snackbarText(QWidget* window) {
  for (auto* l : window->findChildren<QLabel*>(QStringLiteral("snackbarMessage")))
    if (l->isVisibleTo(window)) return l->text();
  return {};
}

// A clean container, registry and theme per test; the settings, home controller and services are opt-in.
class ShellFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceContainer::instance().deleteAll();
    navigationRegistry().reset();
    setReduceMotionOverride(true);
    ThemeManager::instance().setDarkMode(false);
    ThemeManager::instance().install();
    ServiceContainer::instance().lazyPut<GlobalCommandService>([] { return std::make_shared<GlobalCommandService>(); });
    ServiceContainer::instance().lazyPut<GlobalMenuActionCoordinator>(
        [] { return std::make_shared<GlobalMenuActionCoordinator>(); });
  }
  void TearDown() override {
    navigator_.reset();
    window_.reset();
    ServiceContainer::instance().deleteAll();
    navigationRegistry().reset();
    drain();
    setReduceMotionOverride(std::nullopt);
    setClock(nullptr);
  }

  std::shared_ptr<FakeHomePageController> registerHome(std::vector<std::string> names = {}) {
    auto home = std::make_shared<FakeHomePageController>();
    home->set(std::move(names));
    ServiceContainer::instance().put<AbstractHomePageController>(home);
    return home;
  }
  void registerSettings(bool aiFeaturesEnabled) {
    SettingsModel model;
    model.aiFeaturesEnabled = aiFeaturesEnabled;
    settings_ = ServiceContainer::instance().put(std::make_shared<SettingsNotifier>(model, nullptr));
  }
  std::shared_ptr<MainNavigationController> registerNavigation(ManualTimers* timers = nullptr) {
    auto nav = std::make_shared<MainNavigationController>(
        std::make_shared<FakeHotKeys>(), timers ? timers->factory() : MainNavigationController::TimerFactory(makeUiThreadTimer));
    return ServiceContainer::instance().put(nav);
  }

  // The main window as the app builds it, at a width; the shell under test is `shell_`.
  BaseNavigation* showShell(int width, int height = 900) {
    if (!ServiceContainer::instance().isRegistered<MainNavigationController>()) registerNavigation();
    auto* layer = new KestrunWindowManagerWidget(new BaseNavigation);
    shell_ = static_cast<BaseNavigation*>(layer->scaffold());
    navigator_ = std::make_unique<KestrunAppNavigator>(layer);
    navigator_->resize(width, height);
    KestrunToaster::install(navigator_.get());
    navigator_->show();
    drain();
    return shell_;
  }
  void resizeWindow(int width, int height = 900) {
    navigator_->resize(width, height);
    drain();
  }

  std::shared_ptr<SettingsNotifier> settings_;
  std::unique_ptr<QWidget> window_;
  std::unique_ptr<KestrunAppNavigator> navigator_;
  BaseNavigation* shell_ = nullptr;
};

}  // namespace kestrun::test
