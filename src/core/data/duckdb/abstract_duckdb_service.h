#pragma once
// The part of the sample store that the session model reads: readiness and the per-session series load.
// The sample store implements this interface and is registered in the service container under it.
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/features/training/model/sample_series.h"

namespace kestrun {

// The sample-store columns of a training sample, in declared order (the order of select lists).
enum class SampleColumn {
  hr,
  altitude,
  position,
  distance,
  speed,
  steps,
  activeEnergy,
  cadence,
  power,
  effortScore,
  estimatedEffortScore,
  physicalEffort,
  runningStrideLength,
  runningGroundContactTime,
  runningVerticalOscillation,
  stanceTimeBalance,
  leftRightBalance,
  leftTorqueEffectiveness,
  rightTorqueEffectiveness,
  leftPedalSmoothness,
  rightPedalSmoothness,
};

// All 21 columns, the default request.
std::set<SampleColumn> allSampleColumns();

// One session's series as the sample store returns them, each in ascending time order.
struct LapSamplesData {
  IntSeries hrSamples;
  RealSeries altitudeSamples;
  PositionSeries positionSamples;
  RealSeries distanceSamples;
  RealSeries speedSamples;
  IntSeries stepSamples;
  RealSeries activeEnergySamples;
  RealSeries cadenceSamples;
  RealSeries powerSamples;
};

class AbstractDuckDbService {
 public:
  virtual ~AbstractDuckDbService() = default;

  virtual bool isInitialized() const = 0;

  // Loads the requested columns of the given sessions in one query: one entry per requested id (empty
  // series for a session without samples), an empty map for no ids. When the store is not ready it
  // tries to initialise once and otherwise throws StateError("DuckDB is not initialized and failed to
  // reinitialize"); a failed query is logged and rethrown.
  virtual std::map<std::string, LapSamplesData> getSessionSamples(const std::vector<std::string>& sessionIds,
                                                                  const std::set<SampleColumn>& columns) = 0;
};

inline std::map<std::string, LapSamplesData> getSessionSamplesFromDuckDB(AbstractDuckDbService& service,
                                                                         const std::vector<std::string>& sessionIds,
                                                                         const std::set<SampleColumn>& columns) {
  return service.getSessionSamples(sessionIds, columns);
}

inline std::set<SampleColumn> allSampleColumns() {
  std::set<SampleColumn> all;
  for (int c = 0; c <= static_cast<int>(SampleColumn::rightPedalSmoothness); ++c) all.insert(static_cast<SampleColumn>(c));
  return all;
}

}  // namespace kestrun
