#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFutureWatcher>
#include <QTemporaryDir>
#include <QTimer>
#include <atomic>
#include <nlohmann/json.hpp>

#include "app/shell/agent_config_startup.h"
#include "core/account/auth_repository.h"
#include "core/http/http_logs/request_log_provider.h"
#include "core/http/kestrun_http_client.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/local_agent_core/config/agent_config.h"
#include "core/local_agent_core/config/agent_config_service.h"
#include "core/settings/app_directory.h"
#include "support/fake_http_server.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

namespace kestrun {
namespace {

using agent::AgentConfigFetchResult;
using agent::AgentConfigService;

// Served as a server that does not name the body's type would serve a file.
const char* kServed = R"({"version":"cloud-12","promptModules":{"metric_reference_keys":["sleep.duration","body.weight"]},
    "classification":{},"modelTiers":{},"confirmationRules":[],"tools":{}})";

template <class T>
void waitFor(const QFuture<T>& future) {
  QFutureWatcher<T> watcher;
  QEventLoop loop;
  QObject::connect(&watcher, &QFutureWatcherBase::finished, &loop, &QEventLoop::quit);
  QTimer::singleShot(20'000, &loop, &QEventLoop::quit);  // a guard, never the expected path
  watcher.setFuture(future);
  if (!future.isFinished()) loop.exec();
  ASSERT_TRUE(future.isFinished());
}

// A new home, the process's agent configuration service reset, and a Kestrun Cloud on loopback.
class AgentConfigStartupTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ServiceContainer::instance().deleteAll();
    AgentConfigService::instance()->resetForTesting();
    server_.server().Get("/api/agent-config", [this](const httplib::Request& request, httplib::Response& response) {
      ++requests_;
      accept_ = request.get_header_value("Accept");
      ifNoneMatch_ = request.has_header("If-None-Match");
      response.status = status_;
      response.set_content(body_, "application/octet-stream");
    });
    server_.start();
  }
  void TearDown() override {
    ServiceContainer::instance().deleteAll();
    AgentConfigService::instance()->resetForTesting();
  }
  void registerClient(const std::string& baseUrl) {
    ServiceContainer::instance().put(http::createKestrunHttpClient(std::make_shared<http::RequestLogProvider>(),
                                                                   std::make_shared<DemoAuthRepository>(), baseUrl));
  }
  std::string cacheFile() const { return getKestrunAppDirectory() + "/agent_config_cache.json"; }
  QFuture<Json> get() { return getAgentConfigFromKestrunCloud("/api/agent-config", {{"Accept", "application/json"}}); }

  QTemporaryDir home_;
  test::ScopedEnv documents_{"KESTRUN_DOCUMENTS_DIR", home_.path().toStdString()};
  test::FakeHttpServer server_;
  std::atomic<int> requests_{0};
  std::string accept_;
  bool ifNoneMatch_ = false;
  int status_ = 200;
  std::string body_ = kServed;
};

TEST_F(AgentConfigStartupTest, StartUpInstallsTheBuiltInConfigurationAndTheRefreshCachesTheServedOne) {
  registerClient(server_.baseUrl());
  auto& c = ServiceContainer::instance();
  registerAgentConfigService(c, {.backgroundRefresh = false});
  auto service = c.find<AgentConfigService>();
  EXPECT_EQ(service, AgentConfigService::instance());
  EXPECT_EQ(service->config()->version, "baked-in-defaults");
  EXPECT_EQ(requests_, 0);

  waitFor(refreshAgentConfigInBackground(c, service, std::chrono::milliseconds(0)));
  EXPECT_EQ(requests_, 1);
  EXPECT_EQ(accept_, "application/json");
  EXPECT_FALSE(ifNoneMatch_);
  EXPECT_EQ(service->config()->version, "cloud-12");

  QFile file(QString::fromStdString(cacheFile()));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const Json cached = Json::parse(file.readAll().toStdString());
  std::vector<std::string> keys;
  for (auto it = cached.begin(); it != cached.end(); ++it) keys.push_back(it.key());
  EXPECT_EQ(keys, (std::vector<std::string>{"version", "promptModules", "classification", "modelTiers",
                                            "confirmationRules", "tools"}));
  EXPECT_EQ(cached["promptModules"]["metricKeys"].dump(), R"(["sleep.duration","body.weight"])");

  // The next start reads the cache.
  c.deleteAll();
  registerClient(server_.baseUrl());
  registerAgentConfigService(c, {.backgroundRefresh = false});
  EXPECT_EQ(c.find<AgentConfigService>()->config()->version, "cloud-12");
}

TEST_F(AgentConfigStartupTest, RefusedAnswersAreLoggedAndKeepTheConfiguration) {
  registerClient(server_.baseUrl());
  auto& c = ServiceContainer::instance();
  registerAgentConfigService(c, {.backgroundRefresh = false});
  auto service = c.find<AgentConfigService>();
  testing::LogCapture log;
  status_ = 401;
  waitFor(refreshAgentConfigInBackground(c, service, std::chrono::milliseconds(0)));
  EXPECT_TRUE(log.contains(
      "[AgentConfig] Background refresh: auth rejected (401/403); credential refresh may be needed"));
  status_ = 429;
  waitFor(refreshAgentConfigInBackground(c, service, std::chrono::milliseconds(0)));
  EXPECT_TRUE(log.contains("[AgentConfig] Background refresh: rate-limited (429); backing off"));
  status_ = 404;
  waitFor(refreshAgentConfigInBackground(c, service, std::chrono::milliseconds(0)));
  EXPECT_TRUE(log.contains("[AgentConfig] Background refresh: client error (4xx); request shape may be wrong"));
  EXPECT_EQ(service->config()->version, "baked-in-defaults");
  EXPECT_FALSE(QFile::exists(QString::fromStdString(cacheFile())));
}

TEST_F(AgentConfigStartupTest, TheGetAnswersBodiesStatusesOrTypedFailures) {
  registerClient(server_.baseUrl());
  struct Case {
    int status;
    std::string body;
    const char* answer;  // nullptr: fails
  };
  for (const Case& c : std::vector<Case>{{200, R"({"a":1})", R"({"a":1})"},
                                         {200, "", "{}"},
                                         {304, "", R"({"__statusCode":304})"},
                                         {404, "missing", R"({"__statusCode":404})"},
                                         {418, "", R"({"__statusCode":418})"},
                                         {200, "[1]", nullptr}}) {
    SCOPED_TRACE(c.status);
    status_ = c.status;
    body_ = c.body;
    auto answer = get();
    waitFor(answer);
    if (c.answer)
      EXPECT_EQ(answer.result().dump(), c.answer);
    else
      EXPECT_THROW(answer.result(), FormatError);
  }
  // The hosted-service client fails on server errors: an HTTP failure, not an answer.
  status_ = 503;
  auto broken = get();
  waitFor(broken);
  EXPECT_THROW(broken.result(), agent::HttpException);

  // Nobody listening: a socket failure.
  ServiceContainer::instance().deleteAll();
  test::FakeHttpServer closed;
  closed.start();
  const std::string address = closed.baseUrl();
  closed.stop();
  registerClient(address);
  auto refused = get();
  waitFor(refused);
  EXPECT_THROW(refused.result(), agent::SocketException);
}

TEST_F(AgentConfigStartupTest, ARefreshOfAnEndedStartUpRunFetchesNothing) {
  registerClient(server_.baseUrl());
  auto& c = ServiceContainer::instance();
  registerAgentConfigService(c, {.backgroundRefresh = false});
  auto service = c.find<AgentConfigService>();
  // Started for this run, then the run ends: the container is emptied and a new run registers again.
  auto stale = refreshAgentConfigInBackground(c, service, std::chrono::milliseconds(0));
  c.remove<AgentConfigService>();
  waitFor(stale);
  EXPECT_EQ(requests_, 0);

  auto superseded = refreshAgentConfigInBackground(c, service, std::chrono::milliseconds(0));
  registerAgentConfigService(c, {.backgroundRefresh = false});  // a soft restart's new run
  waitFor(superseded);
  EXPECT_EQ(requests_, 0);

  // A secondary window starts no refresh: the main window's own refresh, started after it, is the only request.
  registerAgentConfigService(c, {.backgroundRefresh = false, .refreshDelay = std::chrono::milliseconds(0)});
  waitFor(refreshAgentConfigInBackground(c, service, std::chrono::milliseconds(0)));
  EXPECT_EQ(requests_, 1);
}

TEST(AgentConfigRefreshLog, EachOutcomeHasItsLevelAndLine) {
  struct Case {
    AgentConfigFetchResult result;
    LogLevel level;
    const char* line;
  };
  for (const Case& c : std::vector<Case>{
           {AgentConfigFetchResult::updated, LogLevel::debug, "[AgentConfig] Background refresh: config updated"},
           {AgentConfigFetchResult::notModified, LogLevel::debug, "[AgentConfig] Background refresh: unchanged (304)"},
           {AgentConfigFetchResult::authError, LogLevel::warning,
            "[AgentConfig] Background refresh: auth rejected (401/403); credential refresh may be needed"},
           {AgentConfigFetchResult::rateLimited, LogLevel::warning,
            "[AgentConfig] Background refresh: rate-limited (429); backing off"},
           {AgentConfigFetchResult::clientError, LogLevel::warning,
            "[AgentConfig] Background refresh: client error (4xx); request shape may be wrong"},
           {AgentConfigFetchResult::serverError, LogLevel::debug,
            "[AgentConfig] Background refresh: transient failure (AgentConfigFetchResult.serverError); will retry next "
            "launch"},
           {AgentConfigFetchResult::networkError, LogLevel::debug,
            "[AgentConfig] Background refresh: transient failure (AgentConfigFetchResult.networkError); will retry "
            "next launch"}}) {
    const auto [level, line] = agentConfigRefreshLogLine(c.result);
    EXPECT_EQ(level, c.level) << c.line;
    EXPECT_EQ(line, c.line);
  }
}

}  // namespace
}  // namespace kestrun
