#pragma once
// The averages the sleep card compares a night with: heart rate, HRV, breathing and sleep score over the
// records of the last 28 days (all sources, naps included), computed together and reused for 300 seconds
// by every caller. Garmin records carry a heart rate of 0 (built without series), which counts.
#include <string>
#include <vector>

#include "core/kernel/json.h"

namespace kestrun {

class KestrunDatabase;

// {field: average} for each requested field of "hr_average", "hrv_average", "breathing_average" and
// "sleep_score", in request order; other names are left out. An average over nothing is the integer 0.
// The cache (sleep_average_cache.h) answers when stored less than 300 s ago by the process clock; a failing
// read passes on and leaves the cache as it was. Synchronous; UI callers run it on the worker pool.
Json getAverageForSleepFields(KestrunDatabase& db, const std::vector<std::string>& fields);

}  // namespace kestrun
