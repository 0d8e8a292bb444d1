#pragma once
// The user's sport types for the chat input: read from the training sessions at most every 30 seconds.
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

class Clock;
class KestrunDatabase;

// The distinct non-null session types, sorted by plain text order. The store's errors pass on.
std::vector<std::string> getAllSportTypes(KestrunDatabase& database);

// A cached read. The refresh time is taken before the read, so a call during a running refresh gets the
// previous list (empty before the first read finished).
class SportTypeCache {
 public:
  using Reader = std::function<std::vector<std::string>()>;
  static constexpr auto kMaxAge = std::chrono::seconds(30);

  std::vector<std::string> get(const Reader& read, const Clock& clock);
  void reset();

 private:
  std::mutex mutex_;
  std::vector<std::string> types_;
  std::optional<DateTime> refreshedAt_;
};

// Over the process-wide cache and clock.
std::vector<std::string> cachedGetAllSportTypes(KestrunDatabase& database);
void resetSportTypeCacheForTesting();

}  // namespace kestrun
