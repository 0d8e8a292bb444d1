#pragma once
// The per-sample series of one stored session as the sample store loads them, before they are cut into laps.
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/features/training/model/sample_series.h"

namespace kestrun {

// The same series as the store's LapSamplesData, with the window operations of the model.
struct TrainingSamplesData : LapSamplesData {

  static TrainingSamplesData fromDuckDB(const LapSamplesData& result);

  // Samples from start to end, both included, compared as instants whatever the UTC flags.
  TrainingSamplesData filterByTimeRange(const DateTime& start, const DateTime& end) const;
  bool isEmpty() const;
};

}  // namespace kestrun
