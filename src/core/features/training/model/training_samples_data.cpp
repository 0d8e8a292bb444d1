#include "core/features/training/model/training_samples_data.h"

namespace kestrun {

namespace {

template <class S>
S filterMap(const S& series, const DateTime& start, const DateTime& end) {
  S out;
  const int64_t from = start.microsecondsSinceEpoch();
  const int64_t to = end.microsecondsSinceEpoch();
  if (series.empty() || from > to) return out;
  for (const auto& [t, v] : series) {
    const int64_t us = t.microsecondsSinceEpoch();
    if (us >= from && us <= to) out.insert(t, v);
  }
  return out;
}

}  // namespace

TrainingSamplesData TrainingSamplesData::fromDuckDB(const LapSamplesData& r) {
  return TrainingSamplesData{r};
}

TrainingSamplesData TrainingSamplesData::filterByTimeRange(const DateTime& start, const DateTime& end) const {
  return TrainingSamplesData{{filterMap(hrSamples, start, end), filterMap(altitudeSamples, start, end),
                              filterMap(positionSamples, start, end), filterMap(distanceSamples, start, end),
                              filterMap(speedSamples, start, end), filterMap(stepSamples, start, end),
                              filterMap(activeEnergySamples, start, end), filterMap(cadenceSamples, start, end),
                              filterMap(powerSamples, start, end)}};
}

bool TrainingSamplesData::isEmpty() const {
  return hrSamples.empty() && altitudeSamples.empty() && positionSamples.empty() && distanceSamples.empty() &&
         speedSamples.empty() && stepSamples.empty() && activeEnergySamples.empty() && cadenceSamples.empty() &&
         powerSamples.empty();
}

}  // namespace kestrun
