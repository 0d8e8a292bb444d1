#include "core/features/activity/domain/generic_periods.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

#include "core/common/date_helpers.h"
#include "core/data/duckdb/heart_rate_samples.h"
#include "core/data/duckdb/sample_store_keys.h"
#include "core/data/duckdb/step_met_samples.h"
#include "core/kernel/errors.h"

namespace kestrun {

namespace {

std::mutex& writerMutex() {
  static std::mutex m;
  return m;
}
GenericPeriodWriter& writerSlot() {
  static GenericPeriodWriter writer;
  return writer;
}

void writeToSampleStore(const std::vector<GenericPeriodPoint>& points) {
  std::vector<ContinuousHrData> heartRate;  // one group per integration and local day, in first-seen order
  std::vector<MetSample> met;
  std::vector<StepSample> steps;
  for (const auto& p : points) {
    const std::string integration = intToSource(p.integration);
    if (p.kind != GenericPeriodKind::met && !std::isfinite(p.value))
      throw ArgumentError("A heart-rate or step value must be a finite number, not " + std::to_string(p.value));
    switch (p.kind) {
      case GenericPeriodKind::heartRate: {
        const DateTime day = dateOnly(p.timestamp);
        auto group = std::find_if(heartRate.begin(), heartRate.end(),
                                  [&](const ContinuousHrData& g) { return g.source == integration && g.date == day; });
        if (group == heartRate.end()) group = heartRate.insert(heartRate.end(), ContinuousHrData{{}, day, integration});
        group->data[p.timestamp] = static_cast<int>(p.value);
        break;
      }
      case GenericPeriodKind::met:
        met.push_back({integration, p.timestamp, p.value});
        break;
      case GenericPeriodKind::steps:
        steps.push_back({integration, p.timestamp, std::trunc(p.value)});
        break;
    }
  }
  if (!heartRate.empty()) saveHrSamples(heartRate);
  if (!met.empty()) saveMetSamples(met);
  if (!steps.empty()) saveStepSamples(steps);
}

}  // namespace

void setGenericPeriodWriter(GenericPeriodWriter writer) {
  std::lock_guard lock(writerMutex());
  writerSlot() = std::move(writer);
}

void writeGenericPeriods(const std::vector<GenericPeriodPoint>& points) {
  GenericPeriodWriter writer;
  {
    std::lock_guard lock(writerMutex());
    writer = writerSlot();
  }
  if (writer)
    writer(points);
  else
    writeToSampleStore(points);
}

}  // namespace kestrun
