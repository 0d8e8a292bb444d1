#pragma once
// The series of one night of sleep as the sample store keeps them.
#include <cstddef>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "core/data/duckdb/sample_store_keys.h"
#include "core/data/duckdb/sleep/sleep_phase.h"
#include "core/kernel/date_time.h"
#include "core/kernel/errors.h"

namespace kestrun {

// One sleep's series across both stores: the source and the relational sleep id.
struct SleepSampleKey {
  std::string source;
  std::string sleepId;
  bool operator==(const SleepSampleKey&) const = default;
  std::string toString() const { return source + ":" + sleepId; }
};

// A series cannot be read; the message says which and why.
struct SleepSamplesFormatException : FormatError {
  using FormatError::FormatError;
};
// The sample store is missing or not initialised.
struct SleepSamplesStorageUnavailableException : StateError {
  using StateError::StateError;
};

// What one source call stores: the listed columns are replaced for the sleep, all others kept.
struct SleepSampleWriteBatch {
  SleepSampleKey key;
  std::vector<SleepSampleColumn> columns;  // in the order the source writer added them
  std::map<DateTime, int> hr;
  std::map<DateTime, int> hrv;
  std::map<DateTime, double> breathingRate;
  std::map<DateTime, int> sleepPhase;  // stored codes of the key's source
  std::map<DateTime, int> spo2;
  std::map<DateTime, int> stress;
  std::map<DateTime, double> movement;

  bool hasChanges() const { return !columns.empty(); }
};

// One sleep's series as read back, keyed by local date-times.
struct SleepSamplesData {
  std::map<DateTime, int> hrSamples;
  std::map<DateTime, int> hrvSamples;
  std::map<DateTime, double> breathingSamples;
  std::map<DateTime, SleepPhase> sleepPhaseSamples;
  std::map<DateTime, int> spo2Samples;
  std::map<DateTime, int> stressSamples;
  std::map<DateTime, double> movementSamples;
  // True when all seven series are empty.
  bool isEmpty() const {
    return hrSamples.empty() && hrvSamples.empty() && breathingSamples.empty() && sleepPhaseSamples.empty() &&
           spo2Samples.empty() && stressSamples.empty() && movementSamples.empty();
  }
  bool isNotEmpty() const { return !isEmpty(); }
  bool operator==(const SleepSamplesData&) const = default;
};

// Sleeps in the order their keys were first given.
using SleepSamplesByKey = std::vector<std::pair<SleepSampleKey, SleepSamplesData>>;
const SleepSamplesData* findSleepSamples(const SleepSamplesByKey& all, const SleepSampleKey& key);

}  // namespace kestrun

template <>
struct std::hash<kestrun::SleepSampleKey> {
  size_t operator()(const kestrun::SleepSampleKey& k) const noexcept {
    return std::hash<std::string>()(k.source) * 31 + std::hash<std::string>()(k.sleepId);
  }
};
