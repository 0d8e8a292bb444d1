// The home page controller over a real dashboard store in a temporary folder: loading, duplicate repair,
// switching, saving under edits, the repairs of lost work, widget placement and the account debounce.
// Store work runs when the test says so, so every interleaving is chosen, not timed.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QScrollArea>
#include <deque>

#include "core/account/account_state.h"
#include "core/chart_sync/chart_hover_bus.h"
#include "core/common/uuid.h"
#include "core/dashboards/dashboard_test_support.h"
#include "core/features/dashboard/dashboard_use_cases.h"
#include "support/log_capture.h"
#include "support/manual_timer.h"
#include "ui/features/home/home_page_controller.h"
#include "ui/kestrun_ui_library/common/scroll_controller.h"

namespace kestrun::test {
namespace {

// Store work waits in a queue; the test runs it, in order or picking one.
class QueuedStore : public HomeStoreRunner {
 public:
  void run(std::function<void()> work, std::function<void()> done) override {
    jobs.emplace_back(std::move(work), std::move(done));
  }
  void runJob(size_t index) {
    auto job = jobs[index];
    jobs.erase(jobs.begin() + static_cast<std::ptrdiff_t>(index));
    job.first();
    job.second();
  }
  std::deque<std::pair<std::function<void()>, std::function<void()>>> jobs;
};

// The stored dashboards, with a switch that makes the next reads fail and a count of the list reads.
class CountingRepository : public AbstractDashboardRepository {
 public:
  explicit CountingRepository(std::shared_ptr<AbstractDashboardRepository> inner) : inner_(std::move(inner)) {}
  std::vector<Dashboard> loadDashboards() override {
    ++loads;
    if (failLoads) throw std::runtime_error("disk unreadable");
    return inner_->loadDashboards();
  }
  std::optional<Dashboard> getDashboardByName(const std::string& name) override {
    return inner_->getDashboardByName(name);
  }
  void saveSingleDashboard(const Dashboard& d) override { inner_->saveSingleDashboard(d); }
  bool deleteDashboard(const std::string& id) override { return inner_->deleteDashboard(id); }
  void replaceDashboard(const std::string& oldId, const Dashboard& d) override { inner_->replaceDashboard(oldId, d); }
  int loads = 0;
  bool failLoads = false;

 private:
  std::shared_ptr<AbstractDashboardRepository> inner_;
};

class FakeAccount : public AccountState {
 public:
  std::optional<AuthUser> currentUser() const override { return std::nullopt; }
  std::optional<KestrunUserInfo> userInfo() const override { return info; }
  int addListener(std::function<void()> listener) override {
    listeners.push_back(std::move(listener));
    return static_cast<int>(listeners.size()) - 1;
  }
  void removeListener(int) override {}
  void deleteSelf() override {}
  void set(std::optional<KestrunUserInfo> next) {
    info = std::move(next);
    for (auto& l : listeners) l();
  }
  std::optional<KestrunUserInfo> info;
  std::vector<std::function<void()>> listeners;
};

class HomePageControllerTest : public RepositoryTest {
 protected:
  void SetUp() override {
    RepositoryTest::SetUp();
    sqlite_ = repository();
    counting_ = std::make_shared<CountingRepository>(sqlite_);
    registerStore(container_, counting_);
  }
  void TearDown() override {
    controllers_.clear();
    RepositoryTest::TearDown();
  }

  static void registerStore(ServiceContainer& c, std::shared_ptr<AbstractDashboardRepository> repo) {
    c.put<AbstractDashboardRepository>(repo);
    c.put(std::make_shared<SyncDashboardsUseCase>(repo));
    c.put(std::make_shared<SaveDashboardUseCase>(repo));
    c.put(std::make_shared<UpdateDashboardUseCase>(repo));
    c.put(std::make_shared<DeleteDashboardUseCase>(repo));
    c.put(std::make_shared<UuidGenerator>());
  }

  HomePageController& start(std::optional<double> windowWidth = 1200, std::shared_ptr<AccountState> account = {}) {
    HomePageControllerServices s;
    s.container = &container_;
    s.store = store_;
    s.account = std::move(account);
    s.windowWidth = [windowWidth] { return windowWidth; };
    s.showErrorSnackbar = [this](const std::string& m) { snackbars_.push_back(m); };
    s.makeTimer = [this] {
      auto timer = std::make_unique<kestrun::testing::ManualTimer>();
      timers_.push_back(timer.get());
      return timer;
    };
    s.nextTurn = [](std::function<void()> f) { f(); };
    s.reducedMotion = [] { return true; };
    controllers_.push_back(std::make_unique<HomePageController>(s));
    auto& c = *controllers_.back();
    c.onInit();
    settle();
    return c;
  }

  // Runs queued store work and event-loop turns until nothing is left.
  void settle() {
    for (int i = 0; i < 50; ++i) {
      QCoreApplication::processEvents();
      if (store_->jobs.empty()) continue;
      store_->runJob(0);
    }
  }

  void store(const Dashboard& d) { sqlite_->saveSingleDashboard(d); }
  std::vector<std::pair<std::string, std::string>> rows() {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& r : database_->select("SELECT id, name FROM dashboards ORDER BY id"))
      out.emplace_back(r.requireText("id"), r.requireText("name"));
    return out;
  }
  static std::vector<std::string> ids(const std::vector<KestrunWidgetSpecV2>& widgets) {
    std::vector<std::string> out;
    for (const auto& w : widgets) out.push_back(w.id());
    return out;
  }
  static std::vector<std::string> titles(const std::vector<KestrunWidgetSpecV2>& widgets) {
    std::vector<std::string> out;
    for (const auto& w : widgets) out.push_back(w.title());
    return out;
  }

  ServiceContainer container_;
  std::shared_ptr<QueuedStore> store_ = std::make_shared<QueuedStore>();
  std::shared_ptr<SqliteDashboardRepository> sqlite_;
  std::shared_ptr<CountingRepository> counting_;
  std::vector<std::string> snackbars_;
  std::vector<kestrun::testing::ManualTimer*> timers_;
  std::vector<std::unique_ptr<HomePageController>> controllers_;
};

TEST_F(HomePageControllerTest, StartsOnDefaultAndRenamesDuplicateNamesInTheStore) {
  kestrun::testing::LogCapture log;
  store(dashboard("b", "id-b"));
  store(dashboard("A", "id-a"));
  store(dashboard("default", "id-default"));
  store(dashboard("Run", "id-run-1"));
  store(dashboard("Run", "id-run-2"));
  auto& c = start();
  EXPECT_FALSE(c.isLoadingDashboards());
  EXPECT_EQ(c.selectedDashboardName(), "default");
  EXPECT_EQ(c.dashboardNames(), (std::vector<std::string>{"A", "b", "default", "Run", "Run (1)"}));
  const auto stored = rows();
  const auto second = std::find_if(stored.begin(), stored.end(), [](auto& r) { return r.second == "Run (1)"; });
  ASSERT_NE(second, stored.end());
  EXPECT_TRUE(second->first == "id-run-1" || second->first == "id-run-2");
  EXPECT_EQ(stored.size(), 5u);
  EXPECT_TRUE(log.contains("Renamed duplicate dashboard \"Run\" (id " + second->first + ") to \"Run (1)\""));
}

TEST_F(HomePageControllerTest, EmptyStoreSavesDefaultButFailedLoadWritesNothing) {
  auto& first = start();
  EXPECT_EQ(first.dashboardNames(), std::vector<std::string>{"default"});
  EXPECT_EQ(rows().size(), 1u);

  database_->execute("DELETE FROM dashboards");
  counting_->failLoads = true;
  auto& second = start();
  EXPECT_EQ(second.selectedDashboardName(), "default");
  EXPECT_EQ(second.dashboardNames(), std::vector<std::string>{"default"});
  EXPECT_TRUE(rows().empty());
  // The in-memory default is written by the next save.
  second.addWidget(widgetAt("w1", 0, 0, 2, 1));
  settle();
  ASSERT_EQ(rows().size(), 1u);
  EXPECT_EQ(rows()[0].second, "default");
}

TEST_F(HomePageControllerTest, OnlyTheLastSwitchTakesEffect) {
  store(dashboard("A", "id-a"));
  store(dashboard("B", "id-b"));
  auto& c = start();
  c.switchToDashboard("A");
  c.switchToDashboard("B");
  ASSERT_EQ(store_->jobs.size(), 2u);
  store_->runJob(1);  // B's read ends first
  store_->runJob(0);
  settle();
  EXPECT_EQ(c.selectedDashboardName(), "B");
}

TEST_F(HomePageControllerTest, SaveOvertakenByAnAddKeepsTheUnsavedFlag) {
  auto& c = start();
  c.setEditingDashboard(true);
  c.addWidget(widgetAt("w1", 0, 0, 2, 1));
  ASSERT_TRUE(c.hasUnsavedChanges());
  auto saved = c.saveDashboardChecked();
  c.addWidget(widgetAt("w2", 2, 0, 2, 1));
  settle();
  ASSERT_TRUE(saved.isFinished());
  EXPECT_FALSE(saved.result());
  EXPECT_TRUE(c.hasUnsavedChanges());

  auto again = c.saveDashboardChecked();
  settle();
  EXPECT_TRUE(again.result());
  EXPECT_FALSE(c.hasUnsavedChanges());
}

TEST_F(HomePageControllerTest, RefreshAndRenameInEditModeKeepTheAddedWidget) {
  store(dashboard("Main", "id-main", {widgetAt("w1", 0, 0, 2, 1)}));
  store(dashboard("Other", "id-other"));
  auto& c = start();
  c.switchToDashboard("Main");
  settle();
  c.setEditingDashboard(true);
  c.addWidget(widgetAt("w2", 2, 0, 2, 1));

  c.loadDashboards(true);
  settle();
  EXPECT_EQ(ids(c.currentDashboardWidgets()), (std::vector<std::string>{"w1", "w2"}));
  EXPECT_TRUE(c.hasUnsavedChanges());
  EXPECT_TRUE(c.isEditingDashboard());

  c.renameDashboard("Main", "Renamed");
  settle();
  EXPECT_EQ(c.selectedDashboardName(), "Renamed");
  EXPECT_EQ(ids(c.currentDashboardWidgets()), (std::vector<std::string>{"w1", "w2"}));
  EXPECT_TRUE(c.hasUnsavedChanges());
  EXPECT_EQ(c.dashboardNames(), (std::vector<std::string>{"Renamed", "Other"}));
  ASSERT_TRUE(sqlite_->getDashboardByName("Renamed"));
  EXPECT_EQ(sqlite_->getDashboardByName("Renamed")->id, "id-main");

  c.toggleDashboardEditing();
  settle();
  EXPECT_FALSE(c.isEditingDashboard());
  EXPECT_EQ(sqlite_->getDashboardByName("Renamed")->widgets.size(), 2u);
}

TEST_F(HomePageControllerTest, CopyOutsideEditModeIsStored) {
  store(dashboard("default", "id-default", {widgetAt("w1", 0, 0, 4, 1)}));
  auto& c = start();
  c.copyWidget(c.currentDashboardWidgets()[0]);
  settle();
  auto& reopened = start();
  EXPECT_EQ(titles(reopened.currentDashboardWidgets()), (std::vector<std::string>{"Widget w1", "Copy of Widget w1"}));
}

TEST_F(HomePageControllerTest, WidgetJsonWithAnIdInUseGetsAFreshId) {
  const auto existing = widgetAt("w1", 0, 0, 2, 1);
  store(dashboard("default", "id-default", {existing}));
  auto& c = start();
  c.addWidgetToDashboardFromJson(Json{{"answer", existing.toMap()}}, "default");
  settle();
  c.addWidgetToDashboardFromJson(existing.toMap(), "default");
  settle();
  const auto widgets = sqlite_->getDashboardByName("default")->widgets;
  ASSERT_EQ(widgets.size(), 3u);
  const auto stored = ids(widgets);
  EXPECT_EQ(std::set<std::string>(stored.begin(), stored.end()).size(), 3u);
  EXPECT_EQ(stored[0], "w1");

  // A version-1 payload fails and changes nothing.
  auto old = existing.toMap();
  old["version"] = 1;
  auto failed = c.addWidgetToDashboardFromJson(old, "default");
  settle();
  EXPECT_THROW(failed.waitForFinished(), std::exception);
  EXPECT_EQ(c.currentDashboardWidgets().size(), 3u);
}

TEST_F(HomePageControllerTest, ImportedDashboardsNeverShareWidgetIds) {
  store(dashboard("default", "id-default", {widgetAt("w1", 0, 0, 2, 1)}));
  auto& c = start();
  c.addDashboards({{"One", {widgetAt("w1", 0, 0, 2, 1), widgetAt("w9", 2, 0, 2, 1)}},
                   {"Two", {widgetAt("w9", 0, 0, 2, 1)}}});
  settle();
  std::set<std::string> all;
  size_t count = 0;
  for (const auto& d : sqlite_->loadDashboards())
    for (const auto& w : d.widgets) all.insert(w.id()), ++count;
  EXPECT_EQ(count, 4u);
  EXPECT_EQ(all.size(), 4u);
  EXPECT_EQ(c.selectedDashboardName(), "Two");
}

TEST_F(HomePageControllerTest, LanesGridAndPhoneListPlacement) {
  store(dashboard("Lanes", "id-lanes",
                  {widgetAt("a", 0, 0, 1, 1, "note", 0), widgetAt("b", 0, 0, 1, 1, "note", 1),
                   widgetAt("c", 0, 0, 1, 1, "note", 2)},
                  DashboardLayoutType::lane));
  store(dashboard("default", "id-default", {widgetAt("g", 0, 0, 4, 1)}));
  auto& c = start(1000);
  EXPECT_EQ(c.getCurrentGridColumnCount(), 9);
  for (auto [width, columns] : std::vector<std::pair<double, int>>{{1000, 9}, {850, 8}, {849, 2}})
    EXPECT_EQ(c.getCurrentGridColumnCount(width), columns) << width;
  EXPECT_EQ(c.findBestPositionForNewWidget(widgetAt("n", 0, 0, 4, 1), 8), (WidgetGridPosition{4, 0}));

  c.switchToDashboard("Lanes");
  settle();
  c.copyWidget(c.currentDashboardWidgets()[1]);
  std::map<std::string, int64_t> z;
  for (const auto& w : c.currentDashboardWidgets()) z[w.title()] = w.layout().z;
  EXPECT_EQ(z, (std::map<std::string, int64_t>{
                   {"Widget a", 0}, {"Widget b", 1}, {"Copy of Widget b", 2}, {"Widget c", 3}}));
  const auto top = c.placeNewWidget(widgetAt("t", 9, 9, 1, 1), 0, 0, true);
  EXPECT_EQ(top.layout().z, 0);
  EXPECT_EQ(c.findNextZValueForSection(0, 0), 5);
  EXPECT_EQ(c.placeNewWidget(widgetAt("u", 9, 9, 1, 1), std::nullopt, std::nullopt, false).layout().z, 5);
}

TEST_F(HomePageControllerTest, PhoneListReorderAndAppend) {
  std::vector<KestrunWidgetSpecV2> widgets;
  for (int i = 0; i < 4; ++i)
    widgets.push_back(widgetAt(std::string(1, static_cast<char>('A' + i)), 0, i, 2, 1)
                          .copyWithLayout({.smallScreenX = 0, .smallScreenY = i}));
  store(dashboard("default", "id-default", widgets));
  auto& c = start(400);
  EXPECT_EQ(c.getCurrentGridColumnCount(), 2);
  c.reorderMobileListWidgets(0, 4);
  std::vector<int64_t> positions;
  for (const auto& w : c.currentDashboardWidgets()) positions.push_back(*w.layout().smallScreenY);
  EXPECT_EQ(positions, (std::vector<int64_t>{3, 0, 1, 2}));
  c.reorderMobileListWidgets(0, 5);  // out of range
  EXPECT_EQ(*c.currentDashboardWidgets()[0].layout().smallScreenY, 3);

  const auto added = c.addWidget(widgetAt("E", 0, 0, 2, 1));
  EXPECT_EQ(added.layout().smallScreenY, 4);
  EXPECT_EQ(added.layout().smallScreenX, 0);
  EXPECT_EQ(added.layout().smallScreenWidth, 2);
}

TEST_F(HomePageControllerTest, AccountChangesReloadOnce300MsAfterTheLast) {
  auto account = std::make_shared<FakeAccount>();
  auto& c = start(1200, account);
  ASSERT_FALSE(timers_.empty());
  auto* timer = timers_.front();
  const int perReload = counting_->loads;  // the start loaded once (the sync reads the list too)
  auto reloads = [&] { return counting_->loads / perReload - 1; };

  account->set(KestrunUserInfo{});  // sign-in
  settle();
  ASSERT_TRUE(timer->pending);
  EXPECT_EQ(timer->lastDelay, std::chrono::milliseconds(300));
  timer->fire();
  settle();
  EXPECT_EQ(reloads(), 1);
  account->set(KestrunUserInfo{});  // still signed in: nothing to reload
  settle();
  EXPECT_FALSE(timer->pending);
  EXPECT_EQ(timer->starts, 1);

  account->set(std::nullopt);  // two sign-out notifications 100 ms apart
  settle();
  account->set(std::nullopt);
  settle();
  EXPECT_EQ(timer->starts, 3);
  timer->fire();
  timer->fire();
  settle();
  EXPECT_EQ(reloads(), 2);
  EXPECT_FALSE(c.isLoadingDashboards());
}

TEST_F(HomePageControllerTest, FailedSaveKeepsEditModeAndShowsOneSnackbar) {
  auto& c = start();
  c.setEditingDashboard(true);
  c.addWidget(widgetAt("w1", 0, 0, 2, 1));
  database_->execute("DROP TABLE dashboards");
  c.toggleDashboardEditing();
  settle();
  EXPECT_TRUE(c.isEditingDashboard());
  EXPECT_TRUE(c.hasUnsavedChanges());
  EXPECT_EQ(snackbars_, std::vector<std::string>{
                            "Save failed: Could not save the dashboard. Your changes are still here. Please try again."});
}

class RecordingIntegrations : public HomeIntegrations {
 public:
  std::vector<std::string> activeIntegrationNames() override {
    if (failNames) throw std::runtime_error("registry down");
    return {"garmin", "oura"};
  }
  void syncIntegration(const std::string& name, DateTime start, DateTime end) override {
    synced.push_back(name);
    window = (end.microsecondsSinceEpoch() - start.microsecondsSinceEpoch()) / 1'000'000;
  }
  void syncLocallyActiveIntegrations(DateTime, DateTime) override { synced.push_back("local"); }
  std::vector<std::string> synced;
  int64_t window = 0;
  bool failNames = false;
};

TEST_F(HomePageControllerTest, IntegrationsRefreshSyncsTheConnectedOnesOnlyWhenSignedIn) {
  auto integrations = std::make_shared<RecordingIntegrations>();
  std::optional<std::string> token;
  HomePageControllerServices s;
  s.container = &container_;
  s.store = store_;
  s.integrations = integrations;
  s.account = std::make_shared<FakeAccount>();
  s.idToken = [&token] { return token; };
  s.connectedIntegrations = [] { return std::vector<std::string>{"polar", "strava", "garmin"}; };
  s.makeTimer = [] { return std::make_unique<kestrun::testing::ManualTimer>(); };
  HomePageController c(s);
  c.onInit();
  settle();
  EXPECT_TRUE(c.enabledIntegrationNamesLoaded());
  EXPECT_EQ(c.enabledIntegrationNames(), (std::vector<std::string>{"garmin", "oura"}));
  EXPECT_TRUE(integrations->synced.empty());  // signed out

  token = "token";
  c.refreshIntegrations();
  settle();
  EXPECT_EQ(integrations->synced, (std::vector<std::string>{"polar", "garmin", "local"}));
  EXPECT_EQ(integrations->window, 2'419'200);

  integrations->failNames = true;
  c.refreshEnabledIntegrationNames();
  settle();
  EXPECT_EQ(c.enabledIntegrationNames(), (std::vector<std::string>{"garmin", "oura"}));
}

TEST_F(HomePageControllerTest, ChartsReachTheHoverBusAndInspectModeCountsCharts) {
  auto bus = container_.put(std::make_shared<ChartHoverBus>());
  const auto chart = widgetAt("chart-1", 0, 0, 4, 2, "chart");
  store(dashboard("default", "id-default", {chart, widgetAt("chart-2", 4, 0, 4, 2, "chart")}));
  auto& c = start();
  c.addChartHoverController("chart-1", nullptr);
  c.addChartHoverController("chart-2", nullptr);
  EXPECT_EQ(bus->subscribers().size(), 2u);
  c.setChartActive("chart-1", true);
  EXPECT_EQ(bus->activeChartId(), std::optional<std::string>("chart-1"));
  c.setChartActive("chart-1", false);
  EXPECT_FALSE(bus->activeChartId());

  c.setChartInspectActiveFor("chart-1", true);
  c.setChartInspectActiveFor("chart-2", true);
  c.setChartInspectActiveFor("chart-1", false);
  EXPECT_TRUE(c.isChartInspectActive());
  c.setChartInspectActiveFor("chart-2", false);
  EXPECT_FALSE(c.isChartInspectActive());

  c.removeWidget(chart);
  settle();
  ASSERT_EQ(bus->subscribers().size(), 1u);
  EXPECT_EQ(bus->subscribers()[0].chartId, "chart-2");
  EXPECT_EQ(sqlite_->getDashboardByName("default")->widgets.size(), 1u);
}

TEST_F(HomePageControllerTest, ScrollsANewWidgetIntoViewClampedToTheContent) {
  kestrun::testing::LogCapture log;
  auto& c = start();
  auto fireTimers = [this] {
    for (int round = 0; round < 20; ++round)
      for (auto* t : timers_) t->fire();
  };
  c.scrollToWidget(widgetAt("w", 0, 10, 4, 2), false);
  fireTimers();
  EXPECT_TRUE(log.contains("scrollToWidget: gridScrollController has no clients, skipping scroll"));

  QScrollArea area;
  area.resize(400, 500);
  auto* content = new QWidget;
  content->resize(380, 3000);
  area.setWidget(content);
  c.gridScrollController().attach(&area);
  auto near = c.scrollToWidget(widgetAt("w", 0, 10, 4, 2), false);
  fireTimers();
  ASSERT_TRUE(near.isFinished());
  const double middle = c.gridScrollController().offset();
  EXPECT_GT(middle, 0);
  EXPECT_LT(middle, c.gridScrollController().maxScrollExtent());

  c.scrollToWidget(widgetAt("w", 0, 99, 4, 2), false);
  fireTimers();
  EXPECT_DOUBLE_EQ(c.gridScrollController().offset(), c.gridScrollController().maxScrollExtent());
}

}  // namespace
}  // namespace kestrun::test
