#pragma once
// How the writers and readers find the registered store, and where their timing lines go.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "core/data/duckdb/abstract_duckdb_service.h"

namespace kestrun {

// The registered service, or nullptr when none is registered.
std::shared_ptr<AbstractDuckDbService> registeredDuckDbService();
// The registered service when it is initialised ("available"), else nullptr.
std::shared_ptr<AbstractDuckDbService> availableDuckDbService();

// The connection of the available store; nullopt when there is none or connecting fails. `whyNot` receives
// the reason in that case.
std::optional<DuckDbConnection> availableDuckDbConnection(std::string* whyNot = nullptr);

// Developer timing lines of the readers: standard output, not the application log.
void printSampleStoreTiming(const std::string& line);
void setSampleStoreTimingSink(std::function<void(const std::string&)> sink);  // empty = standard output

// Whole milliseconds elapsed since `startNanos` (a steady clock reading from sampleStoreNow()).
int64_t sampleStoreNow();
int64_t elapsedMilliseconds(int64_t startNanos);

}  // namespace kestrun
