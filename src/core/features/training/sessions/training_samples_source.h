#pragma once
// How the session reads get sample series: one call for all sessions of a read, answering session id ->
// series. The sample loading of the session tools plugs in here; by default the registered sample store is
// asked directly, and a missing or unready store gives an empty map.
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/data/duckdb/sample_store_keys.h"
#include "core/features/training/model/session_model_mapper.h"

namespace kestrun {

// Never fails: a failure answers an empty map (after logging).
using TrainingSamplesLoader =
    std::function<SamplesMap(const std::vector<std::string>& sessionIds, const std::set<SampleColumn>& columns)>;

TrainingSamplesLoader defaultTrainingSamplesLoader();
// The given loader, or the default one when it is empty.
const TrainingSamplesLoader& orDefault(const TrainingSamplesLoader& loader);

}  // namespace kestrun
