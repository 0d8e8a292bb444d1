#pragma once
// One vendor sleep row into one Sleep record, so every reader sees the same fields whatever the source.
// Each mapper prefers the night's stored series (`samples`, see hydrateSleepSamples) and derives from them
// what the row lacks. Synchronous, no logging of their own.
//
// Source specifics worth knowing:
// - Apple Health rows keep durations, time in bed and latency in whole minutes; records carry seconds.
// - Garmin rows have no heart-rate columns: without stored series hrAvg and hrMax are 0 and hrMin absent.
//   HRV: when the series has samples and both hrv_min and hrv_max are null, min, max and average come
//   from the series (replacing hrv_average).
// - Oura nights that start before noon count their start minutes and hours from the previous midnight
//   (+1440 minutes, +24 hours); the start seconds stay plain. Without stored series the hypnogram comes from
//   the row's five-minute stage text.
// - Polar `duration` is the span from start to end; Polar ids are the date followed by "-polar".
// Throws FormatError for a day text that is no date and for Apple Health health data that is not JSON;
// TypeError for health data that is JSON but not an object.
#include <optional>

#include "core/data/database/generated/garmin_apple_intervals_tables.h"
#include "core/data/database/generated/oura_polar_tables.h"
#include "core/data/duckdb/sleep/sleep_samples.h"
#include "core/features/sleep/domain/models/sleep_model.h"

namespace kestrun {

Sleep sleepFromGarmin(const GarminSleep& row, std::optional<SleepSamplesData> samples = std::nullopt);
Sleep sleepFromPolar(const PolarSleep& row, std::optional<SleepSamplesData> samples = std::nullopt);
Sleep sleepFromOura(const OuraSleep& row, std::optional<SleepSamplesData> samples = std::nullopt);
Sleep sleepFromAppleHealth(const AppleHealthSleep& row, std::optional<SleepSamplesData> samples = std::nullopt);

}  // namespace kestrun
