#include "core/features/training/power_curve/power_curve_pane_data.h"

#include <algorithm>
#include <chrono>

#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/features/training/analytics/stores/power_curve_repository.h"
#include "core/kernel/error_text.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/athlete/athlete_settings_repository.h"

namespace kestrun {

std::string powerRankingRangeLabel(PowerRankingRange range, bool finnish) {
  switch (range) {
    case PowerRankingRange::allTime: return finnish ? "Kaikkien aikojen" : "All time";
    case PowerRankingRange::last90Days: return finnish ? "Viim. 90 päivää" : "Last 90 days";
    case PowerRankingRange::previousSeason: return finnish ? "Edellinen kausi" : "Previous season";
  }
  return {};
}

std::pair<std::optional<DateTime>, std::optional<DateTime>> powerRankingDateRange(PowerRankingRange range,
                                                                                  const DateTime& now) {
  const DateTime utcNow = now.toUtc();
  switch (range) {
    case PowerRankingRange::allTime: return {std::nullopt, std::nullopt};
    case PowerRankingRange::last90Days: return {utcNow.subtract(std::chrono::hours(24 * 90)), utcNow};
    case PowerRankingRange::previousSeason:
      return {DateTime::utc(utcNow.year() - 1, 1, 1), DateTime::utc(utcNow.year(), 1, 1)};
  }
  return {std::nullopt, std::nullopt};
}

RepositoryPowerCurvePaneSource::RepositoryPowerCurvePaneSource(
    std::shared_ptr<sql::Database> database, std::shared_ptr<AbstractAthleteSettingsRepository> athleteSettings,
    std::shared_ptr<AbstractDuckDbService> sampleStore)
    : database_(std::move(database)), athleteSettings_(std::move(athleteSettings)), sampleStore_(std::move(sampleStore)) {}

double RepositoryPowerCurvePaneSource::weightKg() {
  return athleteSettings_ ? athleteSettings_->loadAthleteSettings().weightKg : 70.0;
}

std::vector<std::string> RepositoryPowerCurvePaneSource::getSportsWithData() {
  return analytics::PowerCurveRepository(*database_).getSportsWithData();
}

std::optional<std::string> RepositoryPowerCurvePaneSource::getPrimarySportWithData() {
  return analytics::PowerCurveRepository(*database_).getPrimarySportWithData();
}

analytics::PowerCurveComparisonResult RepositoryPowerCurvePaneSource::getComparisonCurves(const std::string& sport) {
  return analytics::PowerCurveRepository(*database_).getComparisonCurves(sport);
}

std::vector<analytics::PowerRankingEntry> RepositoryPowerCurvePaneSource::getRankings(int durationSeconds,
                                                                                     const std::string& sport,
                                                                                     std::optional<DateTime> from,
                                                                                     std::optional<DateTime> to) {
  return analytics::PowerCurveRepository(*database_).getRankings(durationSeconds, sport, from, to);
}

std::optional<int> RepositoryPowerCurvePaneSource::backfillBestEfforts() {
  if (!sampleStore_ || !sampleStore_->isInitialized()) return std::nullopt;
  return analytics::PowerCurveRepository(*database_).backfillBestEffortsFromDuckDb(*sampleStore_).backfilledSessions;
}

bool PowerCurveDashboardData::hasNoCurveData() const {
  return comparison.allTime.points.empty() && comparison.last90Days.points.empty() &&
         comparison.previousSeason.points.empty();
}

std::string resolvePowerCurveSport(const std::string& configured, const std::vector<std::string>& sports,
                                   PowerCurvePaneSource& source) {
  if (!configured.empty() && std::find(sports.begin(), sports.end(), configured) != sports.end()) return configured;
  if (sports.empty()) return configured.empty() ? "cycling" : configured;
  if (const auto primary = source.getPrimarySportWithData();
      primary && std::find(sports.begin(), sports.end(), *primary) != sports.end())
    return *primary;
  return sports.front();
}

namespace {

// True when the backfill gave best efforts to some session; tried once per pane, failures only logged.
bool tryBackfillBestEfforts(PowerCurvePaneSource& source, std::atomic<bool>& attempted) {
  if (attempted.exchange(true)) return false;
  try {
    const auto backfilled = source.backfillBestEfforts();
    return backfilled && *backfilled > 0;
  } catch (...) {
    LogManager::logger().error("Power curve backfill failed in performance widget",
                               errorTextForm(std::current_exception()));
    return false;
  }
}

}  // namespace

PowerCurveDashboardData loadPowerCurveDashboard(PowerCurvePaneSource& source, const PowerCurvePaneRequest& request,
                                                std::atomic<bool>& backfillAttempted, const DateTime& now) {
  PowerCurveDashboardData data;
  data.weightKg = source.weightKg();
  auto sports = source.getSportsWithData();
  if (sports.empty() && !backfillAttempted.load() && tryBackfillBestEfforts(source, backfillAttempted))
    sports = source.getSportsWithData();
  data.sport = resolvePowerCurveSport(request.sport, sports, source);
  data.comparison = source.getComparisonCurves(data.sport);
  if (request.showRankings) {
    const auto [from, to] = powerRankingDateRange(request.rankingRange, now);
    data.rankings = source.getRankings(request.rankingDurationSeconds, data.sport, from, to);
  }
  return data;
}

}  // namespace kestrun
