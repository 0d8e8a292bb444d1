#include "app/shell/dependency_injection.h"
#include "app/shell/session_page_registration.h"

#include "app/shell/agent_config_startup.h"

#include <functional>
#include <memory>

#include "core/account/register_view_controller.h"
#include "core/chart_sync/chart_hover_bus.h"
#include "core/common/uuid.h"
#include "core/data/data_frame.h"
#include "core/data/icloud/icloud_config_sync_service.h"
#include "core/data/database/kestrun_database.h"
#include "core/features/agent/local/local_agent_provider_holder.h"
#include "core/features/custom_metrics/custom_metric_registrations.h"
#include "core/features/routes/matching/route_matching_service.h"
#include "core/features/scripting/evaluator/script_evaluator_registration.h"
#include "core/features/scripting/repository/custom_script_registrations.h"
#include "core/features/dashboard/dashboard_use_cases.h"
#include "core/features/dashboard/data/sqlite_dashboard_repository.h"
#include "core/features/filter/saved_filter_registrations.h"
#include "core/features/planning/templates/sqlite_training_session_template_repository.h"
#include "core/features/planning/templates/usecases/training_session_template_use_cases.h"
#include "core/features/activity/data/queries/activity_metric_rows.h"
#include "core/features/sleep/data/queries/get_sleep_for_range_map.h"
#include "core/features/stress/data/stress_queries.h"
#include "core/features/wellness/readiness/calculate_readiness.h"
#include "core/http/http_client.h"
#include "core/http/kestrun_http_client.h"
#include "core/integrations/integration_registrations.h"
#include "core/integrations/oauth/oauth_registrations.h"
#include "core/common/test_environment.h"
#include "core/platform/deep_link_receiver.h"
#include "ui/shared/utils/url_launcher.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/training/analytics/stores/race_results_repository.h"
#include "core/features/training/analytics/stores/sql_zone_revision_repository.h"
#include "core/features/training/analytics/zone_revision.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/kernel/service_container.h"
#include "core/metric_catalogue/metric_value_suggestions_provider.h"
#include "core/metric_query/metric_query_services.h"
#include "core/settings/app_directory.h"
#include "core/settings/settings_registrations.h"
#include "core/account/auth_notifier.h"
#include "core/integrations/available_integration.h"
#include "core/integrations/connected_integrations_sync.h"
#include "core/integrations/integration_connection.h"
#include "core/integrations/guarded_sync_runner.h"
#include "ui/features/home/home_page_controller.h"
#include "ui/navigation/commands/global_command_service.h"
#include "ui/navigation/commands/global_menu_action_coordinator.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"
#include "ui/shared/notifications/notification_controller.h"

namespace kestrun {
namespace {

// Repositories and use cases borrow the database (or another service) by reference: each keeps its lender
// alive, whatever order the container releases them in.
template <class T, class Lender>
std::shared_ptr<T> borrowing(T* object, std::shared_ptr<Lender> lender) {
  return std::shared_ptr<T>(object, [lender](T* o) { delete o; });
}

// The home page reads the account state registered by the start sequence (none in local-only runs).
// The home page's integrations refresh over the integration framework; called on a worker.
class FrameworkHomeIntegrations final : public HomeIntegrations {
 public:
  std::vector<std::string> activeIntegrationNames() override { return getActiveIntegrationNames(); }
  void syncIntegration(const std::string& name, DateTime start, DateTime end) override {
    const auto runner = ServiceContainer::instance().tryFind<SyncFunction>(kSyncFunctionTag);
    const auto integration = availableIntegrationNamed(name);
    if (runner && integration) (*runner)(*integration, {start, end}, {});
  }
  void syncLocallyActiveIntegrations(DateTime start, DateTime end) override {
    if (const auto runner = ServiceContainer::instance().tryFind<SyncFunction>(kSyncFunctionTag))
      kestrun::syncLocallyActiveIntegrations(*runner, {start, end});
  }
};

HomePageControllerServices homePageServices(ServiceContainer& c) {
  HomePageControllerServices services;
  services.integrations = std::make_shared<FrameworkHomeIntegrations>();
  if (auto auth = c.tryFind<AuthNotifier>()) {
    services.account = auth;
    std::weak_ptr<AuthNotifier> weak = auth;
    services.idToken = [weak]() -> std::optional<std::string> {
      auto a = weak.lock();
      return a ? a->idToken() : std::nullopt;
    };
    services.connectedIntegrations = [weak] {
      std::vector<std::string> names;
      if (auto a = weak.lock())
        if (auto user = a->getActiveUser())
          for (const auto& integration : user->integrations) names.push_back(integration.name);
      return names;
    };
  }
  return services;
}

}  // namespace

void initializeDependencies(const DependencyOptions& options) {
  ServiceContainer& c = ServiceContainer::instance();
  auto database = c.find<KestrunDatabase>();  // the sequence needs the relational store: fail at once without it

  c.put(std::make_shared<UuidGenerator>());                                   // 1
  c.put(std::make_shared<NotificationController>());                          // 2, started
  if (!c.isRegistered<http::KestrunHttpClient>() && !c.isRegistered<http::HttpClient>())
    c.put(std::make_shared<http::HttpClient>());                              // 3, normally skipped
  c.put(std::make_shared<ChartHoverBus>());                                   // 4, closed at a soft restart
  // 5, with the athlete-settings repository and use cases (18) and the two settings page controllers (50),
  // all lazy, which the settings layer registers together.
  registerSettingsServices(c, database);
  registerICloudConfigSyncService(c);  // 6
  const std::string settingsFolder = getKestrunSettingsDirectory();  // 7
  {                                                                  // 8: dashboards, untagged and "cloud"
    auto dashboards = c.put<AbstractDashboardRepository>(
        std::make_shared<SqliteDashboardRepository>(settingsFolder, database));
    c.put<AbstractDashboardRepository>(dashboards, "cloud");
    c.put(std::make_shared<SyncDashboardsUseCase>(dashboards));
    c.put(std::make_shared<SaveDashboardUseCase>(dashboards));
    c.put(std::make_shared<UpdateDashboardUseCase>(dashboards));
    c.put(std::make_shared<DeleteDashboardUseCase>(dashboards));
  }
  // 9: the worker pool (started before this sequence) is taken by the custom script store.
  registerCustomMetricStore(c, database, settingsFolder);  // 10-11
  registerSavedFilterServices(c, database, settingsFolder);  // 12-13
  registerCustomScriptStore(c, settingsFolder);              // 14-15, over the custom metric store
  // 17: saved views and planned sessions register here as their repositories land.
  {  // 16: workout templates
    std::shared_ptr<AbstractTrainingSessionTemplateRepository> templates =
        std::make_shared<SqliteTrainingSessionTemplateRepository>(database, settingsFolder, c.tryFind<UuidGenerator>());
    c.lazyPut<AbstractTrainingSessionTemplateRepository>([templates] { return templates; });
    c.lazyPut<SaveTrainingSessionTemplateUseCase>(
        [templates] { return std::make_shared<SaveTrainingSessionTemplateUseCase>(templates); });
    c.lazyPut<UpdateTrainingSessionTemplateUseCase>(
        [templates] { return std::make_shared<UpdateTrainingSessionTemplateUseCase>(templates); });
    c.lazyPut<DeleteTrainingSessionTemplateUseCase>(
        [templates] { return std::make_shared<DeleteTrainingSessionTemplateUseCase>(templates); });
  }
  registerMetricQueryServices(c, database);  // 19, with the training source of the domain-query table
  registerSleepMetricRows(c, database);       // and the sleep source
  registerActivityMetricRows(c, database);    // the activity source
  registerStressMetricRows(c, database);      // the stress source
  registerReadinessServices(c);               // the wellness metrics and the assistant's readiness tool
  // 20: session links.
  c.lazyPut<AbstractTagRepository>([database] { return borrowing(new SqlTagRepository(*database), database); });  // 21
  registerTagUseCases(c);  // 22, the tags state joins them when it lands
  c.lazyPut<analytics::RaceResultsRepository>(                                                          // 23
      [database] { return borrowing(new analytics::SqlRaceResultsRepository(*database), database); });
  // 24: route plans.
  c.lazyPut<analytics::ZoneRevisionRepository>(                                                         // 25
      [database] { return borrowing(new analytics::SqlZoneRevisionRepository(*database), database); });
  c.lazyPut<analytics::ZoneRevisionService>([&c] {                                                      // 26
    auto repository = c.find<analytics::ZoneRevisionRepository>();
    return borrowing(new analytics::ZoneRevisionService(*repository), repository);
  });
  // 27: zone resolution is a set of pure functions here, nothing to register.
  c.lazyPut<SaveTrainingSessionUseCase>([database] {                                                   // 28
    return borrowing(new SaveTrainingSessionUseCase(*database), database);
  });
  c.put<RouteMatching>(std::make_shared<RouteMatchingService>());  // the save pipeline's routes step
  registerCustomMetricEvaluator(c);  // 29
  registerCustomMetricQuerySupport(c, database);  // custom metrics in metric queries
  registerScriptEvaluator(c);        // the session, date and test runs of custom scripts
  c.put(DataFrame::instance());  // 30
  // 31-32: the remaining services, as they land.
  c.lazyPut<GlobalCommandService>([] { return std::make_shared<GlobalCommandService>(); });                // 33
  c.lazyPut<GlobalMenuActionCoordinator>([] { return std::make_shared<GlobalMenuActionCoordinator>(); });  // 34
  // 35-39: the remaining services, as they land.
  c.lazyPut<MetricValueSuggestionsProvider>([] { return std::make_shared<MetricValueSuggestionsProvider>(); });  // 40
  // 41-44: the widget generation services, as they land.
  c.put(std::make_shared<LocalAgentProviderHolder>());  // 45, empty until the agent transport publishes a provider
  // 46: the prompt catalogue, as it lands.
  // 47: the agent configuration (the prompt catalogue registers just before it with the agent transport).
  registerAgentConfigService(c, {.backgroundRefresh = options.isMainWindow, .refreshDelay = options.agentConfigRefreshDelay});
  // 48-54: the widget generation use cases and page controllers, as they land.
  registerSessionPage(c);
  c.lazyPut<HomePageController>([&c] { return std::make_shared<HomePageController>(homePageServices(c)); });
  registerSyncLoadingController(c);  // 55, started: loads the last sync times
  c.lazyPut<RegisterViewController>([] { return std::make_shared<RegisterViewController>(); });  // 56
  // 57: the integration type converter is static, nothing to register.
  c.put(std::make_shared<KestrunWindowManagerController>());  // 58, started: registers Ctrl+W
  // 59-62: the integration info controllers, as they land.
  // 63: the deep-link and OAuth block, in the main window's process only (a secondary window is a process
  // of its own that never receives links) and never under the test runner.
  if (options.isMainWindow && !isTestEnvironment())
    registerDeepLinkAndOAuthServices(c, {.linkReceiver = sharedDeepLinkReceiver(),
                                         .urlLauncher = processUrlLauncher()});
  registerSyncFunction(c);  // 64, "syncFunction"
  registerLocalOnlyCustomMetricStore(c, database, settingsFolder);  // 65
  registerLocalOnlyCustomScriptStore(c, settingsFolder);
}

}  // namespace kestrun
