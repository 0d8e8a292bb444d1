#pragma once
// Results of recent metric queries, so that the widgets of a dashboard, the metrics page and the agent can ask
// for the same rows again without touching the stores. Entries live 60 s, at most 50 of them (least recently
// used go first), each at most 20,000 rows. Equal queries running at the same time share one run. Any write
// to the relational store invalidates everything 1 s after the last write of a burst; invalidateMetricQueryCache
// does it at once.
//
// Thread-safe: one short lock guards the maps; rows are copied outside it, and every caller gets its own
// copy, so no caller can change what the cache or another caller holds.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/kernel/json.h"
#include "core/kernel/restartable_timer.h"
#include "core/metric_query/metric_query_options.h"

namespace kestrun {

class Clock;
namespace sql {
class Database;
}

// The canonical identity of a query: variables sorted, filters sorted by their JSON, so equal queries with
// differently ordered variables or filters share an entry. bypassCache takes no part.
struct MetricQueryCacheKey {
  std::vector<std::string> metrics;
  int64_t rangeStartMs = 0;
  int64_t rangeEndMs = 0;
  std::string filters;  // JSON text of the sorted filter maps (ids included)
  bool performDateCombining = true;
  std::optional<RollupType> rollupType;
  std::optional<RollupTimeframe> rollupTimeframe;
  std::optional<int64_t> limit;
  std::optional<std::string> orderBy;
  std::optional<OrderType> orderDirection;
  bool expandSamples = true;
  std::optional<std::string> groupBy;

  static MetricQueryCacheKey from(const std::vector<std::string>& variables, const DateTimeRange& range,
                                  const MetricQueryOptions& options);
  // JSON text of one object with the fields above in that order; enums by value name ("fiveMin").
  std::string cacheKey() const;
};

class MetricQueryCache {
 public:
  using Rows = std::vector<Json>;
  static constexpr std::chrono::seconds kEntryLifetime{60};
  static constexpr size_t kMaxEntries = 50;
  static constexpr size_t kMaxStoredRows = 20000;
  static constexpr std::chrono::milliseconds kInvalidationDelay{1000};

  // Null clock: the process clock. Null timer: one that fires on the UI thread.
  explicit MetricQueryCache(std::shared_ptr<const Clock> clock = nullptr,
                            std::unique_ptr<RestartableTimer> timer = nullptr);
  ~MetricQueryCache();
  MetricQueryCache(const MetricQueryCache&) = delete;
  MetricQueryCache& operator=(const MetricQueryCache&) = delete;

  // Follows the store's table updates (replacing an earlier subscription) and keeps the store alive until
  // dispose.
  void attachToDatabase(std::shared_ptr<sql::Database> database);

  // The rows of the key: from the cache, from a running equal query, or by running `compute` on the calling
  // thread. A failed run stores nothing; its error reaches every caller that waited for it.
  Rows getOrCompute(const std::function<Rows()>& compute, const MetricQueryCacheKey& key);
  // Stores a result computed outside getOrCompute, under the revision current when its computation started.
  void putResult(const MetricQueryCacheKey& key, const Rows& rows, int64_t revision);

  int64_t revision() const;
  // Drops every entry; results of queries started before are never served.
  void bumpRevision();
  void clear() { bumpRevision(); }
  // Restarts the invalidation delay, as a table update does.
  void noteTableUpdate();
  // Ends the subscription and the pending timer and empties the cache; it is not used afterwards.
  void dispose();

  size_t entryCount() const;
  // Callers currently waiting for an equal query that another caller runs.
  size_t joinedCallers() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Invalidates the registered cache at once; nothing happens when none is registered.
void invalidateMetricQueryCache();

}  // namespace kestrun
