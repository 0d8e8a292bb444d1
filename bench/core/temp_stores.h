#pragma once
// Both stores in a fresh temporary data folder, quiet logs; `registerSamples` makes the sample store the one the
// save pipeline and the queries find.
#include <QTemporaryDir>
#include <memory>

#include "core/data/database/kestrun_database.h"
#include "core/data/duckdb/duckdb_service.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun::bench {

struct TempStores {
  QTemporaryDir dir;
  std::shared_ptr<KestrunDatabase> db;
  std::shared_ptr<DuckDBService> samples;
  TempStores() {
    LogManager::setConsoleSink([](const std::string&) {});
    setSampleStoreTimingSink([](const std::string&) {});
    const std::string folder = dir.path().toStdString();
    db = std::make_shared<KestrunDatabase>(folder);
    samples = std::make_shared<DuckDBService>([folder] { return folder; });
    samples->initialize();
  }
  void registerSamples() {
    ServiceContainer::instance().remove<AbstractDuckDbService>();
    ServiceContainer::instance().put<AbstractDuckDbService>(samples);
  }
};

}  // namespace kestrun::bench
