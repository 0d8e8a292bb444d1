#pragma once
// Step counts and MET values per interval: tables step_samples and met_samples keyed by (integration, timestamp).
#include <string>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

struct StepSample {
  std::string integration;
  DateTime timestamp;
  double steps = 0;  // truncated to an integer when stored
};

struct MetSample {
  std::string integration;
  DateTime timestamp;
  double met = 0;
};

struct StepSampleRecord {
  std::string integration;
  DateTime timestamp;  // the stored time as a UTC instant
  int steps = 0;
  bool operator==(const StepSampleRecord&) const = default;
};

struct MetSampleRecord {
  std::string integration;
  DateTime timestamp;
  double met = 0;
  bool operator==(const MetSampleRecord&) const = default;
};

// Upsert with times in their own form. Without a store nothing is written; a failed write is logged as a
// warning and not passed on. A (integration, time) pair given twice keeps the last.
void saveStepSamples(const std::vector<StepSample>& samples);
void saveMetSamples(const std::vector<MetSample>& samples);

// Polar's rows (integration 0) with start <= time < end, in time order; empty on any failure.
std::vector<StepSampleRecord> getStepSamplesForRange(const DateTime& start, const DateTime& end);
std::vector<MetSampleRecord> getMetSamplesForRange(const DateTime& start, const DateTime& end);

}  // namespace kestrun
