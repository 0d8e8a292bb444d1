#pragma once
// Points of the continuous daily series (heart rate, MET, steps) on their way to the sample store.
//
// A point carries what the metric query engine's generic-period record (GenericPeriodEntity) carries: its
// time, its value, its kind and its integration's stored code. The savers hand their points to
// writeGenericPeriods(); the engine's save (saveGenericPeriod) replaces the default writer through
// setGenericPeriodWriter once both are in one build. The default stores steps and MET values with the sample
// store's step and MET writers and heart rate, grouped per integration and local day, with saveHrSamples.
#include <functional>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

enum class GenericPeriodKind { heartRate, met, steps };

struct GenericPeriodPoint {
  DateTime timestamp;
  double value = 0;
  GenericPeriodKind kind = GenericPeriodKind::heartRate;
  int integration = 0;  // IntegrationTypeConverter code: polar 0, oura 1, garmin 2, kestrun 3, apple_health 4, …
  bool operator==(const GenericPeriodPoint&) const = default;
};

using GenericPeriodWriter = std::function<void(const std::vector<GenericPeriodPoint>&)>;

// Empty restores the default writer.
void setGenericPeriodWriter(GenericPeriodWriter writer);
// Writes the points; a failure of the store reaches the caller. A heart-rate or step value that is not a
// finite number fails the batch with an ArgumentError before anything is written.
void writeGenericPeriods(const std::vector<GenericPeriodPoint>& points);

}  // namespace kestrun
