#include "core/generic_period/generic_period_save.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "core/data/duckdb/heart_rate_samples.h"
#include "core/data/duckdb/sample_store_keys.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

// Truncated toward zero; a value that is no finite number, or too large for an integer, has no integer form.
int wholeValue(double value, const char* kind) {
  if (!std::isfinite(value) || std::trunc(value) < std::numeric_limits<int>::min() ||
      std::trunc(value) > std::numeric_limits<int>::max())
    throw ArgumentError(std::string("A ") + kind + " value of a generic period is not a finite whole number: " +
                        std::to_string(value));
  return static_cast<int>(std::trunc(value));
}

struct HrRow {
  std::string integration;
  DateTime timestamp;
  int hr;
};

std::vector<ContinuousHrData> groupHeartRate(const std::vector<HrRow>& rows) {
  std::vector<ContinuousHrData> groups;
  std::vector<std::string> integrations;
  for (const auto& row : rows)
    if (std::find(integrations.begin(), integrations.end(), row.integration) == integrations.end())
      integrations.push_back(row.integration);
  for (const auto& integration : integrations) {
    const size_t first = groups.size();
    for (const auto& row : rows) {
      if (row.integration != integration) continue;
      const auto f = row.timestamp.toLocal().fields();
      const DateTime day = DateTime::local(f.year, f.month, f.day);
      auto it = std::find_if(groups.begin() + static_cast<std::ptrdiff_t>(first), groups.end(),
                             [&](const ContinuousHrData& g) { return g.date == day; });
      if (it == groups.end()) {
        groups.push_back({{}, day, integration});
        it = std::prev(groups.end());
      }
      it->data.insert_or_assign(row.timestamp, row.hr);
    }
  }
  return groups;
}

void saveToSpecialisedTables(const std::vector<GenericPeriodEntity>& entities, const GenericPeriodSampleWriters& w) {
  std::vector<HrRow> hr;
  std::vector<MetSample> met;
  std::vector<StepSample> steps;
  for (const auto& e : entities) {
    const std::string integration = intToSource(e.integration);
    switch (e.type) {
      case GenericPeriodType::heartRate:
        hr.push_back({integration, e.timestamp, wholeValue(e.value, "heart-rate")});
        break;
      case GenericPeriodType::met:
        met.push_back({integration, e.timestamp, e.value});
        break;
      case GenericPeriodType::steps:
        steps.push_back({integration, e.timestamp, static_cast<double>(wholeValue(e.value, "step"))});
        break;
    }
  }
  if (!hr.empty()) {
    if (w.hr)
      w.hr(groupHeartRate(hr));
    else
      saveHrSamples(groupHeartRate(hr));
  }
  if (!met.empty()) {
    if (w.met)
      w.met(met);
    else
      saveMetSamples(met);
  }
  if (!steps.empty()) {
    if (w.steps)
      w.steps(steps);
    else
      saveStepSamples(steps);
  }
}

}  // namespace

void saveGenericPeriod(const std::vector<GenericPeriodEntity>& entities, const GenericPeriodSampleWriters& writers) {
  try {
    saveToSpecialisedTables(entities, writers);
  } catch (const std::exception& e) {
    getLogger().error("Failed to save generic period samples to DuckDB", e.what());
    throw;
  }
}

}  // namespace kestrun
