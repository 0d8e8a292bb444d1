#include "core/features/sleep/domain/mappers/sleep_sample_hydration.h"

namespace kestrun {

HydratedSleepSamples hydrateSleepSamples(std::optional<SleepSamplesData> stored,
                                         const std::function<HydratedSleepSamples()>& fallback) {
  if (stored && stored->isNotEmpty()) return std::move(*stored);
  return fallback ? fallback() : HydratedSleepSamples{};
}

}  // namespace kestrun
