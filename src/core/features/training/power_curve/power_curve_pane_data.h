#pragma once
// What the performance widget's power mode reads: the athlete's weight, the sports with best efforts, the
// three comparison curves of one sport and the ranking of one duration, through a source the tests fake.
// The load itself is synchronous (it runs on a worker) and tries the best-effort backfill at most once per
// pane, only when no sport has data.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/features/training/analytics/power_curve.h"

namespace kestrun {

class AbstractAthleteSettingsRepository;
class AbstractDuckDbService;
namespace sql {
class Database;
}

enum class PowerRankingRange { allTime, last90Days, previousSeason };
inline constexpr PowerRankingRange kPowerRankingRanges[] = {PowerRankingRange::allTime, PowerRankingRange::last90Days,
                                                            PowerRankingRange::previousSeason};
std::string powerRankingRangeLabel(PowerRankingRange range, bool finnish);
// Bounds from the current UTC time: none for all time; now − 90 days to now; 1 January of the previous
// year to 1 January of this year, both at midnight UTC.
std::pair<std::optional<DateTime>, std::optional<DateTime>> powerRankingDateRange(PowerRankingRange range,
                                                                                  const DateTime& now);

// The stores behind the pane. Called on a worker thread, one load at a time per pane.
class PowerCurvePaneSource {
 public:
  virtual ~PowerCurvePaneSource() = default;
  virtual double weightKg() = 0;  // 70 without athlete settings
  virtual std::vector<std::string> getSportsWithData() = 0;
  virtual std::optional<std::string> getPrimarySportWithData() = 0;
  virtual analytics::PowerCurveComparisonResult getComparisonCurves(const std::string& sport) = 0;
  virtual std::vector<analytics::PowerRankingEntry> getRankings(int durationSeconds, const std::string& sport,
                                                                std::optional<DateTime> from,
                                                                std::optional<DateTime> to) = 0;
  // The number of sessions that received best efforts; none without an initialised sample store.
  virtual std::optional<int> backfillBestEfforts() = 0;
};

// Over the relational store's best efforts, the optional athlete settings and the optional sample store.
class RepositoryPowerCurvePaneSource final : public PowerCurvePaneSource {
 public:
  RepositoryPowerCurvePaneSource(std::shared_ptr<sql::Database> database,
                                 std::shared_ptr<AbstractAthleteSettingsRepository> athleteSettings,
                                 std::shared_ptr<AbstractDuckDbService> sampleStore);
  double weightKg() override;
  std::vector<std::string> getSportsWithData() override;
  std::optional<std::string> getPrimarySportWithData() override;
  analytics::PowerCurveComparisonResult getComparisonCurves(const std::string& sport) override;
  std::vector<analytics::PowerRankingEntry> getRankings(int durationSeconds, const std::string& sport,
                                                        std::optional<DateTime> from, std::optional<DateTime> to) override;
  std::optional<int> backfillBestEfforts() override;

 private:
  std::shared_ptr<sql::Database> database_;
  std::shared_ptr<AbstractAthleteSettingsRepository> athleteSettings_;
  std::shared_ptr<AbstractDuckDbService> sampleStore_;
};

struct PowerCurvePaneRequest {
  std::string sport;  // empty: automatic
  bool showRankings = false;
  int rankingDurationSeconds = 300;
  PowerRankingRange rankingRange = PowerRankingRange::allTime;
};

struct PowerCurveDashboardData {
  double weightKg = 70;
  std::string sport;  // the sport shown
  analytics::PowerCurveComparisonResult comparison;
  std::vector<analytics::PowerRankingEntry> rankings;
  bool hasNoCurveData() const;
  bool hasNothingToShow() const { return hasNoCurveData() && rankings.empty(); }
};

// The configured sport when it has data; with no data at all the configured one or "cycling"; else the
// primary sport when listed, else the first.
std::string resolvePowerCurveSport(const std::string& configured, const std::vector<std::string>& sports,
                                   PowerCurvePaneSource& source);

// Weight, sports (after at most one backfill per `backfillAttempted`), curves and, when asked, rankings.
// What the source throws passes through; a failed backfill is logged and the load goes on.
PowerCurveDashboardData loadPowerCurveDashboard(PowerCurvePaneSource& source, const PowerCurvePaneRequest& request,
                                                std::atomic<bool>& backfillAttempted, const DateTime& now);

}  // namespace kestrun
