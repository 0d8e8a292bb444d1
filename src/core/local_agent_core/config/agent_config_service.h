#pragma once
// Holds the process's one current agent configuration. At start-up it installs the cached configuration,
// or else the built-in one; one request to Kestrun Cloud may then replace it. The host supplies the cache
// file, the HTTP GET and the log sink as callbacks, so the service does no networking or path logic itself.
// Safe from any thread; the GET callback is called on the thread that calls fetchConfig.
#include <QFuture>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/common/ordered_map.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun::agent {

struct AgentConfig;

enum class AgentConfigFetchResult { updated, notModified, authError, rateLimited, serverError, clientError, networkError };
// "AgentConfigFetchResult.serverError"
std::string toString(AgentConfigFetchResult result);

// what(): "AgentConfigNotAvailableException: " followed by the message.
class AgentConfigNotAvailableException : public std::runtime_error {
 public:
  explicit AgentConfigNotAvailableException(const std::string& message)
      : std::runtime_error("AgentConfigNotAvailableException: " + message), message_(message) {}
  const std::string& message() const { return message_; }

 private:
  std::string message_;
};

// What the HTTP GET callback throws when the server could not be reached (socket) or the exchange failed
// (HTTP). Both count as network errors; anything else it throws reaches the caller of fetchConfig.
struct SocketException : std::runtime_error {
  using std::runtime_error::runtime_error;
};
struct HttpException : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class AgentConfigService : public std::enable_shared_from_this<AgentConfigService> {
 public:
  using Headers = std::vector<std::pair<std::string, std::string>>;
  // The path of the cache file (which need not exist).
  using CacheFileGetter = std::function<std::string()>;
  // GET of a path on Kestrun Cloud with these headers: the decoded JSON object of the body, or
  // {"__statusCode": status} for a 304 and for every status of 400 or above.
  using HttpGet = std::function<QFuture<Json>(const std::string& path, const Headers& headers)>;
  using LogSink = std::function<void(const std::string& message)>;
  using Preferences = InsertionOrderedMap<std::string>;

  static constexpr const char* kVersionPreference = "agent_config_version";
  static constexpr const char* kLastFetchPreference = "agent_config_last_fetch";

  AgentConfigService() = default;
  AgentConfigService(const AgentConfigService&) = delete;
  AgentConfigService& operator=(const AgentConfigService&) = delete;

  // The process-wide service, created on first use. Other instances (tests) must be owned by a shared_ptr.
  static std::shared_ptr<AgentConfigService> instance();

  // Stores the callbacks, installs the built-in preference callbacks (which keep nothing, so requests carry
  // no "If-None-Match") and hooks the tool registry's cache reset to every installation. No I/O.
  void initialize(CacheFileGetter cacheFile, HttpGet httpGet, LogSink log);

  // True when the cached configuration was installed.
  bool loadFromCache();
  void loadBundledDefaults();
  // Never throws itself: a missing GET callback or an error that is not a network error fails the future.
  QFuture<AgentConfigFetchResult> fetchConfig();

  // Throws AgentConfigNotAvailableException when none is installed.
  std::shared_ptr<const AgentConfig> config() const;
  std::shared_ptr<const AgentConfig> configIfLoaded() const;
  bool hasConfig() const;
  std::optional<DateTime> lastFetchTime() const;

  // Back to the state before any installation; for tests.
  void resetForTesting();

 private:
  void install(std::shared_ptr<const AgentConfig> config, std::optional<DateTime> fetchedAt);
  void log(const std::string& message) const;
  void notifyUpdated() const;
  AgentConfigFetchResult classifyStatus(const Json& status) const;
  void saveToCache(const AgentConfig& config) const;
  AgentConfigFetchResult applyFetched(const Json& body, const Preferences& preferences);

  mutable std::mutex mutex_;
  std::shared_ptr<const AgentConfig> config_;
  std::optional<DateTime> lastFetch_;
  CacheFileGetter cacheFile_;
  HttpGet httpGet_;
  LogSink log_;
  std::function<Preferences()> getPreferences_;
  std::function<void(const Preferences&)> setPreferences_;
  std::function<void()> onConfigUpdated_;
};

}  // namespace kestrun::agent
