#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <thread>

#include "app/shell/dependency_injection.h"
#include "app/shell/window_message_sink.h"
#include "core/data/database/kestrun_database.h"
#include "core/integrations/connected_integrations_sync.h"
#include "core/integrations/guarded_sync_runner.h"
#include "core/integrations/sync_loading_controller.h"
#include "core/kernel/service_container.h"
#include "core/settings/app_message_sink.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"

namespace kestrun {
namespace {

class IntegrationRegistrationsTest : public ::testing::Test {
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

TEST_F(IntegrationRegistrationsTest, TheProgressControllerAndTheSyncFunctionAreRegisteredAtStartUp) {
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

TEST(WindowMessageSinkTest, MessagesFromAnyThreadBecomeTheWindowsSnackbars) {
  auto window = std::make_unique<QWidget>();
  window->resize(900, 600);
  KestrunToaster::install(window.get());
  registerWindowMessageSink(window.get());

  std::thread worker([] { tell(registeredMessageSink(), UserMessageType::error, "Backup Failed: try again"); });
  worker.join();
  QCoreApplication::processEvents();
  QString shown;
  for (auto* label : window->findChildren<QLabel*>("snackbarMessage")) shown = label->text();
  EXPECT_EQ(shown, "Backup Failed: try again");

  // Once the window is gone nothing shows, and nothing fails.
  window.reset();
  tell(registeredMessageSink(), UserMessageType::info, "late");
  QCoreApplication::processEvents();
  ServiceContainer::instance().remove<AppMessageSink>();
  EXPECT_FALSE(registeredMessageSink());
}

}  // namespace
}  // namespace kestrun
