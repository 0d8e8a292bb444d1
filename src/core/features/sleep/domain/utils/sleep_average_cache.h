#pragma once
// The process-wide cache of the 28-day sleep averages (getAverageForSleepFields): the last averages and the
// moment they were stored. Every sleep saver calls clearSleepAverageCache() once its save succeeded, so the
// next call recomputes. Thread-safe.
#include <functional>
#include <optional>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

struct CachedSleepAverages {
  Json averages;  // field name -> number
  DateTime storedAt;
};

std::optional<CachedSleepAverages> cachedSleepAverages();
void storeSleepAverages(CachedSleepAverages averages);  // replaces both parts
void clearSleepAverageCache();

// An extra action run by every clearSleepAverageCache() after the cache is emptied (tests count saves with
// it); empty removes it.
void setSleepAverageCacheClearer(std::function<void()> clearer);

}  // namespace kestrun
