#include "core/local_agent_core/config/agent_config_service.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QFuture>

#include "core/common/enum_names.h"
#include "core/common/json_text.h"
#include "core/kernel/clock.h"
#include "core/local_agent_core/config/agent_config.h"
#include "core/local_agent_core/tools/local_tool_registry.h"

namespace kestrun {
template <>
struct EnumNames<agent::AgentConfigFetchResult> {
  static constexpr std::string_view typeName = "AgentConfigFetchResult";
  static constexpr auto names = std::to_array<std::string_view>(
      {"updated", "notModified", "authError", "rateLimited", "serverError", "clientError", "networkError"});
};
}  // namespace kestrun

namespace kestrun::agent {
namespace {

constexpr const char* kConfigPath = "/api/agent-config";

template <class T, class E>
QFuture<T> failed(E error) {
  return QtFuture::makeExceptionalFuture<T>(std::make_exception_ptr(std::move(error)));
}

}  // namespace

std::string toString(AgentConfigFetchResult result) { return enumToString(result); }

std::shared_ptr<AgentConfigService> AgentConfigService::instance() {
  static const auto service = std::make_shared<AgentConfigService>();
  return service;
}

void AgentConfigService::initialize(CacheFileGetter cacheFile, HttpGet httpGet, LogSink log) {
  std::lock_guard lock(mutex_);
  cacheFile_ = std::move(cacheFile);
  httpGet_ = std::move(httpGet);
  log_ = std::move(log);
  getPreferences_ = [] { return Preferences{}; };
  setPreferences_ = [](const Preferences&) {};
  onConfigUpdated_ = &LocalToolRegistry::invalidateCache;
}

void AgentConfigService::log(const std::string& message) const {
  LogSink sink;
  {
    std::lock_guard lock(mutex_);
    sink = log_;
  }
  if (sink) sink(message);
}

void AgentConfigService::install(std::shared_ptr<const AgentConfig> config, std::optional<DateTime> fetchedAt) {
  std::lock_guard lock(mutex_);
  config_ = std::move(config);
  lastFetch_ = fetchedAt;
}

void AgentConfigService::notifyUpdated() const {
  std::function<void()> hook;
  {
    std::lock_guard lock(mutex_);
    hook = onConfigUpdated_;
  }
  if (hook) hook();
}

bool AgentConfigService::loadFromCache() {
  CacheFileGetter cacheFile;
  {
    std::lock_guard lock(mutex_);
    cacheFile = cacheFile_;
  }
  if (!cacheFile) {
    log("Cache file getter not initialized");
    return false;
  }
  try {
    QFile file(QString::fromStdString(cacheFile()));
    if (!file.exists()) {
      log("No cache file found");
      return false;
    }
    if (!file.open(QIODevice::ReadOnly))
      throw std::runtime_error("Cannot read " + file.fileName().toStdString() + ": " + file.errorString().toStdString());
    const QByteArray text = file.readAll();
    auto config = std::make_shared<const AgentConfig>(AgentConfig::fromJson(Json::parse(text.constBegin(), text.constEnd())));
    install(config, clock().now());
    log("Loaded config from cache version " + config->version);
    notifyUpdated();
    return true;
  } catch (const std::exception& e) {
    log(std::string("Failed to load from cache - ") + e.what());
    return false;
  }
}

void AgentConfigService::loadBundledDefaults() {
  log("Loading baked-in defaults");
  install(std::make_shared<const AgentConfig>(AgentConfig::defaults()), std::nullopt);
  notifyUpdated();
}

QFuture<AgentConfigFetchResult> AgentConfigService::fetchConfig() {
  HttpGet get;
  std::function<Preferences()> getPreferences;
  {
    std::lock_guard lock(mutex_);
    get = httpGet_;
    getPreferences = getPreferences_;
  }
  if (!get)
    return failed<AgentConfigFetchResult>(
        AgentConfigNotAvailableException("HTTP client not initialized. Call initialize() with httpClient callback."));

  QFuture<Json> answer;
  Preferences preferences;
  try {
    if (getPreferences) preferences = getPreferences();
    Headers headers{{"Accept", "application/json"}};
    if (const std::string* version = preferences.find(kVersionPreference)) headers.emplace_back("If-None-Match", *version);
    answer = get(kConfigPath, headers);
  } catch (...) {
    answer = QtFuture::makeExceptionalFuture<Json>(std::current_exception());
  }
  // Reading and caching the served document happen off the caller's (UI) thread.
  return answer.then(QtFuture::Launch::Async, [self = shared_from_this(), preferences](QFuture<Json> done) {
    try {
      const Json body = done.result();
      if (body.is_object() && body.contains("__statusCode")) return self->classifyStatus(body["__statusCode"]);
      return self->applyFetched(body, preferences);
    } catch (const SocketException& e) {
      self->log(std::string("Network error - ") + e.what());
    } catch (const HttpException& e) {
      self->log(std::string("HTTP error - ") + e.what());
    }
    return AgentConfigFetchResult::networkError;
  });
}

AgentConfigFetchResult AgentConfigService::classifyStatus(const Json& status) const {
  if (status.is_number_integer()) {
    const int64_t code = status.get<int64_t>();
    const std::string text = std::to_string(code);
    if (code == 304) {
      log("Config not modified (304)");
      return AgentConfigFetchResult::notModified;
    }
    if (code == 401 || code == 403) {
      log("Config fetch unauthorized (HTTP " + text + "); keeping cache");
      return AgentConfigFetchResult::authError;
    }
    if (code == 429) {
      log("Config fetch rate-limited (HTTP 429); keeping cache");
      return AgentConfigFetchResult::rateLimited;
    }
    if (code >= 500) {
      log("Config fetch server error (HTTP " + text + "); keeping cache");
      return AgentConfigFetchResult::serverError;
    }
    if (code >= 400) {
      log("Config fetch client error (HTTP " + text + "); keeping cache");
      return AgentConfigFetchResult::clientError;
    }
  }
  log("Config fetch returned HTTP " + valueToText(status) + "; keeping cached config");
  return AgentConfigFetchResult::clientError;
}

AgentConfigFetchResult AgentConfigService::applyFetched(const Json& body, const Preferences& preferences) {
  auto config = std::make_shared<const AgentConfig>(AgentConfig::fromJson(body));
  const DateTime fetchedAt = clock().now();
  install(config, fetchedAt);
  saveToCache(*config);
  Preferences updated = preferences;
  updated.set(kVersionPreference, config->version);
  updated.set(kLastFetchPreference, fetchedAt.toIso8601String());
  std::function<void(const Preferences&)> setPreferences;
  {
    std::lock_guard lock(mutex_);
    setPreferences = setPreferences_;
  }
  if (setPreferences) setPreferences(updated);
  log("Fetched config version " + config->version);
  notifyUpdated();
  return AgentConfigFetchResult::updated;
}

void AgentConfigService::saveToCache(const AgentConfig& config) const {
  CacheFileGetter cacheFile;
  {
    std::lock_guard lock(mutex_);
    cacheFile = cacheFile_;
  }
  if (!cacheFile) {
    log("Cache file getter not initialized, skipping save");
    return;
  }
  try {
    const QString path = QString::fromStdString(cacheFile());
    QDir().mkpath(QFileInfo(path).absolutePath());
    // Written beside the old file and renamed over it, so a reader never sees half a file.
    QSaveFile file(path);
    const std::string text = config.toJson().dump();
    if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) < 0 || !file.commit())
      throw std::runtime_error("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
    log("Saved to cache file");
  } catch (const std::exception& e) {
    log(std::string("Failed to save to cache - ") + e.what());
  }
}

std::shared_ptr<const AgentConfig> AgentConfigService::config() const {
  auto current = configIfLoaded();
  if (!current)
    throw AgentConfigNotAvailableException("Config not available. Call fetchConfig() or loadBundledDefaults() first.");
  return current;
}

std::shared_ptr<const AgentConfig> AgentConfigService::configIfLoaded() const {
  std::lock_guard lock(mutex_);
  return config_;
}

bool AgentConfigService::hasConfig() const { return configIfLoaded() != nullptr; }

std::optional<DateTime> AgentConfigService::lastFetchTime() const {
  std::lock_guard lock(mutex_);
  return lastFetch_;
}

void AgentConfigService::resetForTesting() {
  {
    std::lock_guard lock(mutex_);
    config_.reset();
    lastFetch_.reset();
    cacheFile_ = nullptr;
    httpGet_ = nullptr;
    log_ = nullptr;
    onConfigUpdated_ = nullptr;
  }
  LocalToolRegistry::invalidateCache();
}

}  // namespace kestrun::agent
