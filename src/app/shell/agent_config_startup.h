#pragma once
// Start-up of the agent configuration: the service gets its cache file, its GET through the Kestrun Cloud
// client and its log sink, installs the cached or the built-in configuration, is registered, and asks
// Kestrun Cloud for a newer configuration once, a few seconds later.
#include <QFuture>
#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/kernel/json.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

class ServiceContainer;
namespace agent {
class AgentConfigService;
enum class AgentConfigFetchResult;
}  // namespace agent

struct AgentConfigStartupOptions {
  // Off in a secondary window: a separate process that would race the main window for the cache file.
  bool backgroundRefresh = true;
  std::chrono::milliseconds refreshDelay = std::chrono::seconds(3);
};

void registerAgentConfigService(ServiceContainer& container, const AgentConfigStartupOptions& options = {});

// GET of `path` through the registered Kestrun Cloud client, looked up now. Answers the JSON object of the
// body ({} when it is empty), or {"__statusCode": status} for a 304 and for any status above 399. A
// connection failure fails as agent::SocketException, any other failure of the client as
// agent::HttpException. Call on the client's thread.
QFuture<Json> getAgentConfigFromKestrunCloud(const std::string& path,
                                            const std::vector<std::pair<std::string, std::string>>& headers);

// Waits `delay` on the UI thread's event loop, fetches once and logs the outcome. The future finishes after
// the outcome was logged, or without a fetch when by then the container no longer holds the service or a
// later start-up run registered it again (a soft restart: that run has its own refresh).
QFuture<void> refreshAgentConfigInBackground(ServiceContainer& container,
                                             std::shared_ptr<agent::AgentConfigService> service,
                                             std::chrono::milliseconds delay);

// The level and line that the background refresh logs for an outcome.
std::pair<LogLevel, std::string> agentConfigRefreshLogLine(agent::AgentConfigFetchResult result);

}  // namespace kestrun
