#pragma once
// The cached 28-day sleep averages are recomputed after any sleep is saved: every sleep saver calls
// clearSleepAverageCache() once its save succeeded. The cache registers its clearer here; until one is
// registered the call does nothing.
#include <functional>

namespace kestrun {

void setSleepAverageCacheClearer(std::function<void()> clearer);  // empty removes it
void clearSleepAverageCache();

}  // namespace kestrun
