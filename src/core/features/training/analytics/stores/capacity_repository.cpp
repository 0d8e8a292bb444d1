#include "core/features/training/analytics/stores/capacity_repository.h"

#include "core/data/database/sqlite/pooled_database.h"
#include "core/features/training/analytics/session_analytics.h"
#include "core/common/numeric_helpers.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/clock.h"
#include "core/kernel/service_container.h"

namespace kestrun::analytics {

CapacityRepository::CapacityRepository(sql::Database& database, std::shared_ptr<const UuidGenerator> uuids)
    : db_(database), uuids_(std::move(uuids)) {}

void CapacityRepository::insertEstimate(const std::string& metricType, const DateTime& recordedAt,
                                        const std::string& sessionId, const std::string& source, double value) {
  db_.execute(
      "INSERT INTO capacity_estimates (id, metric_type, value, source, session_id, recorded_at) "
      "VALUES (?, ?, ?, ?, ?, ?)",
      {uuids_->v4(), metricType, value, source, sessionId, sql::toSql(recordedAt)});
}

std::vector<double> CapacityRepository::getRecentSessionVo2MaxValues() {
  std::vector<double> values;
  for (const sql::Row& row : db_.select("SELECT vo2_max FROM training_sessions WHERE vo2_max IS NOT NULL "
                                        "ORDER BY start_time DESC LIMIT 10")) {
    values.push_back(row.requireReal("vo2_max"));
  }
  std::reverse(values.begin(), values.end());
  return values;
}

CapacityEstimationResult CapacityEstimationService::estimateForSession(const CapacityThresholds& settings,
                                                                       sql::Database& database,
                                                                       const TrainingSession& session,
                                                                       const Clock* clock) {
  const std::shared_ptr<UuidGenerator> uuids = ServiceContainer::instance().tryFind<UuidGenerator>();
  if (!uuids) return {};
  const DateTime recordedAt = (clock ? *clock : kestrun::clock()).now();
  CapacityRepository repository(database, uuids);
  const CapacitySessionSeries series = mergeCapacitySeries(session);
  CapacityEstimationResult result;

  if (SportClassifier::isRunningType(session.type) && !series.pace.empty()) {
    result.ftpa = FtpaEstimator::estimate(series.pace);
    if (result.ftpa) repository.insertEstimate("ftpa", recordedAt, session.id, "estimated_20min", *result.ftpa);
  }
  if (series.heartRate.size() >= LthrEstimator::kMinimumSamples && session.duration >= LthrEstimator::kMinimumDuration) {
    result.lthr = LthrEstimator::estimateFromSession(series.heartRate, session.duration);
    if (result.lthr) repository.insertEstimate("lthr", recordedAt, session.id, "session_hr", *result.lthr);
  }
  result.vo2max = Vo2MaxEstimator::estimateFromRecentSessions(repository.getRecentSessionVo2MaxValues());
  if (result.vo2max) {
    repository.insertEstimate("vo2max", recordedAt, session.id, "session_vo2max", *result.vo2max);
  } else if (const std::optional<int> ftpa = result.ftpa ? result.ftpa : settings.ftpa) {
    result.vo2max = Vo2MaxEstimator::estimateFromFtpa(*ftpa);
    if (result.vo2max) repository.insertEstimate("vo2max", recordedAt, session.id, "ftpa_formula", *result.vo2max);
  }
  return result;
}

}  // namespace kestrun::analytics
