#pragma once
// Reads nights back from sleep_samples: times as local date-times, phases decoded by the sleep's source.
#include <set>
#include <vector>

#include "core/data/duckdb/sleep/sleep_samples.h"

namespace kestrun {

class AbstractDuckDbService;

// All seven series of one sleep. Throws StateError "DuckDB is not initialized" without a store.
SleepSamplesData getSleepSamplesFromDuckDB(AbstractDuckDbService& service, const SleepSampleKey& key);

// The requested series of many sleeps in one query: one entry per distinct key, in first-given order.
SleepSamplesByKey getMultipleSleepSamplesFromDuckDB(AbstractDuckDbService& service,
                                                    const std::vector<SleepSampleKey>& keys,
                                                    const std::set<SleepSampleColumn>& columns);

}  // namespace kestrun
