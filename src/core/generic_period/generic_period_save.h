#pragma once
// Stores a batch of generic periods in the sample store's heart-rate, MET and step tables.
#include <functional>
#include <vector>

#include "core/data/duckdb/continuous_hr_data.h"
#include "core/data/duckdb/step_met_samples.h"
#include "core/generic_period/generic_period_entity.h"

namespace kestrun {

// The sample-store writers the save uses; empty members use the store's own (saveHrSamples,
// saveMetSamples, saveStepSamples).
struct GenericPeriodSampleWriters {
  std::function<void(const std::vector<ContinuousHrData>&)> hr;
  std::function<void(const std::vector<MetSample>&)> met;
  std::function<void(const std::vector<StepSample>&)> steps;
};

// Heart rate and steps are truncated toward zero to integers, MET stays real. Heart rate is grouped per
// integration and local calendar day (a later value for the same time replaces an earlier one). Writers are
// called in the order heart rate, MET, steps, each only with rows to write. A heart-rate or step value that is
// no finite number within the integer range fails the whole batch with ArgumentError before anything is
// written. Every failure is logged ("Failed to save generic period samples to DuckDB") and rethrown.
void saveGenericPeriod(const std::vector<GenericPeriodEntity>& entities, const GenericPeriodSampleWriters& writers = {});

}  // namespace kestrun
