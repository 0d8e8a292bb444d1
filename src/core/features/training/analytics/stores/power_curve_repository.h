#pragma once
// Best efforts of every session in `power_best_efforts`: the write side (replace a session's rows), the
// curves over periods, rankings, the sports with data and the backfill of sessions stored without them.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/features/training/analytics/power_curve.h"
#include "core/features/training/analytics/store_hooks.h"

namespace kestrun {
class AbstractDuckDbService;
class Clock;
struct TrainingSession;
namespace sql {
class Database;
}
}  // namespace kestrun

namespace kestrun::analytics {

struct PowerCurveBackfillResult {
  int backfilledSessions = 0;
};

class PowerCurveRepository {
 public:
  static constexpr int kMaxRankings = 25;

  explicit PowerCurveRepository(sql::Database& database, std::shared_ptr<const UuidGenerator> uuids = nullptr,
                                const Clock* clock = nullptr);

  // Recomputes the session's best efforts per sport and replaces its rows.
  void upsertSessionBestEfforts(const TrainingSession& session);
  // In one transaction: the session's rows go, the points come in (each replacing a row of the same key).
  void replaceSessionBestEfforts(const std::vector<PowerCurvePoint>& points, const std::string& sessionId);

  PowerCurveSummary getCurve(const std::string& sportType, std::optional<DateTime> fromInclusive = std::nullopt,
                             std::optional<DateTime> toExclusive = std::nullopt);
  PowerCurveSummary getSessionCurve(const std::string& sessionId, const std::string& sportType);
  PowerCurveComparisonResult getComparisonCurves(const std::string& sportType);
  std::vector<PowerRankingEntry> getRankings(int durationSeconds, const std::string& sportType,
                                             std::optional<DateTime> fromInclusive = std::nullopt,
                                             std::optional<DateTime> toExclusive = std::nullopt);
  std::vector<std::string> getSportsWithData();
  std::optional<std::string> getPrimarySportWithData();

  // Best efforts for stored sessions that have none, computed one session at a time on a worker thread.
  PowerCurveBackfillResult backfillBestEffortsFromDuckDb(AbstractDuckDbService& sampleStore);

 private:
  std::vector<PowerCurvePoint> queryRows(const std::string& sportKey, std::optional<DateTime> fromInclusive,
                                         std::optional<DateTime> toExclusive);

  sql::Database& db_;
  std::shared_ptr<const UuidGenerator> uuids_;
  const Clock& clock_;
};

// The save pipeline's entry: a repository with the default UUID generator.
class PowerCurveService {
 public:
  static void upsertSessionBestEfforts(sql::Database& database, const TrainingSession& session);
};

}  // namespace kestrun::analytics
