#include "core/app_shell/soft_restart.h"

#include <memory>

#include "core/account/auth_repository.h"
#include "core/app_shell/app_runtime_disposables.h"
#include "core/app_shell/http_api_server_control.h"
#include "core/app_update/app_update_service.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/http/http_logs/request_log_provider.h"
#include "core/http/kestrun_http_client.h"
#include "core/kernel/service_container.h"
#include "core/kernel/worker_pool.h"
#include "core/logging/kestrun_logger.h"
#include "core/metric_query/metric_query_cache.h"

namespace kestrun {
namespace {

template <class T>
std::shared_ptr<T> capture(ServiceContainer& c) {
  try {
    return c.tryFind<T>();
  } catch (...) {
    return nullptr;
  }
}

template <class T, class F>
void stepIfRegistered(ServiceContainer& c, F&& action, const char* done, const char* failed) {
  if (!c.isRegistered<T>()) return;
  try {
    action(*c.find<T>());
    getLogger().info(done);
  } catch (const std::exception& e) {
    getLogger().warning(failed, e.what());
  }
}

}  // namespace

void tearDownForSoftRestart() {
  ServiceContainer& c = ServiceContainer::instance();
  auto auth = capture<AuthRepository>(c);
  auto requestLog = capture<http::RequestLogProvider>(c);
  auto updates = capture<AppUpdateService>(c);
  auto client = capture<http::KestrunHttpClient>(c);

  const HttpApiServerControl& server = httpApiServerControl();
  try {
    if (server.isRunning && server.isRunning()) {
      server.stop();
      getLogger().info("Soft restart: HTTP API server stopped");
    }
  } catch (const std::exception& e) {
    getLogger().warning("Soft restart: failed to stop HTTP API server", e.what());
  }
  stepIfRegistered<WorkerPool>(
      c, [](WorkerPool& pool) { pool.shutdown(); }, "Soft restart: worker pool turned off",
      "Soft restart: failed to shut down the worker pool");
  stepIfRegistered<MetricQueryCache>(
      c, [](MetricQueryCache& cache) { cache.dispose(); }, "Soft restart: metric query cache disposed",
      "Soft restart: failed to dispose metric query cache");
  stepIfRegistered<AbstractDuckDbService>(
      c, [](AbstractDuckDbService& store) { store.close(); }, "Soft restart: DuckDB closed",
      "Soft restart: failed to close DuckDB");
  stepIfRegistered<KestrunDatabase>(
      c, [](KestrunDatabase& database) { database.close(); }, "Soft restart: SQLite closed",
      "Soft restart: failed to close SQLite");

  AppRuntimeDisposables::disposeAll();
  try {
    c.deleteAll();
  } catch (const std::exception& e) {
    getLogger().warning("Soft restart: failed to delete the container's entries", e.what());
  }
  if (auth) c.put(auth);
  if (requestLog) c.put(requestLog);
  if (updates) c.put(updates);
  if (client) c.put(client);
}

}  // namespace kestrun
