#pragma once
// How the session reads get sample series: one call for all sessions of a read, answering session id ->
// series. By default the session tools' getTrainingSamples (the registered sample store; a missing or unready
// store gives an empty map); a read may be handed another loader.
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

// The given loader, or getTrainingSamples when it is empty.
const TrainingSamplesLoader& orDefault(const TrainingSamplesLoader& loader);

}  // namespace kestrun
