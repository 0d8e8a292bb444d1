#include "app/shell/app_initialization.h"

#include <QApplication>
#include <QCoreApplication>
#include <QTimer>
#include <QWidget>
#include <QThread>

#include "app/shell/app_restart.h"
#include "app/shell/dependency_injection.h"
#include "app/shell/session_page_registration.h"
#include "core/account/auth_notifier.h"
#include "core/account/auth_repository.h"
#include "core/account/onboarding_completion_store.h"
#include "core/athlete/athlete_settings.h"
#include "core/app_shell/app_runtime_disposables.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/icloud_backup/icloud_backup_service.h"
#include "core/data/icloud_backup/icloud_startup_checks.h"
#include "core/data/duckdb/sample_store_startup.h"
#include "core/data/icloud/icloud_config_sync_service.h"
#include "core/features/agent/mcp/initialize_mcp.h"
#include "core/features/agent/ui/state/agent_chat_session_store.h"
#include "core/features/custom_metrics/custom_metrics_notifier.h"
#include "core/features/custom_metrics/data/shared_prefs_custom_metric_repository.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/tags/tags_notifier.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/file_settings_repository.h"
#include "core/settings/locale_provider.h"
#include "core/settings/preferences.h"
#include "core/settings/athlete/athlete_settings_notifier.h"
#include "core/settings/settings_notifier.h"
#include "core/ui_rules/kestrun_theme_notifier.h"

namespace kestrun {
namespace {

// Objects with signals live on the UI thread, where the views connect to them.
void toUiThread(QObject* object) {
  if (object && QCoreApplication::instance()) object->moveToThread(QCoreApplication::instance()->thread());
}

void startWorkerPool(ServiceContainer& c) {
  try {
    c.put(std::make_shared<WorkerPool>(4));
    getLogger().info("Worker pool started with 4 workers");
  } catch (const std::exception& e) {
    getLogger().error("Worker pool failed to start; its work runs inline instead", e.what());
  }
}

bool differsFromDefaults(const AthleteSettings& athlete) {
  const auto defaults = AthleteSettings::defaultSettings();
  return athlete.maxHeartRate != defaults.maxHeartRate || athlete.ftp != defaults.ftp ||
         athlete.speedUnit != defaults.speedUnit;
}

std::shared_ptr<AuthNotifier> initializeAuthentication(ServiceContainer& c, SettingsNotifier& settings) {
  try {
    auto auth = std::make_shared<AuthNotifier>(c.find<AuthRepository>());
    auth->initialize();
    toUiThread(auth.get());
    c.remove<AuthNotifier>();
    c.put(auth);
    getLogger().info("Authentication initialized successfully");
    settings.setAuthNotifier(auth);
    return auth;
  } catch (const std::exception& e) {
    getLogger().error("Error initializing authentication", e.what());
    return nullptr;
  }
}

void registerDisposers(const AppInitializationData& data) {
  // The theme, athlete-settings and locale states hold nothing to release; the custom-metric, tag and
  // workout-kit states add theirs here as they land.
  AppRuntimeDisposables::addSync([settings = data.settingsNotifier] {
    if (settings) settings->dispose();
  });
  if (data.authNotifier) AppRuntimeDisposables::addSync([auth = data.authNotifier] { auth->dispose(); });
  if (data.customMetricsNotifier)
    AppRuntimeDisposables::addSync([metrics = data.customMetricsNotifier] { metrics->dispose(); });
  if (data.tagsNotifier) AppRuntimeDisposables::addSync([tags = data.tagsNotifier] { tags->dispose(); });
  // The chat sessions outlive the restart; their pending saves do not wait for it, and the chats folder is
  // resolved again because the data folder may have moved.
  AppRuntimeDisposables::addSync([] { resetChatHistoryForSoftRestart(); });
}

// The list the custom metric views read, over the default store; null when no store is registered.
std::shared_ptr<CustomMetricsNotifier> registerCustomMetricsNotifier(ServiceContainer& c) {
  try {
    auto store = c.tryFind<AbstractCustomMetricRepository>();
    if (!store) return nullptr;
    auto notifier = std::make_shared<CustomMetricsNotifier>(store);
    notifier->followStoreChanges(c.tryFind<KestrunDatabase>());
    c.remove<CustomMetricsNotifier>();
    c.put<CustomMetricsNotifier>(notifier);
    return notifier;
  } catch (const std::exception& e) {
    getLogger().error("Error initializing custom metrics notifier", e.what());
    return nullptr;
  }
}

// Without a default custom metric store the preferences-backed one stands in, published once; the default
// then also serves "local-only" unless that is registered.
void ensureFallbackCustomMetricStore(ServiceContainer& c) {
  try {
    auto store = c.tryFind<AbstractCustomMetricRepository>();
    if (!store) {
      auto prefs = std::make_shared<SharedPrefsCustomMetricRepository>(Preferences::shared());
      prefs->initialize();
      store = c.put<AbstractCustomMetricRepository>(prefs);
    }
    if (!c.isRegistered<AbstractCustomMetricRepository>("local-only"))
      c.put<AbstractCustomMetricRepository>(store, "local-only");
  } catch (const std::exception& e) {
    getLogger().error("Error registering the fallback custom metric store", e.what());
  }
}

// The catalogue every tag view reads; the fallback registers it without starting it (the assign-tag dialog
// starts it when it opens).
std::shared_ptr<TagsNotifier> registerTagsNotifier(ServiceContainer& c, bool start) {
  try {
    auto notifier = makeTagsNotifier(c);
    if (!notifier) return nullptr;
    c.remove<TagsNotifier>();
    c.put<TagsNotifier>(notifier);
    if (start) notifier->initialize();
    return notifier;
  } catch (const std::exception& e) {
    getLogger().error("Error initializing tags notifier", e.what());
    return nullptr;
  }
}

AppInitializationData fallback(const std::exception& error) {
  getLogger().error("Critical error during app initialization", error.what());
  getLogger().warning("Using default initialization data due to error");
  ServiceContainer& c = ServiceContainer::instance();
  auto repository = c.tryFind<AbstractSettingsRepository>();
  if (!repository) repository = c.put<AbstractSettingsRepository>(std::make_shared<FileSettingsRepository>());
  AppInitializationData data;
  data.usedFallback = true;
  data.themeNotifier = std::make_shared<KestrunThemeNotifier>(std::vector<KestrunTheme>{}, std::nullopt);
  data.localeProvider = std::make_shared<LocaleProvider>(Preferences::shared());
  data.athleteSettingsNotifier = AthleteSettingsNotifier::withDefaults();
  data.settingsNotifier = std::make_shared<SettingsNotifier>(SettingsModel{}, repository);
  try {
    data.settingsNotifier->computeAppDirectory();
    data.settingsNotifier->computeSettingsDirectory();
    data.settingsNotifier->loadDatabasePath();
    data.settingsNotifier->loadAutoUpdatePreference();
  } catch (...) {
    // The first that fails ends these; the state keeps what it has.
  }
  ensureFallbackCustomMetricStore(c);
  data.customMetricsNotifier = registerCustomMetricsNotifier(c);
  if (c.isRegistered<AbstractTagRepository>()) data.tagsNotifier = registerTagsNotifier(c, false);
  registerDisposers(data);
  return data;
}

}  // namespace

namespace {

// The storage location of the stored settings; false when they cannot be read (no restore then).
bool startupStorageIsICloudDrive() {
  try {
    return FileSettingsRepository().loadSettings().storageLocation == StorageLocation::iCloudDrive;
  } catch (const std::exception& e) {
    getLogger().error("Error loading startup settings", e.what());
    return false;
  }
}

void installICloudRestoreRestartHook() {
  // A restore inside a running session (the backup preflight) leaves services holding the closed store:
  // rebuild the app once the backup call has returned.
  ICloudBackupService::instance().setRestoredInRunningSessionHook([] {
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
          AppRestartCoordinator::softRestart(window);
          return;
        }
      }
    });
  });
}

}  // namespace

bool onboardingDone(bool flag, const AthleteSettings& athlete) {
  return flag || athlete.onboardingCompleted || differsFromDefaults(athlete);
}

void repairOnboardingCompletion(const AthleteSettings& athlete) {
  if (OnboardingCompletionStore::isCompleted()) return;
  if (athlete.onboardingCompleted || differsFromDefaults(athlete)) OnboardingCompletionStore::setCompleted();
}

AppInitializationData initializeApp(bool isMainWindow) {
  AppRuntimeDisposables::clear();
  AppInitializationData data;
  try {
    getLogger().info("Starting app initialization...");
    const bool onICloudDrive = isMainWindow && startupStorageIsICloudDrive();
    if (isMainWindow) installICloudRestoreRestartHook();
    if (onICloudDrive) restoreNewerDatabaseFromICloudOnLaunch(ICloudBackupService::instance());

    ServiceContainer& c = ServiceContainer::instance();
    auto database = std::make_shared<KestrunDatabase>();
    database->ensureOpen();
    c.put(database);
    getLogger().info("SQLite database initialized");

    registerSampleStore(c);
    startWorkerPool(c);

    initializeDependencies({.isMainWindow = isMainWindow});
    getLogger().info("Dependencies initialized");

    data.settingsNotifier = loadSettingsNotifier();
    if (onICloudDrive) scheduleBackgroundICloudBackupCheck(ICloudBackupService::instance());
    scheduleICloudConfigPull(c, data.settingsNotifier->settings().storageLocation);  // not awaited
    data.themeNotifier = loadKestrunThemeNotifier();
    data.customMetricsNotifier = registerCustomMetricsNotifier(c);
    data.athleteSettingsNotifier = std::make_shared<AthleteSettingsNotifier>(AthleteSettings::defaultSettings());
    data.athleteSettingsNotifier->initialize();
    c.put<AthleteSettingsNotifier>(data.athleteSettingsNotifier);  // the settings views and session pages read it
    data.tagsNotifier = registerTagsNotifier(c, true);
    // The workout-kit notifier is looked up here once the scheduling subsystem registers it.
    data.authNotifier = initializeAuthentication(c, *data.settingsNotifier);
    // The local REST server starts here with its subsystem (main window only: a secondary window is a
    // separate process and would collide with it on the server's port).
    initializeMCP();  // the agent's tool host, in every process
    data.localeProvider = std::make_shared<LocaleProvider>(Preferences::shared());
    repairOnboardingCompletion(data.athleteSettingsNotifier->settings());
    getLogger().info("App initialization completed successfully");
    registerDisposers(data);
  } catch (const std::exception& e) {
    data = fallback(e);
  }
  toUiThread(data.settingsNotifier.get());
  toUiThread(data.athleteSettingsNotifier.get());
  toUiThread(data.themeNotifier.get());
  toUiThread(data.localeProvider.get());
  toUiThread(data.tagsNotifier.get());
  toUiThread(data.customMetricsNotifier.get());
  return data;
}

}  // namespace kestrun
