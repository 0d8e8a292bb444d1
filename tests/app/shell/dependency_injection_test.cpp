#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "app/shell/dependency_injection.h"
#include "core/account/auth_repository.h"
#include "core/chart_sync/chart_hover_bus.h"
#include "core/common/uuid.h"
#include "core/data/data_frame.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/icloud/icloud_config_sync_service.h"
#include "core/features/dashboard/dashboard_use_cases.h"
#include "core/features/dashboard/data/abstract_dashboard_repository.h"
#include "core/features/routes/matching/route_matching_service.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/features/training/analytics/stores/race_results_repository.h"
#include "core/features/training/analytics/zone_revision.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "core/http/http_logs/request_log_provider.h"
#include "core/http/kestrun_http_client.h"
#include "core/integrations/connected_integrations_sync.h"
#include "core/integrations/guarded_sync_runner.h"
#include "core/integrations/oauth/deep_link_handler.h"
#include "core/integrations/oauth/oauth_callback_intake.h"
#include "core/integrations/oauth/oauth_coordinator.h"
#include "core/integrations/oauth/oauth_deep_link_bridge.h"
#include "core/common/test_environment.h"
#include "core/platform/deep_link_receiver.h"
#include "core/integrations/sync_loading_controller.h"
#include "core/kernel/service_container.h"
#include "core/local_agent_core/config/agent_config.h"
#include "core/local_agent_core/config/agent_config_service.h"
#include "core/features/agent/tools/get_readiness_tool.h"
#include "core/metric_query/metric_domain_queries.h"
#include "core/metric_query/metric_query_cache.h"
#include "core/settings/file_settings_repository.h"
#include "core/features/tags/tag_use_cases.h"
#include "core/features/custom_metrics/temporal_custom_metric_evaluator.h"
#include "core/features/scripting/repository/file_custom_script_repository.h"
#include "core/features/scripting/usecases/custom_script_use_cases.h"
#include "core/features/training/sessions/custom_scripts.h"
#include "ui/features/training/components/cards/training_session_details_opener.h"
#include "ui/navigation/commands/global_command_service.h"
#include "ui/navigation/commands/global_menu_action_coordinator.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"
#include "ui/shared/notifications/notification_controller.h"
#include "support/temp_env.h"

namespace kestrun {
namespace {

class RegistrationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceContainer::instance().deleteAll();
    database_ = ServiceContainer::instance().put(std::make_shared<KestrunDatabase>(dir_.path().toStdString()));
  }
  void TearDown() override {
    database_->close();
    ServiceContainer::instance().deleteAll();
  }
  QTemporaryDir dir_;
  std::shared_ptr<KestrunDatabase> database_;
};

TEST_F(RegistrationsTest, EveryKeyResolvesAndLazyOnesBuildOnce) {
  initializeDependencies();
  auto& c = ServiceContainer::instance();
  EXPECT_TRUE(c.isRegistered<UuidGenerator>());
  EXPECT_TRUE(c.isRegistered<NotificationController>());
  EXPECT_TRUE(c.isRegistered<ChartHoverBus>());
  EXPECT_TRUE(c.isRegistered<AbstractSettingsRepository>());
  EXPECT_TRUE(c.isRegistered<ICloudConfigSyncService>() && c.isRegistered<ICloudConfigUploadScheduler>());  // 6
  EXPECT_EQ(c.find<DataFrame>(), DataFrame::instance());
  // Dashboards: one repository under both keys, its four use cases eager.
  EXPECT_EQ(c.find<AbstractDashboardRepository>(), c.find<AbstractDashboardRepository>("cloud"));
  EXPECT_TRUE(c.isRegistered<SyncDashboardsUseCase>() && c.isRegistered<SaveDashboardUseCase>() &&
              c.isRegistered<UpdateDashboardUseCase>() && c.isRegistered<DeleteDashboardUseCase>());
  // Lazy entries answer "registered" before their first lookup, then keep the one instance they built.
  EXPECT_TRUE(c.isRegistered<SaveTrainingSessionUseCase>());
  EXPECT_EQ(c.find<SaveTrainingSessionUseCase>(), c.find<SaveTrainingSessionUseCase>());
  // The save pipeline matches every stored session to the saved routes through this one.
  EXPECT_TRUE(std::dynamic_pointer_cast<RouteMatchingService>(c.tryFind<RouteMatching>()));
  EXPECT_EQ(c.find<AbstractTagRepository>(), c.find<AbstractTagRepository>());
  // The session page writes tags through the use cases and opens pages by id for every view.
  EXPECT_TRUE(c.isRegistered<AssignTagToSessionUseCase>() && c.isRegistered<RemoveTagFromSessionUseCase>() &&
              c.isRegistered<SaveAbstractTagUseCase>());
  EXPECT_TRUE(c.isRegistered<TrainingSessionDetailsOpener>());
  EXPECT_TRUE(c.find<analytics::RaceResultsRepository>()->getAll().empty());
  EXPECT_NE(c.find<analytics::ZoneRevisionService>(), nullptr);
  // The metric query cache and the training, sleep, activity, stress and wellness sources of the metric
  // queries; the assistant's readiness tool reads the same score.
  EXPECT_TRUE(c.isRegistered<MetricQueryCache>());
  for (const char* source : {"training", "sleep", "activity", "stress"})
    EXPECT_TRUE(c.find<MetricDomainQueryTable>()->query(source)) << source;
  EXPECT_TRUE(c.find<MetricDomainQueryTable>()->readiness());
  EXPECT_TRUE(c.isRegistered<agent::ReadinessCalculator>());
  // Custom scripts run through the one evaluator (session maps by id, script metrics, test runs).
  EXPECT_TRUE(c.isRegistered<CustomScriptEvaluator>());
  // One script store untagged and as "cloud", a separate one under "local-only"; their two use cases.
  const auto scripts = c.find<AbstractCustomScriptRepository>();
  EXPECT_TRUE(std::dynamic_pointer_cast<FileCustomScriptRepository>(scripts));
  EXPECT_EQ(c.find<AbstractCustomScriptRepository>("cloud"), scripts);
  const auto localOnlyScripts = c.find<AbstractCustomScriptRepository>("local-only");
  EXPECT_TRUE(std::dynamic_pointer_cast<FileCustomScriptRepository>(localOnlyScripts));
  EXPECT_NE(localOnlyScripts, scripts);
  EXPECT_NE(localOnlyScripts->scriptsStream(), scripts->scriptsStream());
  EXPECT_TRUE(c.isRegistered<SaveCustomScriptUseCase>() && c.isRegistered<DeleteCustomScriptUseCase>());
  // Custom metrics reach the metric query; the editor's test runs find one per-date evaluator.
  EXPECT_TRUE(c.isRegistered<CustomMetricQuerySupport>());
  EXPECT_EQ(c.find<TemporalCustomMetricEvaluator>(), c.find<TemporalCustomMetricEvaluator>());
  // Without the hosted-service client, HTTP lookups get a plain client.
  EXPECT_TRUE(c.isRegistered<http::HttpClient>());
  // The global commands and the menu actions, built at their first lookup.
  EXPECT_TRUE(c.isRegistered<GlobalCommandService>() && c.isRegistered<GlobalMenuActionCoordinator>());
  EXPECT_EQ(c.find<GlobalCommandService>(), GlobalCommandService::to());
  // The window manager is there from the start, with no windows.
  ASSERT_TRUE(c.isRegistered<KestrunWindowManagerController>());
  EXPECT_EQ(c.find<KestrunWindowManagerController>()->windowCount(), 0);
}

TEST_F(RegistrationsTest, TheAgentConfigurationIsRegisteredWithACacheOrTheBuiltInOne) {
  agent::AgentConfigService::instance()->resetForTesting();
  initializeDependencies({.isMainWindow = false});
  auto service = ServiceContainer::instance().find<agent::AgentConfigService>();
  EXPECT_EQ(service, agent::AgentConfigService::instance());
  EXPECT_EQ(service->config()->version, "baked-in-defaults");
  agent::AgentConfigService::instance()->resetForTesting();
}

TEST_F(RegistrationsTest, TheHostedServiceClientIsNotJoinedByAPlainOne) {
  auto& c = ServiceContainer::instance();
  auto client = c.put(http::createKestrunHttpClient(std::make_shared<http::RequestLogProvider>(),
                                                    std::make_shared<DemoAuthRepository>(), "http://127.0.0.1:1"));
  initializeDependencies();
  EXPECT_FALSE(c.isRegistered<http::HttpClient>());
  EXPECT_EQ(c.find<http::KestrunHttpClient>(), client);
}

TEST_F(RegistrationsTest, TheSyncProgressControllerAndTheSyncFunctionAreThereFromTheStart) {
  initializeDependencies({.isMainWindow = false});
  auto& c = ServiceContainer::instance();
  // Started: the stored last-sync times of the four listed integrations are loaded.
  ASSERT_TRUE(c.isRegistered<SyncLoadingController>());
  EXPECT_EQ(c.find<SyncLoadingController>()->lastSyncTimestamps().size(), 4u);
  ASSERT_TRUE(c.isRegistered<ConnectedIntegrationsSync>(kSyncFunctionTag));

  const SyncFunction sync = *c.find<SyncFunction>(kSyncFunctionTag);
  const DateTimeRange range = defaultIntegrationSyncDateRange();
  EXPECT_TRUE(isSyncSuccess(sync(KestrunIntegration(), range, {})));
  // No vendor has registered its adapter here: the runner answers instead of failing.
  const SyncOutcome garmin = sync(GarminIntegration(), range, {});
  ASSERT_NE(syncError(garmin), nullptr);
  EXPECT_EQ(syncError(garmin)->details, "No IntegrationSyncAdapter registered for GarminIntegration");
}

// A platform receiver holding a launch link.
class LaunchLinkReceiver : public DeepLinkReceiver {
 public:
  std::optional<QString> initialLink() override { return QStringLiteral("kestrun://oauth/callback/oura?code=A&state=B"); }
};

TEST_F(RegistrationsTest, TheDeepLinkBlockJoinsOnlyTheMainWindowOutsideTheTestRunner) {
  auto& c = ServiceContainer::instance();
  c.put(http::createKestrunHttpClient(std::make_shared<http::RequestLogProvider>(),
                                      std::make_shared<DemoAuthRepository>(), "http://127.0.0.1:1"));
  const auto registered = [&c] {
    return std::vector<bool>{c.isRegistered<DeepLinkHandler>(), c.isRegistered<OAuthCallbackIntake>(),
                             c.isRegistered<OAuthDeepLinkBridge>(), c.isRegistered<OAuthCoordinator>()};
  };
  initializeDependencies();  // under the test runner
  EXPECT_EQ(registered(), std::vector<bool>(4, false));
  EXPECT_THROW(c.find<OAuthCoordinator>(), ServiceNotFoundError);

  QTemporaryDir home;
  test::ScopedEnv notATest(kTestEnvironmentVariable, std::nullopt);
  test::ScopedEnv data("XDG_DATA_HOME", home.filePath("share").toStdString());
  test::ScopedEnv config("XDG_CONFIG_HOME", home.filePath("config").toStdString());
  setSharedDeepLinkReceiver(std::make_shared<LaunchLinkReceiver>());
  initializeDependencies({.isMainWindow = false});  // a secondary window's process
  EXPECT_EQ(registered(), std::vector<bool>(4, false));

  initializeDependencies();
  EXPECT_EQ(registered(), std::vector<bool>(4, true));
  EXPECT_TRUE(c.find<DeepLinkHandler>()->isInitialized());
  EXPECT_TRUE(c.find<OAuthCallbackIntake>()->isInitialized());
  EXPECT_TRUE(c.find<OAuthDeepLinkBridge>()->isInitialized());
  // The launch link came before any flow: heard by the intake, and dropped.
  EXPECT_FALSE(c.find<OAuthCallbackIntake>()->hasPendingQueue("oura"));
  EXPECT_FALSE(c.find<OAuthCoordinator>()->isConnecting());
  EXPECT_TRUE(QFile::exists(home.filePath("share/applications/kestrun-url-handler.desktop")));
  setSharedDeepLinkReceiver(nullptr);
}

TEST(Registrations, WithoutTheRelationalStoreNothingIsRegistered) {
  ServiceContainer::instance().deleteAll();
  EXPECT_THROW(initializeDependencies(), ServiceNotFoundError);
  EXPECT_FALSE(ServiceContainer::instance().isRegistered<UuidGenerator>());
}

}  // namespace
}  // namespace kestrun
