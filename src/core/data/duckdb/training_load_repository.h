#pragma once
// Daily effort behind every load chart: how much effort the sessions produced on each local day.
#include <chrono>
#include <map>
#include <memory>

#include "core/data/duckdb/duckdb_connection.h"
#include "core/kernel/date_time.h"

namespace kestrun {

class AbstractDuckDbService;
namespace analytics {
struct TrainingLoadData;
}

// Local midnight of each day -> that day's total effort, ascending; days without effort are absent.
using DailyEfforts = std::map<DateTime, double>;

class TrainingLoadRepository {
 public:
  explicit TrainingLoadRepository(std::shared_ptr<AbstractDuckDbService> service);

  // Effort of the samples with startDate <= time <= endDate. The stored effort score runs cumulatively over
  // a whole session, so a session adds to each local day the increase of its score within that day: its
  // total when it lies within one day, split at midnight when it crosses one. Each sample's local day uses
  // the UTC offset at its own instant. Throws StateError "DuckDB is not initialized" without a store.
  DailyEfforts getDailyEfforts(const DateTime& startDate, const DateTime& endDate) const;

  // The load data of the days up to `end`: the efforts from 60 days before `start` handed to the training-load
  // aggregator. Note: end comes first. Failures of getDailyEfforts pass through.
  analytics::TrainingLoadData getTrainingLoadData(const DateTime& end, const DateTime& start) const;
  // The same with the aggregation passed in as a function of DailyEfforts.
  template <class Aggregate>
  auto getTrainingLoadData(const DateTime& end, const DateTime& start, Aggregate&& aggregate) const {
    return aggregate(getDailyEfforts(start.subtract(std::chrono::seconds(5'184'000)), end));
  }

 private:
  std::shared_ptr<AbstractDuckDbService> service_;
};

// The local midnight of a day value read from the store: a timestamp is taken as a UTC instant, a text as a
// local date-time ("2024-03-05 00:00:00"); anything else throws ArgumentError "Unsupported day value: …".
DateTime localDateFromDuckDbDay(const DuckDbValue& day);

}  // namespace kestrun
