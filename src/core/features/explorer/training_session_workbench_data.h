#pragma once
// The light record of one training session on the Sessions explorer's workbench: summary, recording device,
// laps with their position samples, and the sample series added after loading. Loaded for many sessions at
// once with four reads whatever their number.
#include <optional>
#include <string>
#include <vector>

#include "core/features/devices/device.h"
#include "core/features/training/model/sample_series.h"
#include "core/features/training/session_tools/training_samples_loader.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

class KestrunDatabase;
struct TrainingSession;

struct WorkbenchSessionLap {
  std::string id;
  std::string sessionId;
  std::string subSessionId;
  DateTime startTime;
  DateTime endTime;
  std::string type;
  PositionSeries positionSamples;  // the session's positions from start to end, both ends included
  double totalDistance = 0;        // metres
  Duration duration{};             // whole seconds
  int64_t hrAverage = 0;
  int64_t hrMax = 0;
  int64_t caloriesTotal = 0;
};

struct TrainingSessionWorkbenchData {
  std::string id;
  std::string type;
  DateTime startTime;
  DateTime endTime;
  std::optional<Device> device;
  std::string trainingIntegration;
  std::vector<WorkbenchSessionLap> laps;  // earliest start first
  // The summary comes from the laps only.
  double totalDistance = 0;
  Duration duration{};
  int64_t hrAverage = 0;  // mean of the laps' averages above 0, halves away from zero
  int64_t hrMax = 0;
  int64_t caloriesTotal = 0;
  // Series added after loading, by variable name in the order they were stored.
  std::optional<SamplesByVariable> cachedSamples;

  bool hasPositionSamples() const;
  // The flat map custom scripts and tables read: domain-wide keys plus keys of the session's integration.
  Json toMapDomainPrefixed() const;
  // The cached series under "<integration>.training.<variable>_samples".
  Json buildCachedSamplesMap(const std::string& integration) const;
  TrainingSession toTrainingSession() const;
};

// The summary numbers of a record from its laps.
void summariseWorkbenchLaps(TrainingSessionWorkbenchData& record);

// The records of the stored sessions among `ids`, in the order of the ids; ids without a session are skipped.
// Store errors and rows without their required times reach the caller.
std::vector<TrainingSessionWorkbenchData> getTrainingSessionsForWorkbench(KestrunDatabase& database,
                                                                          const std::vector<std::string>& ids);

}  // namespace kestrun
