#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include "app/shell/app_restart.h"
#include "app/shell/restart_widget.h"
#include "core/account/auth_repository.h"
#include "core/app_shell/app_runtime_disposables.h"
#include "core/app_shell/http_api_server_control.h"
#include "core/data/database/kestrun_database.h"
#include "core/http/http_logs/request_log_provider.h"
#include "core/http/kestrun_http_client.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"
#include "core/metric_query/metric_query_cache.h"
#include "support/log_capture.h"

using namespace kestrun;

namespace {

std::vector<std::string> order;

struct Recorder : Lifecycle {
  explicit Recorder(std::string n) : name(std::move(n)) {}
  void onClose() override { order.push_back("close " + name); }
  std::string name;
};

class SoftRestartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    order.clear();
    ServiceContainer::instance().deleteAll();
    AppRuntimeDisposables::clear();
    LogManager::setConsoleSink([](const std::string&) {});
  }
  void TearDown() override {
    ServiceContainer::instance().deleteAll();
    httpApiServerControl() = {};
    LogManager::setConsoleSink(nullptr);
  }
};

}  // namespace

TEST_F(SoftRestartTest, TearsDownInOrderKeepsTheSurvivorsAndRebuilds) {
  auto& c = ServiceContainer::instance();
  auto auth = c.put<AuthRepository>(std::make_shared<DemoAuthRepository>());
  auto log = c.put(std::make_shared<http::RequestLogProvider>());
  auto client = c.put(http::createKestrunHttpClient(log, auth, "http://127.0.0.1:1"));
  auto pool = c.put(std::make_shared<WorkerPool>());
  c.put(std::make_shared<Recorder>("repository"));
  bool serverRunning = true;
  httpApiServerControl() = {[&] { return serverRunning; },
                            [&] {
                              order.push_back("stop server");
                              serverRunning = false;
                            }};
  for (const char* name : {"settings", "theme", "locale"})
    AppRuntimeDisposables::addSync([name] { order.push_back(std::string("dispose ") + name); });
  AppRuntimeDisposables::addSync([] { throw std::runtime_error("a broken disposer"); });
  AppRuntimeDisposables::addSync([] { order.push_back("dispose after the broken one"); });

  int builds = 0;
  RestartWidget root([&](QWidget* parent) {
    ++builds;
    return new QLabel("app", parent);
  });
  QPointer<QWidget> before = root.child();
  AppRestartCoordinator::softRestart(root.child(), AppRestartReturnTo::settingsBackup);

  EXPECT_EQ(order, (std::vector<std::string>{"stop server", "dispose settings", "dispose theme", "dispose locale",
                                             "dispose after the broken one", "close repository"}));
  EXPECT_FALSE(pool->isRunning());
  EXPECT_EQ(c.find<AuthRepository>(), auth);
  EXPECT_EQ(c.find<http::RequestLogProvider>(), log);
  EXPECT_EQ(c.find<http::KestrunHttpClient>(), client);
  EXPECT_FALSE(c.isRegistered<WorkerPool>());
  EXPECT_FALSE(c.isRegistered<Recorder>());
  EXPECT_EQ(AppRuntimeDisposables::size(), 0u);
  EXPECT_EQ(builds, 2);
  EXPECT_TRUE(before.isNull());
  EXPECT_EQ(RestartWidget::consumePendingReturn(), AppRestartReturnTo::settingsBackup);
  EXPECT_EQ(RestartWidget::consumePendingReturn(), AppRestartReturnTo::none);
}

TEST_F(SoftRestartTest, WithoutARestartWidgetNothingIsTornDown) {
  auto& c = ServiceContainer::instance();
  c.put(std::make_shared<Recorder>("kept"));
  QLabel orphan;
  AppRestartCoordinator::softRestart(&orphan);
  EXPECT_TRUE(c.isRegistered<Recorder>());
  EXPECT_TRUE(order.empty());
}

TEST_F(SoftRestartTest, ClosesTheRelationalStoreAndLogsEveryStepInOrder) {
  kestrun::testing::LogCapture logs;
  auto& c = ServiceContainer::instance();
  QTemporaryDir folder;
  auto database = c.put(std::make_shared<KestrunDatabase>(folder.path().toStdString()));
  database->ensureOpen();
  c.put(std::make_shared<WorkerPool>());
  auto cache = std::make_shared<MetricQueryCache>();
  cache->attachToDatabase(database);
  c.put(cache);
  bool serverRunning = true;
  httpApiServerControl() = {[&] { return serverRunning; }, [&] { serverRunning = false; }};
  AppRuntimeDisposables::addSync([] { throw std::runtime_error("a broken disposer"); });

  RestartWidget root([](QWidget* parent) { return new QLabel("app", parent); });
  AppRestartCoordinator::softRestart(root.child());

  EXPECT_TRUE(database->isClosed());
  EXPECT_FALSE(c.isRegistered<KestrunDatabase>());
  const std::vector<std::string> expected = {"AppRestartCoordinator: beginning soft restart",
                                             "Soft restart: HTTP API server stopped",
                                             "Soft restart: worker pool turned off",
                                             "Soft restart: metric query cache disposed",
                                             "Soft restart: SQLite closed",
                                             "Disposer failed during soft restart",
                                             "Soft restart: rebuilding app subtree",
                                             "AppRestartCoordinator: key swap triggered"};
  const auto lines = logs.lines();
  size_t at = 0;
  for (const auto& text : expected) {
    while (at < lines.size() && lines[at].find(text) == std::string::npos) ++at;
    EXPECT_LT(at, lines.size()) << "missing or out of order: " << text;
    if (at < lines.size()) ++at;
  }
}
