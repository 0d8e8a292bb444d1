#include "app/shell/agent_config_startup.h"

#include <QCoreApplication>
#include <QPromise>
#include <QTimer>
#include <atomic>

#include "core/http/kestrun_http_client.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/local_agent_core/config/agent_config_service.h"
#include "core/settings/app_directory.h"

namespace kestrun {
namespace {

using agent::AgentConfigFetchResult;

// Counts the runs of the initialisation sequence's agent-configuration step; a refresh belongs to the run
// that was current when it started.
std::atomic<int> startupRun{0};

std::string agentConfigCacheFile() {
  const std::string folder = getKestrunAppDirectory();
  // Without a data folder the path would fall to the file system's root.
  if (folder.empty()) throw StateError("The data folder could not be resolved");
  return folder + "/agent_config_cache.json";
}

Json answerOf(const http::Outcome& outcome) {
  if (const auto* error = std::get_if<http::HttpError>(&outcome)) {
    if (error->kind == http::HttpError::Kind::connectionError || error->kind == http::HttpError::Kind::connectionTimeout)
      throw agent::SocketException(error->message);
    throw agent::HttpException(error->message);
  }
  const auto& response = std::get<http::HttpResponse>(outcome);
  if (response.statusCode == 304 || response.statusCode > 399) return Json{{"__statusCode", response.statusCode}};
  if (response.data.is_object()) return response.data;
  if (response.body.isEmpty()) return Json::object();
  // A server may not name the body's type; the answer is read as JSON all the same.
  Json body = Json::parse(response.body.constBegin(), response.body.constEnd(), nullptr, false);
  if (!body.is_object()) throw FormatError("The agent configuration answer is not a JSON object");
  return body;
}

}  // namespace

QFuture<Json> getAgentConfigFromKestrunCloud(const std::string& path,
                                            const std::vector<std::pair<std::string, std::string>>& headers) {
  ServiceContainer& c = ServiceContainer::instance();
  std::shared_ptr<http::HttpClient> client = c.tryFind<http::KestrunHttpClient>();
  if (!client) client = c.find<http::HttpClient>();
  auto promise = std::make_shared<QPromise<Json>>();
  QFuture<Json> future = promise->future();
  promise->start();
  http::HttpRequest request;
  request.path = path;
  request.headers = headers;
  client->send(std::move(request), [promise](http::Outcome outcome) {
    try {
      promise->addResult(answerOf(outcome));
    } catch (...) {
      promise->setException(std::current_exception());
    }
    promise->finish();
  });
  return future;
}

std::pair<LogLevel, std::string> agentConfigRefreshLogLine(AgentConfigFetchResult result) {
  switch (result) {
    case AgentConfigFetchResult::updated:
      return {LogLevel::debug, "[AgentConfig] Background refresh: config updated"};
    case AgentConfigFetchResult::notModified:
      return {LogLevel::debug, "[AgentConfig] Background refresh: unchanged (304)"};
    case AgentConfigFetchResult::authError:
      return {LogLevel::warning,
              "[AgentConfig] Background refresh: auth rejected (401/403); credential refresh may be needed"};
    case AgentConfigFetchResult::rateLimited:
      return {LogLevel::warning, "[AgentConfig] Background refresh: rate-limited (429); backing off"};
    case AgentConfigFetchResult::clientError:
      return {LogLevel::warning, "[AgentConfig] Background refresh: client error (4xx); request shape may be wrong"};
    case AgentConfigFetchResult::serverError:
    case AgentConfigFetchResult::networkError:
      break;
  }
  return {LogLevel::debug,
          "[AgentConfig] Background refresh: transient failure (" + agent::toString(result) + "); will retry next launch"};
}

QFuture<void> refreshAgentConfigInBackground(ServiceContainer& container,
                                             std::shared_ptr<agent::AgentConfigService> service,
                                             std::chrono::milliseconds delay) {
  auto promise = std::make_shared<QPromise<void>>();
  QFuture<void> future = promise->future();
  promise->start();
  QCoreApplication* app = QCoreApplication::instance();
  if (!app) {
    promise->finish();
    return future;
  }
  auto run = [&container, service, promise, startedIn = startupRun.load()] {
    // A run of the initialisation sequence that has ended (soft restart, shutdown) fetches nothing more.
    if (startupRun.load() != startedIn || container.tryFind<agent::AgentConfigService>() != service) {
      promise->finish();
      return;
    }
    QFuture<AgentConfigFetchResult> fetch;
    try {
      fetch = service->fetchConfig();
    } catch (...) {
      fetch = QtFuture::makeExceptionalFuture<AgentConfigFetchResult>(std::current_exception());
    }
    fetch
        .then([](AgentConfigFetchResult result) {
          const auto [level, line] = agentConfigRefreshLogLine(result);
          getLogger().log(level, line, std::nullopt, std::nullopt);
        })
        .onFailed([](const std::exception& e) {
          getLogger().debug(std::string("[AgentConfig] Background refresh failed: ") + e.what());
        })
        .onFailed([] { getLogger().debug("[AgentConfig] Background refresh failed: unknown error"); })
        .onCanceled([] { getLogger().debug("[AgentConfig] Background refresh failed: the request was cancelled"); })
        .then([promise] { promise->finish(); });
  };
  // The initialisation sequence runs on a worker thread; the wait and the request belong to the UI thread,
  // where the Kestrun Cloud client lives.
  QMetaObject::invokeMethod(
      app, [app, delay, run] { QTimer::singleShot(delay, app, run); }, Qt::QueuedConnection);
  return future;
}

void registerAgentConfigService(ServiceContainer& container, const AgentConfigStartupOptions& options) {
  ++startupRun;
  auto service = agent::AgentConfigService::instance();
  service->initialize(&agentConfigCacheFile, &getAgentConfigFromKestrunCloud,
                      [](const std::string& message) { getLogger().debug("[AgentConfig] " + message); });
  if (!service->loadFromCache()) service->loadBundledDefaults();
  container.put(service);
  if (options.backgroundRefresh) refreshAgentConfigInBackground(container, service, options.refreshDelay);
}

}  // namespace kestrun
