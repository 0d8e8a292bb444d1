#pragma once
// The sample store's series of a night are preferred to anything its vendor row can give. The choice is made
// once for all seven series: a night whose stored series hold only heart rate keeps its (empty) stored
// stages instead of the fallback's.
#include <functional>
#include <optional>

#include "core/data/duckdb/sleep/sleep_samples.h"

namespace kestrun {

// The seven series a vendor mapper consumes; the same value the sample store reads back.
using HydratedSleepSamples = SleepSamplesData;

// The stored series when present and not all empty, else `fallback()`.
HydratedSleepSamples hydrateSleepSamples(std::optional<SleepSamplesData> stored,
                                         const std::function<HydratedSleepSamples()>& fallback);

}  // namespace kestrun
