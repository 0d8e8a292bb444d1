#pragma once
// The one gate to the sample store file. Operations are synchronous and thread-safe; callers on the UI
// thread run them on the worker pool.
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/data/duckdb/duckdb_connection.h"
#include "core/data/duckdb/sample_store_keys.h"
#include "core/features/training/model/sample_series.h"

namespace kestrun {

// All 21 columns, the default request.
std::set<SampleColumn> allSampleColumns();

// One session's series as the sample store returns them, each in ascending time order.
struct LapSamplesData {
  IntSeries hrSamples;
  RealSeries altitudeSamples;
  PositionSeries positionSamples;
  RealSeries distanceSamples;
  RealSeries speedSamples;
  IntSeries stepSamples;
  RealSeries activeEnergySamples;
  RealSeries cadenceSamples;
  RealSeries powerSamples;
};

class AbstractDuckDbService {
 public:
  virtual ~AbstractDuckDbService() = default;

  // Opens the file, connects, configures and migrates; throws the error that stopped it.
  virtual void initialize() = 0;
  // True exactly when a connection is held and valid.
  virtual bool isInitialized() const = 0;
  // A usable connection (connecting again when needed). It stays the service's: never close it.
  virtual DuckDbConnection getConnection() = 0;
  // The full path of the store file (the data folder is created when missing).
  virtual std::string getDatabasePath() = 0;
  // Moves the write-ahead log into the main file (the backup copies the file only after it).
  virtual void checkpoint() = 0;
  // Releases the connection and the database; never throws.
  virtual void close() = 0;

  // Loads the requested columns of the given sessions in one query: one entry per requested id (empty
  // series for a session without samples), an empty map for no ids. When the store is not ready it
  // tries to initialise once and otherwise throws StateError("DuckDB is not initialized and failed to
  // reinitialize"); a failed query is logged and rethrown.
  virtual std::map<std::string, LapSamplesData> getSessionSamples(const std::vector<std::string>& sessionIds,
                                                                  const std::set<SampleColumn>& columns) = 0;

  // Runs `action` inside one transaction, after every transaction issued earlier has finished; statements
  // of other threads wait until it ends, so they never join it. Commits and answers the action's result, or
  // rolls back and rethrows the action's error. Never nest.
  template <class F>
  auto executeInTransaction(F&& action) {
    return call(std::forward<F>(action), [this](const auto& f) { runInTransaction(f); });
  }
  // Runs `action` with the connection, without a transaction and without waiting for the queue.
  template <class F>
  auto executeWithConnection(F&& action) {
    return call(std::forward<F>(action), [this](const auto& f) { runWithConnection(f); });
  }

 protected:
  virtual void runInTransaction(const std::function<void(DuckDbConnection&)>& action) = 0;
  virtual void runWithConnection(const std::function<void(DuckDbConnection&)>& action) = 0;

 private:
  template <class F, class Runner>
  auto call(F&& action, Runner&& runner) {
    using R = std::invoke_result_t<F&, DuckDbConnection&>;
    if constexpr (std::is_void_v<R>) {
      runner(std::function<void(DuckDbConnection&)>([&](DuckDbConnection& c) { action(c); }));
    } else {
      std::optional<R> result;
      runner(std::function<void(DuckDbConnection&)>([&](DuckDbConnection& c) { result.emplace(action(c)); }));
      return std::move(*result);
    }
  }
};

inline std::map<std::string, LapSamplesData> getSessionSamplesFromDuckDB(AbstractDuckDbService& service,
                                                                         const std::vector<std::string>& sessionIds,
                                                                         const std::set<SampleColumn>& columns) {
  return service.getSessionSamples(sessionIds, columns);
}

inline std::set<SampleColumn> allSampleColumns() {
  std::set<SampleColumn> all;
  for (int c = 0; c <= static_cast<int>(SampleColumn::rightPedalSmoothness); ++c) all.insert(static_cast<SampleColumn>(c));
  return all;
}

}  // namespace kestrun
