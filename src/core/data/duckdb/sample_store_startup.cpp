#include "core/data/duckdb/sample_store_startup.h"

#include "core/data/duckdb/duckdb_service.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

bool registerSampleStore(ServiceContainer& container, std::function<std::string()> dataFolder) {
  auto& log = getLogger();
  try {
    auto service = std::make_shared<DuckDBService>(std::move(dataFolder));
    service->initialize();
    if (!service->isInitialized()) {
      log.warning("DuckDB not initialized (platform not supported) - skipping service registration");
      return false;
    }
    log.info(std::string("DuckDB initialized successfully - isInitialized: ") +
             (service->isInitialized() ? "true" : "false"));
    container.put<AbstractDuckDbService>(service);
    return true;
  } catch (const std::exception& e) {
    log.error("Error initializing DuckDB - service will not be registered", e.what());
    return false;
  }
}

}  // namespace kestrun
