#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <nlohmann/json.hpp>

#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/local_agent_core/config/agent_config.h"
#include "core/local_agent_core/config/agent_config_service.h"
#include "core/local_agent_core/tools/local_tool_registry.h"

namespace kestrun::agent {
namespace {

const char* kServed = R"({"version":"served-3","promptModules":{"core_minimal":"Be Kestrun.",
    "metric_reference_keys":["sleep.duration"]},"classification":{"promptTemplate":"p"},"modelTiers":{},
    "confirmationRules":[],"tools":{"hiddenFromModel":["run_code"]}})";

// A service over a temporary cache file, a scripted GET and a recorded log.
class AgentConfigServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setClock(clock_);
    service_->initialize([this] { return cachePath(); },
                         [this](const std::string& path, const AgentConfigService::Headers& headers) {
                           requests_.push_back({path, headers});
                           return answer_();
                         },
                         [this](const std::string& line) { log_.push_back(line); });
  }
  void TearDown() override { setClock(nullptr); }

  std::string cachePath() const { return dir_.filePath("agent_config_cache.json").toStdString(); }
  void writeCache(const std::string& text) {
    QFile file(QString::fromStdString(cachePath()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
  }
  std::string readCache() const {
    QFile file(QString::fromStdString(cachePath()));
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string("<none>");
  }
  void answerWith(Json body) {
    answer_ = [body] { return QtFuture::makeReadyFuture(body); };
  }
  template <class E>
  void failWith(E error) {
    answer_ = [error] { return QtFuture::makeExceptionalFuture<Json>(std::make_exception_ptr(error)); };
  }
  AgentConfigFetchResult fetch() {
    auto future = service_->fetchConfig();
    future.waitForFinished();
    return future.result();
  }
  bool logged(const std::string& line) const { return std::find(log_.begin(), log_.end(), line) != log_.end(); }

  QTemporaryDir dir_;
  std::shared_ptr<FakeClock> clock_ = std::make_shared<FakeClock>(DateTime::local(2025, 3, 1, 8, 30));
  std::shared_ptr<AgentConfigService> service_ = std::make_shared<AgentConfigService>();
  std::function<QFuture<Json>()> answer_ = [] { return QtFuture::makeReadyFuture(Json::object()); };
  std::vector<std::pair<std::string, AgentConfigService::Headers>> requests_;
  std::vector<std::string> log_;
};

TEST_F(AgentConfigServiceTest, WithoutACacheFileTheBuiltInConfigurationIsInstalled) {
  EXPECT_FALSE(service_->hasConfig());
  try {
    service_->config();
    FAIL() << "a configuration before any was installed";
  } catch (const AgentConfigNotAvailableException& e) {
    EXPECT_STREQ(e.what(), "AgentConfigNotAvailableException: Config not available. Call fetchConfig() or "
                           "loadBundledDefaults() first.");
  }
  EXPECT_FALSE(service_->loadFromCache());
  service_->loadBundledDefaults();
  EXPECT_EQ(log_, (std::vector<std::string>{"No cache file found", "Loading baked-in defaults"}));
  EXPECT_EQ(service_->config()->version, "baked-in-defaults");
  EXPECT_FALSE(service_->lastFetchTime());
}

TEST_F(AgentConfigServiceTest, ACacheFileThatDoesNotReadInstallsNothing) {
  for (const char* text : {"{}", "not json", R"({"version":"x"})", ""}) {
    log_.clear();
    writeCache(text);
    EXPECT_FALSE(service_->loadFromCache()) << text;
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0].rfind("Failed to load from cache - ", 0), 0u) << log_[0];
    EXPECT_FALSE(service_->hasConfig());
  }
}

TEST_F(AgentConfigServiceTest, ACachedConfigurationIsInstalledAndTheToolListRebuilt) {
  const auto before = LocalToolRegistry::getAllTools();
  writeCache(kServed);
  EXPECT_TRUE(service_->loadFromCache());
  EXPECT_EQ(log_, std::vector<std::string>{"Loaded config from cache version served-3"});
  EXPECT_EQ(service_->config()->promptModules.metricKeys, std::vector<std::string>{"sleep.duration"});
  EXPECT_EQ(service_->lastFetchTime(), clock_->now());
  EXPECT_NE(LocalToolRegistry::getAllTools(), before);  // the installation dropped the cached list
}

TEST_F(AgentConfigServiceTest, WithoutCallbacksNothingIsReadOrFetched) {
  auto bare = std::make_shared<AgentConfigService>();
  std::vector<std::string> lines;
  bare->initialize(nullptr, nullptr, [&](const std::string& line) { lines.push_back(line); });
  EXPECT_FALSE(bare->loadFromCache());
  EXPECT_EQ(lines, std::vector<std::string>{"Cache file getter not initialized"});
  auto future = bare->fetchConfig();
  try {
    future.waitForFinished();
    FAIL() << "fetched without a GET";
  } catch (const AgentConfigNotAvailableException& e) {
    EXPECT_EQ(e.message(), "HTTP client not initialized. Call initialize() with httpClient callback.");
  }
}

TEST_F(AgentConfigServiceTest, StatusAnswersKeepTheConfigurationAndTheCache) {
  writeCache(kServed);
  ASSERT_TRUE(service_->loadFromCache());
  const auto installed = service_->config();
  struct Case {
    Json status;
    AgentConfigFetchResult result;
    const char* line;
  };
  const std::vector<Case> cases = {
      {304, AgentConfigFetchResult::notModified, "Config not modified (304)"},
      {401, AgentConfigFetchResult::authError, "Config fetch unauthorized (HTTP 401); keeping cache"},
      {403, AgentConfigFetchResult::authError, "Config fetch unauthorized (HTTP 403); keeping cache"},
      {429, AgentConfigFetchResult::rateLimited, "Config fetch rate-limited (HTTP 429); keeping cache"},
      {503, AgentConfigFetchResult::serverError, "Config fetch server error (HTTP 503); keeping cache"},
      {500, AgentConfigFetchResult::serverError, "Config fetch server error (HTTP 500); keeping cache"},
      {418, AgentConfigFetchResult::clientError, "Config fetch client error (HTTP 418); keeping cache"},
      {400, AgentConfigFetchResult::clientError, "Config fetch client error (HTTP 400); keeping cache"},
      {302, AgentConfigFetchResult::clientError, "Config fetch returned HTTP 302; keeping cached config"},
      {"teapot", AgentConfigFetchResult::clientError, "Config fetch returned HTTP teapot; keeping cached config"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    log_.clear();
    answerWith(Json{{"__statusCode", c.status}});
    EXPECT_EQ(fetch(), c.result);
    EXPECT_EQ(log_, std::vector<std::string>{c.line});
    EXPECT_EQ(service_->config(), installed);
    EXPECT_EQ(readCache(), kServed);
  }
}

TEST_F(AgentConfigServiceTest, AServedConfigurationIsInstalledAndCachedInCanonicalForm) {
  service_->loadBundledDefaults();
  log_.clear();
  answerWith(Json::parse(kServed));
  EXPECT_EQ(fetch(), AgentConfigFetchResult::updated);
  EXPECT_EQ(log_, (std::vector<std::string>{"Saved to cache file", "Fetched config version served-3"}));
  const auto config = service_->config();
  EXPECT_EQ(config->version, "served-3");
  EXPECT_EQ(service_->lastFetchTime(), clock_->now());
  const Json cached = Json::parse(readCache());
  EXPECT_EQ(cached.dump(), config->toJson().dump());
  EXPECT_EQ(cached["promptModules"]["metricKeys"].dump(), R"(["sleep.duration"])");
  EXPECT_FALSE(cached["promptModules"].contains("metric_reference_keys"));
  EXPECT_EQ(cached["tools"]["hiddenTools"].dump(), R"(["run_code"])");

  // The preferences keep nothing, so a second fetch carries no "If-None-Match" either.
  EXPECT_EQ(fetch(), AgentConfigFetchResult::updated);
  ASSERT_EQ(requests_.size(), 2u);
  for (const auto& [path, headers] : requests_) {
    EXPECT_EQ(path, "/api/agent-config");
    EXPECT_EQ(headers, (AgentConfigService::Headers{{"Accept", "application/json"}}));
  }
}

TEST_F(AgentConfigServiceTest, NetworkFailuresAreReportedOtherFailuresPassOn) {
  writeCache(kServed);
  ASSERT_TRUE(service_->loadFromCache());
  const auto installed = service_->config();

  failWith(SocketException("Connection refused"));
  log_.clear();
  EXPECT_EQ(fetch(), AgentConfigFetchResult::networkError);
  EXPECT_EQ(log_, std::vector<std::string>{"Network error - Connection refused"});

  failWith(HttpException("Receive timeout"));
  log_.clear();
  EXPECT_EQ(fetch(), AgentConfigFetchResult::networkError);
  EXPECT_EQ(log_, std::vector<std::string>{"HTTP error - Receive timeout"});

  // A malformed body fails the fetch and touches neither the configuration nor the cache.
  answerWith(Json::parse(R"({"version":"broken","promptModules":{}})"));
  EXPECT_THROW(fetch(), TypeError);
  failWith(std::runtime_error("TLS handshake failed"));
  EXPECT_THROW(fetch(), std::runtime_error);
  // A GET callback that throws instead of answering counts the same way.
  answer_ = []() -> QFuture<Json> { throw SocketException("No route to host"); };
  EXPECT_EQ(fetch(), AgentConfigFetchResult::networkError);
  EXPECT_EQ(service_->config(), installed);
  EXPECT_EQ(readCache(), kServed);
}

TEST_F(AgentConfigServiceTest, ACacheThatCannotBeWrittenStillInstallsTheFetchedConfiguration) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(cachePath())));  // a folder where the file belongs
  answerWith(Json::parse(kServed));
  EXPECT_EQ(fetch(), AgentConfigFetchResult::updated);
  ASSERT_EQ(log_.size(), 2u);
  EXPECT_EQ(log_[0].rfind("Failed to save to cache - ", 0), 0u) << log_[0];
  EXPECT_EQ(log_[1], "Fetched config version served-3");
  EXPECT_EQ(service_->config()->version, "served-3");
}

TEST(AgentConfigFetchResult, TextFormsNameTheValue) {
  EXPECT_EQ(toString(AgentConfigFetchResult::serverError), "AgentConfigFetchResult.serverError");
  EXPECT_EQ(toString(AgentConfigFetchResult::networkError), "AgentConfigFetchResult.networkError");
}

}  // namespace
}  // namespace kestrun::agent
