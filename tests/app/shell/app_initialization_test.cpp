#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "app/shell/app_initialization.h"
#include "app/shell/app_restart.h"
#include "app/shell/restart_widget.h"
#include "app/shell/content_gate.h"
#include "app/shell/kestrun_app.h"
#include "core/account/auth_notifier.h"
#include "core/features/agent/providers/chat_history_provider.h"
#include "core/features/agent/ui/state/agent_chat_session_store.h"
#include "core/features/agent/ui/state/agent_chat_state_notifier.h"
#include "core/account/auth_repository.h"
#include "core/account/onboarding_completion_store.h"
#include "core/app_shell/app_runtime_disposables.h"
#include "core/athlete/athlete_settings.h"
#include "core/chart_sync/chart_hover_bus.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/features/agent/agent/agent.h"
#include "core/features/agent/local/llm/kestrun_backend_provider.h"
#include "core/features/agent/local/local_agent_provider_holder.h"
#include "core/features/agent/mcp/mcp.h"
#include "core/features/scripting/tools/script_tool_host.h"
#include "core/features/custom_metrics/custom_metric_use_cases.h"
#include "core/features/custom_metrics/custom_metrics_notifier.h"
#include "core/features/custom_metrics/data/shared_prefs_custom_metric_repository.h"
#include "core/features/custom_metrics/data/sqlite_custom_metric_repository.h"
#include "core/features/tags/tags_notifier.h"
#include "core/kernel/service_container.h"
#include "core/settings/app_directory.h"
#include "core/settings/athlete/athlete_settings_notifier.h"
#include "core/settings/locale_provider.h"
#include "core/settings/preferences.h"
#include "core/settings/settings_model.h"
#include "core/settings/settings_notifier.h"
#include "core/ui_rules/kestrun_theme_notifier.h"
#include "support/log_capture.h"
#include "support/temp_env.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/navigation/kestrun_app_navigator.h"
#include "ui/navigation/kestrun_navigator.h"
#include "ui/navigation/main_navigation_controller.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"
#include "ui/navigation/windows/kestrun_window_manager_widget.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/notifications/notification_controller.h"

namespace kestrun {
namespace {

void drain() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

std::string readFile(const std::string& path) {
  std::ifstream in(path);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A new home: an empty documents folder and preferences file, an empty container.
class AppInitializationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceContainer::instance().deleteAll();
    AppRuntimeDisposables::clear();
    previous_ = Preferences::shared();
    Preferences::setShared(std::make_shared<Preferences>(home_.filePath("prefs/kestrun.ini").toStdString()));
  }
  void TearDown() override {
    auto& c = ServiceContainer::instance();
    if (auto samples = c.tryFind<AbstractDuckDbService>()) samples->close();
    if (auto database = c.tryFind<KestrunDatabase>()) database->close();
    AppRuntimeDisposables::disposeAll();
    c.deleteAll();
    Preferences::setShared(previous_);
  }
  std::string dataFolder() const { return getKestrunAppDirectory(); }
  static bool inOrder(const std::vector<std::string>& lines, const std::vector<std::string>& texts) {
    size_t next = 0;
    for (const auto& line : lines)
      if (next < texts.size() && line.find(texts[next]) != std::string::npos) ++next;
    return next == texts.size();
  }

  QTemporaryDir home_;
  test::ScopedEnv documents_{"KESTRUN_DOCUMENTS_DIR", home_.path().toStdString()};
  std::shared_ptr<Preferences> previous_;
};

TEST_F(AppInitializationTest, FirstStartRunsTheMainPathAndOpensBothStores) {
  auto& c = ServiceContainer::instance();
  c.put<AuthRepository>(std::make_shared<DemoAuthRepository>());
  testing::LogCapture log;
  const auto data = initializeApp(true);

  EXPECT_FALSE(data.usedFallback);
  EXPECT_TRUE(inOrder(log.lines(), {"Starting app initialization...", "SQLite database initialized",
                                    "DuckDB initialized successfully - isInitialized: true", "Dependencies initialized",
                                    "Authentication initialized successfully",
                                    "App initialization completed successfully"}));
  EXPECT_FALSE(log.contains("Critical error"));
  ASSERT_TRUE(data.authNotifier);
  EXPECT_EQ(c.find<AuthNotifier>(), data.authNotifier);
  EXPECT_EQ(c.find<AthleteSettingsNotifier>(), data.athleteSettingsNotifier);  // settings views and session pages read it
  ASSERT_TRUE(data.athleteSettingsNotifier);
  EXPECT_TRUE(data.athleteSettingsNotifier->isLoaded());
  // The tag catalogue is registered and already following the store.
  ASSERT_TRUE(data.tagsNotifier);
  EXPECT_EQ(c.find<TagsNotifier>(), data.tagsNotifier);
  EXPECT_TRUE(data.tagsNotifier->isInitialized());
  // The custom metric list sits over the relational store, "local-only" is a second one built at first use.
  ASSERT_TRUE(data.customMetricsNotifier);
  EXPECT_EQ(c.find<CustomMetricsNotifier>(), data.customMetricsNotifier);
  const auto metrics = c.find<AbstractCustomMetricRepository>();
  EXPECT_TRUE(std::dynamic_pointer_cast<SqliteCustomMetricRepository>(metrics));
  EXPECT_EQ(c.find<AbstractCustomMetricRepository>("cloud"), metrics);
  EXPECT_NE(c.find<AbstractCustomMetricRepository>("local-only"), metrics);
  EXPECT_TRUE(c.isRegistered<SyncCustomMetricsUseCase>());
  EXPECT_TRUE(c.isRegistered<AbstractDuckDbService>());
  const QDir folder(QString::fromStdString(dataFolder()));
  EXPECT_TRUE(folder.exists("kestrun.sqlite"));
  EXPECT_TRUE(folder.exists("kestrun-duckdb.duckdb"));
  const auto version = c.find<KestrunDatabase>()->select("PRAGMA user_version");
  ASSERT_EQ(version.size(), 1u);
  EXPECT_EQ(version[0].readInt("user_version"), 44);
  // Default athlete settings and no stored flag: onboarding is still ahead.
  EXPECT_FALSE(OnboardingCompletionStore::isCompleted());
}

TEST_F(AppInitializationTest, WhenStartUpFailsCustomMetricsComeFromThePreferences) {
  // A file where the data folder should be: the database cannot open and start-up falls back.
  std::filesystem::create_directories(std::filesystem::path(dataFolder()).parent_path());
  std::ofstream(dataFolder()) << "not a folder";
  SharedPrefsCustomMetricRepository(Preferences::shared()).saveCustomMetric([] {
    CustomMetric m;
    m.id = "m1";
    m.name = "custom.pace_ratio";
    m.expression = "training.distance / training.duration";
    return m;
  }());
  testing::LogCapture log;
  const auto data = initializeApp(true);
  ASSERT_TRUE(data.usedFallback);
  auto& c = ServiceContainer::instance();
  const auto store = c.find<AbstractCustomMetricRepository>();
  EXPECT_TRUE(std::dynamic_pointer_cast<SharedPrefsCustomMetricRepository>(store));
  EXPECT_EQ(c.find<AbstractCustomMetricRepository>("local-only"), store);
  ASSERT_TRUE(data.customMetricsNotifier);
  data.customMetricsNotifier->customMetrics();
  drain();
  ASSERT_EQ(data.customMetricsNotifier->customMetrics().size(), 1u);
  EXPECT_EQ(data.customMetricsNotifier->customMetrics()[0].name, "custom.pace_ratio");
}

TEST_F(AppInitializationTest, ASampleStoreThatCannotOpenIsSkipped) {
  // A folder where the sample store's file belongs: opening it fails.
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dataFolder() + "/kestrun-duckdb.duckdb")));
  ServiceContainer::instance().put<AuthRepository>(std::make_shared<DemoAuthRepository>());
  testing::LogCapture log;
  const auto data = initializeApp(true);
  EXPECT_FALSE(data.usedFallback);
  EXPECT_TRUE(log.contains("Error initializing DuckDB - service will not be registered"));
  EXPECT_TRUE(log.contains("App initialization completed successfully"));
  EXPECT_FALSE(ServiceContainer::instance().isRegistered<AbstractDuckDbService>());
}

TEST_F(AppInitializationTest, AFailingAccountSetUpLeavesLocalOnlyModeAndTheGateSaysSo) {
  // No account repository is registered: the account state cannot be built.
  testing::LogCapture log;
  const auto data = initializeApp(true);
  EXPECT_FALSE(data.usedFallback);
  EXPECT_TRUE(log.contains("Error initializing authentication"));
  EXPECT_FALSE(data.authNotifier);
  EXPECT_TRUE(log.contains("App initialization completed successfully"));

  QWidget window;
  window.resize(900, 800);
  KestrunToaster::install(&window);
  auto* gate = new ContentGate(data, new QWidget, new QWidget, &window);
  window.show();
  drain();
  bool shown = false;
  for (auto* label : window.findChildren<QLabel*>())
    shown |= label->text() == "Authentication Error: Failed to check sign-in state. Running in local-only mode.";
  EXPECT_TRUE(shown);
  (void)gate;
}

TEST_F(AppInitializationTest, TheChartHoverBusLivesUntilASoftRestartClosesIt) {
  auto& c = ServiceContainer::instance();
  c.put<AuthRepository>(std::make_shared<DemoAuthRepository>());
  const auto data = initializeApp(true);
  ASSERT_TRUE(c.isRegistered<ChartHoverBus>());
  const auto bus = c.find<ChartHoverBus>();
  EXPECT_EQ(bus->thread(), QCoreApplication::instance()->thread());
  EXPECT_TRUE(bus->subscribers().empty());
  ChartHoverController chart;
  bus->subscribe({"widget-1", ChartAxisType::dateTime, &chart});
  bus->setActiveChart("widget-1");

  RestartWidget root([](QWidget* parent) { return new QLabel("app", parent); });
  AppRestartCoordinator::softRestart(root.child());
  EXPECT_FALSE(c.isRegistered<ChartHoverBus>());
  EXPECT_TRUE(bus->subscribers().empty());
  EXPECT_FALSE(bus->activeChartId());
}

TEST_F(AppInitializationTest, DisposersRunInOrderOnTheNextRestart) {
  ServiceContainer::instance().put<AuthRepository>(std::make_shared<DemoAuthRepository>());
  const auto data = initializeApp(true);
  int heard = 0;
  data.authNotifier->addListener([&] { ++heard; });
  EXPECT_EQ(AppRuntimeDisposables::size(), 5u);  // settings, account, custom metrics, tag catalogue, chat history
  AppRuntimeDisposables::disposeAll();
  // The account state no longer follows the repository or tells anyone.
  ServiceContainer::instance().find<AuthRepository>()->signOut([](const Result<Unit>&) {});
  EXPECT_EQ(heard, 0);
}

TEST_F(AppInitializationTest, ChatsSavedAfterASoftRestartGoToTheNewDataFolder) {
  ServiceContainer::instance().put<AuthRepository>(std::make_shared<DemoAuthRepository>());
  const auto storeDataFolder = [](const std::string& folder) {
    SettingsModel settings;
    settings.storageLocation = StorageLocation::custom;
    settings.customDirectoryPath = folder;
    Preferences::shared()->setString("app_settings", settings.toJson());
  };
  const auto await = [](QFuture<void> future) {
    while (!future.isFinished()) QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  };
  const std::string first = home_.filePath("first").toStdString();
  const std::string second = home_.filePath("second").toStdString();
  storeDataFolder(first);
  initializeApp(true);
  ChatHistoryProvider& history = ChatHistoryProvider::instance();
  history.clearResolvedLocations();  // whatever an earlier test resolved
  auto notifier = AgentChatSessionStore::instance().getOrCreate("restart_chat").notifier;
  notifier->setHistoryProvider(&history);
  notifier->createConversation("New Chat");
  notifier->addMessage(AgentMessage::user("before the move"));
  await(notifier->persistCurrentConversationNow());
  const std::string file = notifier->state().currentConversation->id + ".json";
  EXPECT_TRUE(std::filesystem::exists(first + "/kestrun/chats/" + file));

  storeDataFolder(second);
  notifier->addMessage(AgentMessage::user("still debouncing at the restart"));
  AppRuntimeDisposables::disposeAll();  // what the soft restart runs
  history.waitForIdle(-1);
  drain();
  // The pending change was written, not dropped, where the conversation was stored so far.
  EXPECT_NE(readFile(first + "/kestrun/chats/" + file).find("still debouncing at the restart"), std::string::npos);

  notifier->addMessage(AgentMessage::user("after the restart"));
  await(notifier->persistCurrentConversationNow());
  EXPECT_TRUE(std::filesystem::exists(second + "/kestrun/chats/" + file));
  AgentChatSessionStore::instance().clear("restart_chat");
}

TEST_F(AppInitializationTest, APendingChatChangeIsWrittenBeforeTheAppExits) {
  ChatHistoryProvider& history = ChatHistoryProvider::instance();
  history.clearResolvedLocations();
  auto notifier = AgentChatSessionStore::instance().getOrCreate("exit_chat").notifier;
  notifier->setHistoryProvider(&history);
  notifier->createConversation("New Chat");
  notifier->addMessage(AgentMessage::user("the finished reply"));
  ASSERT_TRUE(notifier->hasPendingSave());

  flushChatHistoryForShutdown(5000);  // what the app runs when it is about to quit
  EXPECT_FALSE(notifier->hasPendingSave());
  const std::string file =
      getKestrunSettingsDirectory() + "/chats/" + notifier->state().currentConversation->id + ".json";
  EXPECT_NE(readFile(file).find("the finished reply"), std::string::npos);  // on disk without another event
  drain();
  AgentChatSessionStore::instance().clear("exit_chat");
}

TEST(OnboardingRepair, StoresTheFlagOnlyForAProfileThatShowsOnboardingWasDone) {
  auto previous = Preferences::shared();
  struct Case {
    const char* name;
    void (*change)(AthleteSettings&);
    bool stored;
  };
  const Case cases[] = {
      {"defaults", [](AthleteSettings&) {}, false},
      {"FTP only", [](AthleteSettings& a) { a.ftp = 280; }, true},
      {"maximum heart rate", [](AthleteSettings& a) { a.maxHeartRate = 191; }, true},
      {"speed unit", [](AthleteSettings& a) { a.speedUnit = SpeedUnit::miles; }, true},
      {"completed", [](AthleteSettings& a) { a.onboardingCompleted = true; }, true},
      {"weight only", [](AthleteSettings& a) { a.weightKg = 60; }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    Preferences::setShared(std::make_shared<Preferences>(dir.filePath("prefs.ini").toStdString()));
    AthleteSettings athlete = AthleteSettings::defaultSettings();
    c.change(athlete);
    repairOnboardingCompletion(athlete);
    EXPECT_EQ(OnboardingCompletionStore::isCompleted(), c.stored);
    EXPECT_EQ(onboardingDone(false, athlete), c.stored);
  }
  Preferences::setShared(previous);
}

TEST_F(AppInitializationTest, GateWaitsForTheProfileThenShowsOnboardingUntilItIsCompleted) {
  ContentGate::setOnboardingWizardRegistered(true);
  AppInitializationData data;
  data.athleteSettingsNotifier = AthleteSettingsNotifier::withDefaults();  // not loaded yet
  data.authNotifier = std::make_shared<AuthNotifier>(std::make_shared<DemoAuthRepository>());
  ServiceContainer::instance().put(std::make_shared<KestrunDatabase>(dataFolder()));
  ContentGate gate(data, new QWidget, new QWidget);
  EXPECT_EQ(gate.currentPage(), ContentGate::Page::loading);
  drain();  // reading the profile started its load
  EXPECT_EQ(gate.currentPage(), ContentGate::Page::onboarding);
  OnboardingCompletionStore::setCompleted();
  drain();
  EXPECT_EQ(gate.currentPage(), ContentGate::Page::pages);  // without a restart
  ContentGate::setOnboardingWizardRegistered(false);
}

TEST_F(AppInitializationTest, WithoutAnOnboardingWizardANewUserSeesThePages) {
  AppInitializationData data;
  data.athleteSettingsNotifier = AthleteSettingsNotifier::withDefaults();
  data.authNotifier = std::make_shared<AuthNotifier>(std::make_shared<DemoAuthRepository>());
  ServiceContainer::instance().put(std::make_shared<KestrunDatabase>(dataFolder()));
  ContentGate gate(data, new QWidget, new QWidget);
  drain();
  EXPECT_FALSE(OnboardingCompletionStore::isCompleted());
  EXPECT_EQ(gate.currentPage(), ContentGate::Page::pages);
}

// An account whose session ran out and could not be restored.
class ExpiredSession : public AuthRepository {
 public:
  std::optional<std::string> getCurrentToken() override { return "stale"; }
  std::optional<AuthSession> getCurrentSession() override { return AuthSession{"stale", AuthUser{"u1", {}}}; }
  bool isSessionExpired() override { return true; }
  void refreshSession(Done done) override { done(Result<Unit>::failure({"invalid refresh token"})); }
  void signOut(Done done) override { done(Result<Unit>::success({})); }
};

TEST_F(AppInitializationTest, AStartUpNoticeIsShownOnceWithSignInAndCleared) {
  AppInitializationData data;
  data.athleteSettingsNotifier = AthleteSettingsNotifier::withDefaults();
  data.authNotifier = std::make_shared<AuthNotifier>(std::make_shared<ExpiredSession>());
  data.authNotifier->initialize();
  ASSERT_TRUE(data.authNotifier->startupNotice());
  ServiceContainer::instance().put(std::make_shared<KestrunDatabase>(dataFolder()));
  int logins = 0;
  ContentGate::setLoginViewOpener([&](QWidget*) { ++logins; });
  QWidget window;
  window.resize(900, 800);
  KestrunToaster::install(&window);
  new ContentGate(data, new QWidget, new QWidget, &window);
  window.show();
  drain();
  QLabel* message = nullptr;
  for (auto* label : window.findChildren<QLabel*>())
    if (label->text().contains("Couldn't restore your session")) message = label;
  EXPECT_NE(message, nullptr);
  EXPECT_FALSE(data.authNotifier->startupNotice());  // cleared: never shown again
  bool signIn = false;
  for (auto* w : window.findChildren<QWidget*>())
    signIn |= w->property("text").toString() == "Sign in";
  EXPECT_TRUE(signIn);
  ContentGate::setLoginViewOpener({});
}

}  // namespace
// The sequence runs on a pool thread, as in the app; what views use must still live on the UI thread,
// or its timers and queued signals never run.
TEST_F(AppInitializationTest, ObjectsMadeDuringStartUpLiveOnTheUiThreadAndNotificationsLeaveAfterFiveSeconds) {
  ServiceContainer::instance().put<AuthRepository>(std::make_shared<DemoAuthRepository>());
  QWidget window;
  auto* app = new KestrunApp(std::nullopt, Json::object(), &window);
  QEventLoop loop;
  QObject::connect(app, &KestrunApp::initialized, &loop, &QEventLoop::quit);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  if (!app->initializationData()) loop.exec();
  ASSERT_TRUE(app->initializationData());
  ASSERT_FALSE(app->initializationData()->usedFallback);

  QThread* ui = QApplication::instance()->thread();
  const auto& data = *app->initializationData();
  const std::pair<const char*, QObject*> made[] = {
      {"settings", data.settingsNotifier.get()},   {"themes", data.themeNotifier.get()},
      {"account", data.authNotifier.get()},        {"athlete", data.athleteSettingsNotifier.get()},
      {"locale", data.localeProvider.get()},       {"tags", data.tagsNotifier.get()}};
  for (const auto& [name, object] : made) {
    ASSERT_NE(object, nullptr) << name;
    EXPECT_EQ(object->thread(), ui) << name;
  }
  const auto registered = ServiceContainer::instance().objects();
  EXPECT_FALSE(registered.empty());
  for (QObject* object : registered) EXPECT_EQ(object->thread(), ui) << object->metaObject()->className();

  // A notification without actions leaves by itself after 5 s, on the running event loop.
  auto notifications = NotificationController::to();
  QElapsedTimer clock;
  clock.start();
  notifications->show("Saved", "Workout", NotificationType::success);
  ASSERT_EQ(notifications->notifications().size(), 1u);
  QEventLoop dismissed;
  QObject::connect(notifications.get(), &NotificationController::changed, &dismissed, &QEventLoop::quit);
  QTimer::singleShot(15000, &dismissed, &QEventLoop::quit);
  dismissed.exec();
  EXPECT_TRUE(notifications->notifications().empty());
  EXPECT_GE(clock.elapsed(), 4750);  // a coarse 5 s timer may fire up to 5 % early
}

TEST_F(AppInitializationTest, TheViewsFollowTheLanguageTheUserSaved) {
  testing::LogCapture log;
  QWidget window;
  auto* app = new KestrunApp(std::nullopt, Json::object(), &window);
  QEventLoop loop;
  QObject::connect(app, &KestrunApp::initialized, &loop, &QEventLoop::quit);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  if (!app->initializationData()) loop.exec();
  ASSERT_TRUE(app->initializationData());
  const auto provider = app->initializationData()->localeProvider;
  ASSERT_TRUE(provider);
  const std::pair<const char*, AppLanguage> cases[] = {{"fi", AppLanguage::fi}, {"en", AppLanguage::en}};
  for (const auto& [code, language] : cases) {
    provider->setLocaleCode(std::string(code));
    EXPECT_EQ(appLanguageOf(app), language) << code;
  }
  setAppLanguageResolver({});
}

TEST_F(AppInitializationTest, DetailWindowsFloatOverThePagesOfTheMainWindow) {
  QWidget window;
  window.resize(1400, 900);
  auto* app = new KestrunApp(std::nullopt, Json::object(), &window);
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(app);
  window.show();
  QEventLoop loop;
  QObject::connect(app, &KestrunApp::initialized, &loop, &QEventLoop::quit);
  QTimer::singleShot(20000, &loop, &QEventLoop::quit);
  if (!app->initializationData()) loop.exec();
  ASSERT_TRUE(app->initializationData());
  // The app navigator holds the content; the window layer over the navigation shell is the pages place and
  // observes the window manager that start-up registered.
  auto* navigator = app->findChild<KestrunAppNavigator*>();
  ASSERT_NE(navigator, nullptr);
  EXPECT_EQ(KestrunAppNavigator::current(), navigator);
  auto* layer = app->findChild<KestrunWindowManagerWidget*>();
  ASSERT_NE(layer, nullptr);
  EXPECT_EQ(layer->scaffold()->objectName(), "baseNavigation");
  EXPECT_TRUE(ServiceContainer::instance().isRegistered<MainNavigationController>());
  auto controller = ServiceContainer::instance().find<KestrunWindowManagerController>();
  QApplication::processEvents();
  KestrunNavigator::to(new QLabel("ride"), "Ride");
  ASSERT_EQ(controller->windowCount(), 1);
  EXPECT_NE(layer->windowWidget("window_0"), nullptr);
}

TEST_F(AppInitializationTest, TheAgentComesUpInEveryProcessAndFollowsTheProviderSettings) {
  for (const bool mainWindow : {true, false}) {
    auto& c = ServiceContainer::instance();
    c.put<AuthRepository>(std::make_shared<DemoAuthRepository>());
    const auto data = initializeApp(mainWindow);
    ASSERT_FALSE(data.usedFallback);
    const auto tools = c.find<agent::MCP>()->registeredTools();
    for (const char* name : {"metric_query", "kestrun_query", "list_metrics", "get_skill"})
      EXPECT_NE(std::find(tools.begin(), tools.end(), name), tools.end()) << name;
    // Custom scripts reach the same tools through the script host.
    const auto scriptTools = c.find<ScriptToolHost>();
    EXPECT_EQ(scriptTools->execute("no_such_tool", Json::object()).error, "Unknown tool: no_such_tool");
    EXPECT_NE(scriptTools->execute("get_skill", Json::object()).error.value_or(""), "Unknown tool: get_skill");
    const auto agent = c.find<Agent>();
    EXPECT_EQ(agent->thread(), QApplication::instance()->thread());
    // The default settings name the cloud provider: the wiring installs it and publishes it.
    const auto holder = c.find<LocalAgentProviderHolder>();
    QElapsedTimer guard;
    guard.start();
    while (!holder->value() && guard.elapsed() < 10000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_TRUE(holder->value()) << "main window: " << mainWindow;
    EXPECT_TRUE(std::dynamic_pointer_cast<agent::KestrunBackendProvider>(holder->value()));
    EXPECT_EQ(agent->provider(), holder->value());
    EXPECT_EQ(agent->loop().options().contextSize, 128000);
    TearDown();
    SetUp();
  }
}

}  // namespace kestrun
