#pragma once
// Normalised value of a sampled series (normalised power, or normalised speed for runs): one value per
// second, a 30-second rolling mean, then the fourth root of the mean of fourth powers.
#include <optional>
#include <vector>

#include "core/features/training/analytics/sample_series.h"

namespace kestrun::analytics {

inline constexpr int kNormalizedMinimumSpanSeconds = 1200;
inline constexpr int kNormalizedRollingWindow = 30;

// One value per second of the span (whole seconds from the first to the last sample): the value of the
// latest sample not after that second, held across gaps. `sorted` must be ascending by time.
std::vector<double> resampleToSeconds(const TimedSeries& sorted);

// None with fewer than two samples or a span under 1200 s. `sorted` must be ascending by time.
std::optional<double> calculateNormalizedPower(const TimedSeries& sorted);

}  // namespace kestrun::analytics
