#include "core/data/duckdb/training_load_repository.h"

#include <algorithm>
#include <optional>

#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/features/training/analytics/daily_effort_aggregator.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

// Every UTC offset in use is a multiple of 15 minutes and changes at a local wall time on such a boundary,
// so a 15-minute bucket of UTC time lies within one local day, and the bucket's own instant gives its day.
constexpr const char* kBucketQuery = R"sql(
WITH in_range AS (
  SELECT duckdb_session_id AS sid, time_bucket(INTERVAL '15 minutes', timestamp) AS bucket,
         MAX(effort_score) AS peak
  FROM training_samples
  WHERE effort_score IS NOT NULL AND timestamp >= $1 AND timestamp <= $2
  GROUP BY sid, bucket),
before_range AS (
  SELECT duckdb_session_id AS sid, MAX(effort_score) AS peak
  FROM training_samples
  WHERE effort_score IS NOT NULL AND timestamp < $1 AND duckdb_session_id IN (SELECT sid FROM in_range)
  GROUP BY sid)
SELECT sid, NULL::TIMESTAMP AS bucket, peak FROM before_range
UNION ALL
SELECT sid, bucket, peak FROM in_range
ORDER BY sid, bucket NULLS FIRST
)sql";

// Walks one session's buckets in time order and adds each day's rise of its cumulative score.
class SessionWalker {
 public:
  explicit SessionWalker(DailyEfforts& out) : out_(out) {}

  void start(int64_t session, double baseline) {
    finishDay();
    session_ = session;
    reached_ = baseline;
  }
  void bucket(int64_t session, const DateTime& day, double peak) {
    if (session != session_) start(session, 0);
    if (!day_ || !(*day_ == day)) {
      finishDay();
      day_ = day;
      dayPeak_ = peak;
    } else {
      dayPeak_ = std::max(dayPeak_, peak);
    }
  }
  void finishDay() {
    if (day_) {
      out_[*day_] += std::max(0.0, dayPeak_ - reached_);
      reached_ = std::max(reached_, dayPeak_);
    }
    day_.reset();
  }

 private:
  DailyEfforts& out_;
  int64_t session_ = -1;
  double reached_ = 0;
  std::optional<DateTime> day_;
  double dayPeak_ = 0;
};

}  // namespace

TrainingLoadRepository::TrainingLoadRepository(std::shared_ptr<AbstractDuckDbService> service)
    : service_(std::move(service)) {}

DailyEfforts TrainingLoadRepository::getDailyEfforts(const DateTime& startDate, const DateTime& endDate) const {
  if (!service_ || !service_->isInitialized()) throw StateError("DuckDB is not initialized");
  try {
    const DuckDbConnection connection = service_->getConnection();
    DailyEfforts efforts;
    SessionWalker walker(efforts);
    connection.forEachRow(kBucketQuery,
                          {DuckDbTimestamp::utcForm(startDate), DuckDbTimestamp::utcForm(endDate)},
                          [&](const DuckDbRow& row) {
                            const auto session = row.integer(0);
                            const auto peak = row.real(2);
                            if (!session || !peak) return;
                            if (row.isNull(1)) {
                              walker.start(*session, *peak);
                            } else {
                              walker.bucket(*session, localDateFromDuckDbDay(row.value(1)), *peak);
                            }
                          });
    walker.finishDay();
    return efforts;
  } catch (const std::exception& e) {
    getLogger().error("Failed to get daily efforts from DuckDB", e.what());
    throw;
  }
}

analytics::TrainingLoadData TrainingLoadRepository::getTrainingLoadData(const DateTime& end,
                                                                        const DateTime& start) const {
  return getTrainingLoadData(end, start, [](const DailyEfforts& efforts) {
    analytics::TimedSeries series;
    series.reserve(efforts.size());
    for (const auto& [day, effort] : efforts) series.push_back({day, effort});
    return analytics::DailyEffortAggregator::calculateTrainingLoad(series);
  });
}

DateTime localDateFromDuckDbDay(const DuckDbValue& day) {
  if (const auto* t = std::get_if<DuckDbTimestamp>(&day)) return t->asUtcInstant().toLocal().startOfDay();
  if (const auto* s = std::get_if<std::string>(&day)) {
    if (auto parsed = DateTime::tryParse(*s)) {
      const DateTime local = parsed->isUtc() ? parsed->toLocal() : *parsed;
      return DateTime::local(local.year(), local.month(), local.day());
    }
  }
  throw ArgumentError("Unsupported day value: " + describeDuckDbValue(day));
}

}  // namespace kestrun
