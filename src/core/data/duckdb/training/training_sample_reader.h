#pragma once
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/data/duckdb/abstract_duckdb_service.h"

namespace kestrun {

// The chosen series of many sessions in one query (what AbstractDuckDbService::getSessionSamples answers).
// An uninitialised store gets one initialisation attempt; after a failed one it throws StateError
// "DuckDB is not initialized and failed to reinitialize". Every given id has an entry.
std::map<std::string, LapSamplesData> readSessionSamples(AbstractDuckDbService& service,
                                                         const std::vector<std::string>& sessionIds,
                                                         const std::set<SampleColumn>& columns);

}  // namespace kestrun
