#pragma once
// The four vendor formats of a night's series, each parsed completely into one batch before anything is
// written, so a format error (SleepSamplesFormatException) leaves the store unchanged.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/data/duckdb/sleep/sleep_samples.h"

namespace kestrun {

// Garmin: JSON objects from a time key (seconds after `sleepStart`, or epoch milliseconds from 1e11 on) to a value.
SleepSampleWriteBatch garminSleepBatch(const std::string& summaryId, const std::optional<std::string>& hrv,
                                       const std::optional<std::string>& stress,
                                       const std::optional<std::string>& heartRate,
                                       const std::optional<std::string>& sleepLevels,
                                       const std::optional<std::string>& breathingRate,
                                       const std::optional<std::string>& spo2, const DateTime& sleepStart);
void saveGarminSleepSamples(const std::string& summaryId, const std::optional<std::string>& hrv,
                            const std::optional<std::string>& stress, const std::optional<std::string>& heartRate,
                            const std::optional<std::string>& sleepLevels,
                            const std::optional<std::string>& breathingRate, const std::optional<std::string>& spo2,
                            const DateTime& sleepStart);

// Polar: "ms;value,ms;value" lists or JSON objects from epoch milliseconds to a value. The hypnogram holds
// sleep-phase positions (rem 0, deep 1, light 2, awake 3).
SleepSampleWriteBatch polarSleepBatch(const std::string& sleepId, const std::optional<std::string>& heartRate,
                                      const std::optional<std::string>& hrv,
                                      const std::optional<std::string>& breathingRate,
                                      const std::optional<std::string>& hypnogram);
void savePolarSleepSamples(const std::string& sleepId, const std::optional<std::string>& heartRate,
                           const std::optional<std::string>& hrv, const std::optional<std::string>& breathingRate,
                           const std::optional<std::string>& hypnogram);

// Oura: comma lists at a fixed interval, a 30-second movement digit string and a five-minute phase digit string.
struct OuraSleepSeries {
  std::optional<std::string> heartRate{};
  std::optional<std::string> hrv{};
  std::optional<std::string> movement{};
  std::optional<DateTime> heartRateStart{};
  std::optional<DateTime> hrvStart{};
  std::optional<double> heartRateIntervalSeconds{};
  std::optional<double> hrvIntervalSeconds{};
  std::optional<DateTime> bedtimeStart{};
  std::optional<std::string> phases{};
};
SleepSampleWriteBatch ouraSleepBatch(const std::string& sleepId, const OuraSleepSeries& series);
void saveOuraSleepSamples(const std::string& sleepId, const OuraSleepSeries& series);

// Apple Health: (value, time) pairs; phases are sleep-phase positions.
template <class T>
using TimedValues = std::vector<std::pair<T, DateTime>>;
SleepSampleWriteBatch appleHealthSleepBatch(const std::string& sleepId, const TimedValues<int>& phases,
                                            const std::optional<TimedValues<double>>& breathingRate = std::nullopt,
                                            const std::optional<TimedValues<int>>& heartRate = std::nullopt,
                                            const std::optional<TimedValues<int>>& hrv = std::nullopt,
                                            const std::optional<TimedValues<int>>& spo2 = std::nullopt);
void saveAppleHealthSleepSamples(const std::string& sleepId, const TimedValues<int>& phases,
                                 const std::optional<TimedValues<double>>& breathingRate = std::nullopt,
                                 const std::optional<TimedValues<int>>& heartRate = std::nullopt,
                                 const std::optional<TimedValues<int>>& hrv = std::nullopt,
                                 const std::optional<TimedValues<int>>& spo2 = std::nullopt);

}  // namespace kestrun
