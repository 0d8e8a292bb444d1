#pragma once
// The history of capacity estimates (`capacity_estimates`, written only) and the recent VO2max values of
// stored sessions; and the estimation run after a session is saved.
#include <memory>
#include <string>
#include <vector>

#include "core/features/training/analytics/capacity_estimation.h"
#include "core/features/training/analytics/store_hooks.h"

namespace kestrun {
class Clock;
struct TrainingSession;
namespace sql {
class Database;
}
}  // namespace kestrun

namespace kestrun::analytics {

class CapacityRepository {
 public:
  CapacityRepository(sql::Database& database, std::shared_ptr<const UuidGenerator> uuids);

  void insertEstimate(const std::string& metricType, const DateTime& recordedAt, const std::string& sessionId,
                      const std::string& source, double value);
  // The `vo2_max` of the ten newest sessions that carry one, oldest first.
  std::vector<double> getRecentSessionVo2MaxValues();

 private:
  sql::Database& db_;
  std::shared_ptr<const UuidGenerator> uuids_;
};

class CapacityEstimationService {
 public:
  // Estimates from the session and logs each estimate; without a UUID generator in the service container
  // nothing is written and the result is empty. Store errors propagate; rows written before stay.
  static CapacityEstimationResult estimateForSession(const CapacityThresholds& settings, sql::Database& database,
                                                     const TrainingSession& session, const Clock* clock = nullptr);
};

}  // namespace kestrun::analytics
