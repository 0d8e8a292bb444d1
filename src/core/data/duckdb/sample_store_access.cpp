#include "core/data/duckdb/sample_store_access.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "core/kernel/service_container.h"

namespace kestrun {
namespace {

std::mutex sinkMutex;
std::function<void(const std::string&)>& sink() {
  static std::function<void(const std::string&)> s;
  return s;
}

}  // namespace

std::shared_ptr<AbstractDuckDbService> registeredDuckDbService() {
  return ServiceContainer::instance().tryFind<AbstractDuckDbService>();
}

std::shared_ptr<AbstractDuckDbService> availableDuckDbService() {
  auto service = registeredDuckDbService();
  return service && service->isInitialized() ? service : nullptr;
}

std::optional<DuckDbConnection> availableDuckDbConnection(std::string* whyNot) {
  auto service = registeredDuckDbService();
  if (!service) {
    if (whyNot) *whyNot = "AbstractDuckDbService is not registered";
    return std::nullopt;
  }
  if (!service->isInitialized()) {
    if (whyNot) *whyNot = "DuckDB is not initialized";
    return std::nullopt;
  }
  try {
    return service->getConnection();
  } catch (const std::exception& e) {
    if (whyNot) *whyNot = e.what();
    return std::nullopt;
  }
}

void printSampleStoreTiming(const std::string& line) {
  std::lock_guard lock(sinkMutex);
  if (sink()) {
    sink()(line);
  } else {
    std::fputs((line + "\n").c_str(), stdout);
  }
}

void setSampleStoreTimingSink(std::function<void(const std::string&)> s) {
  std::lock_guard lock(sinkMutex);
  sink() = std::move(s);
}

int64_t sampleStoreNow() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

int64_t elapsedMilliseconds(int64_t startNanos) { return (sampleStoreNow() - startNanos) / 1'000'000; }

}  // namespace kestrun
