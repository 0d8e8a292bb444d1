#pragma once
// The readiness score on demand: nothing is stored, every call reads sleep and training load again.
// Synchronous and safe on any thread; UI callers run it on the worker pool. A missing relational store or a
// failing sleep query propagates; missing data never does (the neutral score 50 with confidence 0).
#include <vector>

#include "core/common/date_time_range.h"
#include "core/features/wellness/readiness/readiness_data_source.h"

namespace kestrun {

class ServiceContainer;

// The score of the calendar day of `date` (any time of it).
ReadinessScore calculateReadiness(const DateTime& date, const ReadinessLoaders& loaders = ReadinessLoaders::fromServices());
// One score per calendar day from the day of range.start up to, not including, the day of range.end.
std::vector<ReadinessScore> calculateReadinessRange(const DateTimeRange& range,
                                                    const ReadinessLoaders& loaders = ReadinessLoaders::fromServices());

// Start-up: the "wellness" metrics of the metric query and the assistant's readiness tool.
void registerReadinessServices(ServiceContainer& container);

}  // namespace kestrun
