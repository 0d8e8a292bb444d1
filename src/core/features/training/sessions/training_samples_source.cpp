#include "core/features/training/sessions/training_samples_source.h"

#include "core/data/duckdb/sample_store_access.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

TrainingSamplesLoader defaultTrainingSamplesLoader() {
  return [](const std::vector<std::string>& ids, const std::set<SampleColumn>& columns) {
    SamplesMap out;
    if (ids.empty()) return out;
    auto store = registeredDuckDbService();
    if (!store) {
      getLogger().warning("[getTrainingSamples] DuckDB service not registered, no training samples available");
      return out;
    }
    try {
      if (!store->isInitialized()) {
        getLogger().warning("[getTrainingSamples] DuckDB not initialized, no training samples available");
        return out;
      }
      for (const auto& [id, samples] : store->getSessionSamples(ids, columns))
        out.emplace(id, TrainingSamplesData::fromDuckDB(samples));
    } catch (const std::exception& e) {
      getLogger().error("[getTrainingSamples] Failed to load training samples from DuckDB", std::string(e.what()));
    }
    return out;
  };
}

const TrainingSamplesLoader& orDefault(const TrainingSamplesLoader& loader) {
  static const TrainingSamplesLoader fallback = defaultTrainingSamplesLoader();
  return loader ? loader : fallback;
}

}  // namespace kestrun
