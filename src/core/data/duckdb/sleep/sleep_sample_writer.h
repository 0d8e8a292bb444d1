#pragma once
// Writes a night's series into sleep_samples: one transaction per batch, replacing exactly the batch's columns.
#include <cstdint>
#include <memory>
#include <string>

#include "core/data/duckdb/sleep/sleep_samples.h"

namespace kestrun {

class AbstractDuckDbService;
class DuckDbConnection;

// Does nothing for a batch without columns. Throws SleepSamplesStorageUnavailableException without a
// registered, initialised store; a failing statement rolls the whole batch back and reaches the caller.
void saveSleepSampleBatch(const SleepSampleWriteBatch& batch);

// The store's sleep key of (source, relational sleep id), created on first use.
int64_t getOrCreateDuckDbSleepId(const DuckDbConnection& connection, const std::string& source,
                                 const std::string& sleepId);

std::shared_ptr<AbstractDuckDbService> requireDuckDbService();

// The UTC instant as ISO-8601 text with milliseconds (microseconds when set) and "Z".
std::string formatSleepTimestampForDuckDb(const DateTime& time);

}  // namespace kestrun
