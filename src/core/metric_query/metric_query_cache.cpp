#include "core/metric_query/metric_query_cache.h"

#include <algorithm>
#include <exception>
#include <functional>
#include <future>
#include <list>
#include <mutex>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "core/common/optional_json.h"
#include "core/data/database/sqlite/pooled_database.h"
#include "core/kernel/clock.h"
#include "core/kernel/restartable_timer.h"
#include "core/kernel/service_container.h"
#include "core/kernel/task_pool.h"

namespace kestrun {
namespace {

template <NamedEnum E>
Json nameOrNull(const std::optional<E>& v) {
  return v ? Json(std::string(toName(*v))) : Json();
}

// A deep copy of `rows`. Every caller owns its rows, so each hit, join and store copies them; a long result
// is copied in slices on the shared pool (the caller takes its share), which keeps a hit on years of daily
// rows short.
std::vector<Json> copyRows(const std::vector<Json>& rows) {
  constexpr size_t kSlice = 512;
  if (rows.size() < 2 * kSlice) return rows;
  std::vector<Json> out(rows.size());
  const size_t slices = (rows.size() + kSlice - 1) / kSlice;
  std::vector<std::exception_ptr> errors(slices);
  std::vector<std::function<void()>> tasks;
  tasks.reserve(slices);
  for (size_t i = 0; i < slices; ++i)
    tasks.push_back([&, i] {
      try {
        const size_t end = std::min(rows.size(), (i + 1) * kSlice);
        for (size_t r = i * kSlice; r < end; ++r) out[r] = rows[r];
      } catch (...) {
        errors[i] = std::current_exception();
      }
    });
  runConcurrently(&globalTaskPool(), std::move(tasks));
  for (const auto& error : errors)
    if (error) std::rethrow_exception(error);
  return out;
}

}  // namespace

MetricQueryCacheKey MetricQueryCacheKey::from(const std::vector<std::string>& variables, const DateTimeRange& range,
                                              const MetricQueryOptions& options) {
  MetricQueryCacheKey key;
  key.metrics = variables;
  std::sort(key.metrics.begin(), key.metrics.end());
  key.rangeStartMs = range.start.millisecondsSinceEpoch();
  key.rangeEndMs = range.end.millisecondsSinceEpoch();
  std::vector<std::string> filterTexts;
  for (const auto& filter : options.filters.value_or(std::vector<KestrunFilter>{}))
    filterTexts.push_back(filter.toMap().dump());
  std::sort(filterTexts.begin(), filterTexts.end());
  // The compact text of the list of those maps.
  key.filters = "[";
  for (size_t i = 0; i < filterTexts.size(); ++i) key.filters += (i ? "," : "") + filterTexts[i];
  key.filters += "]";
  key.performDateCombining = options.performDateCombining;
  key.rollupType = options.rollupType;
  key.rollupTimeframe = options.rollupTimeframe;
  key.limit = options.limit;
  key.orderBy = options.orderBy;
  key.orderDirection = options.orderDirection;
  key.expandSamples = options.expandSamples;
  key.groupBy = options.groupBy;
  return key;
}

std::string MetricQueryCacheKey::cacheKey() const {
  Json m = Json::object();
  m["metrics"] = metrics;
  m["rangeStartMs"] = rangeStartMs;
  m["rangeEndMs"] = rangeEndMs;
  m["filters"] = filters;
  m["performDateCombining"] = performDateCombining;
  m["rollupType"] = nameOrNull(rollupType);
  m["rollupTimeframe"] = nameOrNull(rollupTimeframe);
  m["limit"] = orNull(limit);
  m["orderBy"] = orNull(orderBy);
  m["orderDirection"] = nameOrNull(orderDirection);
  m["expandSamples"] = expandSamples;
  m["groupBy"] = orNull(groupBy);
  return m.dump();
}

struct MetricQueryCache::State : std::enable_shared_from_this<MetricQueryCache::State> {
  using SharedRows = std::shared_ptr<const Rows>;
  struct Entry {
    std::string key;
    int64_t revision = 0;
    int64_t storedAtMicros = 0;
    SharedRows rows;
  };
  struct Running {
    uint64_t id = 0;
    std::shared_future<SharedRows> result;
  };

  std::shared_ptr<const Clock> clock;
  std::unique_ptr<RestartableTimer> timer;

  mutable std::mutex mutex;
  int64_t revision = 0;
  std::list<Entry> entries;  // least recently used first
  std::unordered_map<std::string, std::list<Entry>::iterator> index;
  std::unordered_map<std::string, Running> inFlight;
  uint64_t nextRunId = 1;
  size_t joined = 0;
  std::shared_ptr<sql::Database> database;
  int subscription = 0;
  bool disposed = false;

  int64_t nowMicros() const { return (clock ? *clock : kestrun::clock()).now().microsecondsSinceEpoch(); }

  // Entries leave the cache into a list that their owner destroys after unlocking, so that freeing their
  // rows never happens under the lock.
  using Dropped = std::list<Entry>;

  // With the lock held. A stale or old entry is removed.
  SharedRows tryRead(const std::string& key, Dropped& dropped) {
    auto it = index.find(key);
    if (it == index.end()) return nullptr;
    auto entry = it->second;
    const int64_t age = nowMicros() - entry->storedAtMicros;
    if (entry->revision == revision &&
        age <= std::chrono::duration_cast<std::chrono::microseconds>(kEntryLifetime).count()) {
      entries.splice(entries.end(), entries, entry);
      return entry->rows;
    }
    dropped.splice(dropped.end(), entries, entry);
    index.erase(it);
    return nullptr;
  }

  // With the lock held.
  void store(const std::string& key, SharedRows rows, int64_t atRevision, Dropped& dropped) {
    if (disposed) return;
    auto it = index.find(key);
    if (it == index.end() && entries.size() >= kMaxEntries) {
      index.erase(entries.front().key);
      dropped.splice(dropped.end(), entries, entries.begin());
    }
    if (it != index.end()) {
      dropped.splice(dropped.end(), entries, it->second);
      index.erase(it);
    }
    entries.push_back({key, atRevision, nowMicros(), std::move(rows)});
    index.emplace(key, std::prev(entries.end()));
  }

  void bump() {
    Dropped dropped;
    std::lock_guard lock(mutex);
    ++revision;
    dropped.splice(dropped.end(), entries);
    index.clear();
  }

  void scheduleInvalidation() {
    {
      std::lock_guard lock(mutex);
      if (disposed) return;
    }
    timer->start(kInvalidationDelay, [weak = weak_from_this()] {
      if (auto s = weak.lock()) s->bump();
    });
  }
};

MetricQueryCache::MetricQueryCache(std::shared_ptr<const Clock> clock, std::unique_ptr<RestartableTimer> timer)
    : state_(std::make_shared<State>()) {
  state_->clock = std::move(clock);
  state_->timer = timer ? std::move(timer) : makeUiThreadTimer();
}

MetricQueryCache::~MetricQueryCache() { dispose(); }

void MetricQueryCache::attachToDatabase(std::shared_ptr<sql::Database> database) {
  std::shared_ptr<sql::Database> previous;
  int previousSubscription = 0;
  {
    std::lock_guard lock(state_->mutex);
    previous = std::exchange(state_->database, database);
    previousSubscription = std::exchange(state_->subscription, 0);
  }
  if (previous && previousSubscription) previous->tableUpdates().unsubscribe(previousSubscription);
  if (!database) return;
  std::weak_ptr<State> weak = state_;
  const int id = database->tableUpdates().subscribe([weak](const sql::TableSet&) {
    if (auto state = weak.lock()) state->scheduleInvalidation();
  });
  std::lock_guard lock(state_->mutex);
  state_->subscription = id;
}

void MetricQueryCache::noteTableUpdate() { state_->scheduleInvalidation(); }

MetricQueryCache::Rows MetricQueryCache::getOrCompute(const std::function<Rows()>& compute,
                                                      const MetricQueryCacheKey& key) {
  const std::string text = key.cacheKey();
  State& s = *state_;
  State::SharedRows hit;
  State::Dropped dropped;
  std::shared_future<State::SharedRows> running;
  std::promise<State::SharedRows> promise;
  int64_t startRevision = 0;
  uint64_t runId = 0;
  {
    std::lock_guard lock(s.mutex);
    startRevision = s.revision;
    if (!(hit = s.tryRead(text, dropped))) {
      if (auto it = s.inFlight.find(text); it != s.inFlight.end()) {
        running = it->second.result;
        ++s.joined;
      } else {
        runId = s.nextRunId++;
        s.inFlight.emplace(text, State::Running{runId, promise.get_future().share()});
      }
    }
  }
  if (hit) return copyRows(*hit);
  if (running.valid()) {
    struct Leave {
      State& s;
      ~Leave() {
        std::lock_guard lock(s.mutex);
        --s.joined;
      }
    } leave{s};
    return copyRows(*running.get());
  }

  auto finishRun = [&] {
    if (auto it = s.inFlight.find(text); it != s.inFlight.end() && it->second.id == runId) s.inFlight.erase(it);
  };
  try {
    auto rows = std::make_shared<const Rows>(compute());
    {
      std::lock_guard lock(s.mutex);
      if (rows->size() <= kMaxStoredRows) s.store(text, rows, startRevision, dropped);
      finishRun();
    }
    promise.set_value(rows);
    return copyRows(*rows);
  } catch (...) {
    {
      std::lock_guard lock(s.mutex);
      finishRun();
    }
    promise.set_exception(std::current_exception());
    throw;
  }
}

void MetricQueryCache::putResult(const MetricQueryCacheKey& key, const Rows& rows, int64_t revision) {
  if (rows.size() > kMaxStoredRows) return;
  const std::string text = key.cacheKey();
  auto copy = std::make_shared<const Rows>(copyRows(rows));
  State::Dropped dropped;
  std::lock_guard lock(state_->mutex);
  state_->store(text, std::move(copy), revision, dropped);
}

int64_t MetricQueryCache::revision() const {
  std::lock_guard lock(state_->mutex);
  return state_->revision;
}

void MetricQueryCache::bumpRevision() { state_->bump(); }

void MetricQueryCache::dispose() {
  std::shared_ptr<sql::Database> database;
  int subscription = 0;
  State::Dropped dropped;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->disposed) return;
    state_->disposed = true;
    dropped.splice(dropped.end(), state_->entries);
    state_->index.clear();
    state_->inFlight.clear();
    database = std::move(state_->database);
    subscription = std::exchange(state_->subscription, 0);
  }
  if (database && subscription) database->tableUpdates().unsubscribe(subscription);
  state_->timer->cancel();
}

size_t MetricQueryCache::joinedCallers() const {
  std::lock_guard lock(state_->mutex);
  return state_->joined;
}

size_t MetricQueryCache::entryCount() const {
  std::lock_guard lock(state_->mutex);
  return state_->entries.size();
}

void invalidateMetricQueryCache() {
  if (auto cache = ServiceContainer::instance().tryFind<MetricQueryCache>()) cache->bumpRevision();
}

}  // namespace kestrun
