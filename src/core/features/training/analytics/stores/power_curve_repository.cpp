#include "core/features/training/analytics/stores/power_curve_repository.h"

#include <QtConcurrent/QtConcurrentRun>
#include <set>

#include "core/data/database/sqlite/pooled_database.h"
#include "core/data/duckdb/abstract_duckdb_service.h"
#include "core/features/training/analytics/session_analytics.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/clock.h"

namespace kestrun::analytics {

namespace {

PowerCurvePoint pointFrom(const sql::Row& row) {
  PowerCurvePoint p;
  p.durationSeconds = static_cast<int>(row.requireInt("duration_seconds"));
  p.avgPowerW = row.requireReal("avg_power_w");
  p.sportType = row.requireText("sport_type");
  p.effortStartAt = row.requireDateTime("effort_start_at").toUtc();
  p.sessionId = row.requireText("session_id");
  p.sessionStartAt = row.requireDateTime("session_start_at").toUtc();
  return p;
}

// " AND session_start_at >= ? AND session_start_at < ?" for the bounds given, with their values.
std::string rangeFilter(std::optional<DateTime> from, std::optional<DateTime> to, sql::Args& args) {
  std::string filter;
  if (from) {
    filter += " AND session_start_at >= ?";
    args.push_back(sql::toSql(*from));
  }
  if (to) {
    filter += " AND session_start_at < ?";
    args.push_back(sql::toSql(*to));
  }
  return filter;
}

}  // namespace

PowerCurveRepository::PowerCurveRepository(sql::Database& database, std::shared_ptr<const UuidGenerator> uuids,
                                           const Clock* clock)
    : db_(database),
      uuids_(uuids ? std::move(uuids) : std::make_shared<UuidGenerator>()),
      clock_(clock ? *clock : kestrun::clock()) {}

void PowerCurveRepository::upsertSessionBestEfforts(const TrainingSession& session) {
  std::vector<PowerCurvePoint> points;
  const DateTime sessionStart = session.startTime.toUtc();
  for (const auto& [sport, series] : extractPowerSamplesBySport(session)) {
    for (PowerCurvePoint& p : PowerCurveMmpCalculator::calculate(series, session.id, sessionStart, sport)) {
      points.push_back(std::move(p));
    }
  }
  replaceSessionBestEfforts(points, session.id);
}

void PowerCurveRepository::replaceSessionBestEfforts(const std::vector<PowerCurvePoint>& points,
                                                     const std::string& sessionId) {
  const DateTime now = clock_.nowUtc();
  db_.transaction([&] {
    db_.execute("DELETE FROM power_best_efforts WHERE session_id = ?", {sessionId});
    for (const PowerCurvePoint& p : points) {
      db_.execute(
          "INSERT OR REPLACE INTO power_best_efforts (id, session_id, sport_type, duration_seconds, avg_power_w, "
          "effort_start_at, session_start_at, created_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
          {uuids_->v4(), p.sessionId, p.sportType, static_cast<int64_t>(p.durationSeconds), p.avgPowerW,
           sql::toSql(p.effortStartAt.toUtc()), sql::toSql(p.sessionStartAt.toUtc()), sql::toSql(now)});
    }
  });
}

std::vector<PowerCurvePoint> PowerCurveRepository::queryRows(const std::string& sportKey,
                                                             std::optional<DateTime> fromInclusive,
                                                             std::optional<DateTime> toExclusive) {
  sql::Args args{sportKey};
  const std::string filter = rangeFilter(fromInclusive, toExclusive, args);
  std::vector<PowerCurvePoint> rows;
  for (const sql::Row& row : db_.select("SELECT * FROM power_best_efforts WHERE sport_type = ?" + filter, args)) {
    rows.push_back(pointFrom(row));
  }
  return rows;
}

PowerCurveSummary PowerCurveRepository::getCurve(const std::string& sportType, std::optional<DateTime> fromInclusive,
                                                 std::optional<DateTime> toExclusive) {
  std::vector<PowerCurvePoint> points;
  for (auto& [duration, point] :
       pickBestByDuration(queryRows(normalizePowerCurveSportType(sportType), fromInclusive, toExclusive))) {
    points.push_back(point);
  }
  return summarizePowerCurve(std::move(points));
}

PowerCurveSummary PowerCurveRepository::getSessionCurve(const std::string& sessionId, const std::string& sportType) {
  std::vector<PowerCurvePoint> points;
  for (const sql::Row& row : db_.select("SELECT * FROM power_best_efforts WHERE session_id = ? AND sport_type = ?",
                                        {sessionId, normalizePowerCurveSportType(sportType)})) {
    points.push_back(pointFrom(row));
  }
  return summarizePowerCurve(std::move(points));
}

PowerCurveComparisonResult PowerCurveRepository::getComparisonCurves(const std::string& sportType) {
  const DateTime now = clock_.nowUtc();
  const int year = now.year();
  PowerCurveComparisonResult result;
  result.allTime = getCurve(sportType);
  result.last90Days = getCurve(sportType, now.subtract(std::chrono::hours(24 * 90)), now.add(std::chrono::seconds(1)));
  result.previousSeason = getCurve(sportType, DateTime::utc(year - 1, 1, 1), DateTime::utc(year, 1, 1));
  return result;
}

std::vector<PowerRankingEntry> PowerCurveRepository::getRankings(int durationSeconds, const std::string& sportType,
                                                                 std::optional<DateTime> fromInclusive,
                                                                 std::optional<DateTime> toExclusive) {
  sql::Args args{normalizePowerCurveSportType(sportType), static_cast<int64_t>(durationSeconds)};
  const std::string filter = rangeFilter(fromInclusive, toExclusive, args);
  args.emplace_back(std::in_place_type<int64_t>, kMaxRankings);
  std::vector<PowerRankingEntry> out;
  for (const sql::Row& row :
       db_.select("SELECT * FROM power_best_efforts WHERE sport_type = ? AND duration_seconds = ?" + filter +
                      " ORDER BY avg_power_w DESC, session_start_at DESC, session_id ASC LIMIT ?",
                  args)) {
    out.push_back({static_cast<int>(out.size()) + 1, row.requireReal("avg_power_w"), row.requireText("session_id"),
                   row.requireDateTime("session_start_at").toUtc()});
  }
  return out;
}

std::vector<std::string> PowerCurveRepository::getSportsWithData() {
  std::vector<std::string> out;
  for (const sql::Row& row : db_.select("SELECT DISTINCT sport_type FROM power_best_efforts WHERE sport_type <> '' "
                                        "ORDER BY sport_type ASC")) {
    out.push_back(row.requireText("sport_type"));
  }
  return out;
}

std::optional<std::string> PowerCurveRepository::getPrimarySportWithData() {
  // Of equal counts, the sport met first (lowest row) wins.
  const auto rows = db_.select(
      "SELECT sport_type FROM power_best_efforts GROUP BY sport_type ORDER BY COUNT(*) DESC, MIN(rowid) ASC LIMIT 1");
  if (rows.empty()) return std::nullopt;
  return rows.front().requireText("sport_type");
}

PowerCurveBackfillResult PowerCurveRepository::backfillBestEffortsFromDuckDb(AbstractDuckDbService& sampleStore) {
  struct Candidate {
    std::string id;
    std::string type;
    DateTime start;
  };
  const auto sessions = db_.select("SELECT id, type, start_time FROM training_sessions");
  if (sessions.empty()) return {};
  std::set<std::string> done;
  for (const sql::Row& row : db_.select("SELECT session_id FROM power_best_efforts GROUP BY session_id")) {
    done.insert(row.requireText("session_id"));
  }
  std::vector<Candidate> candidates;
  for (const sql::Row& row : sessions) {
    const auto start = row.readDateTime("start_time");
    std::string id = row.requireText("id");
    if (!start || done.count(id)) continue;
    candidates.push_back({std::move(id), row.readText("type").value_or(""), *start});
  }
  if (candidates.empty()) return {};

  std::vector<std::string> ids;
  for (const Candidate& c : candidates) ids.push_back(c.id);
  const auto samples = getSessionSamplesFromDuckDB(sampleStore, ids, {SampleColumn::power});

  PowerCurveBackfillResult result;
  for (const Candidate& c : candidates) {
    TimedSeries power;
    if (auto it = samples.find(c.id); it != samples.end()) power = toTimedSeries(it->second.powerSamples);
    const std::string sport = normalizePowerCurveSportType(c.type);
    const DateTime start = c.start.toUtc();
    // The computation runs off the calling thread, one session at a time.
    QFuture<std::vector<PowerCurvePoint>> future = QtConcurrent::run([power = std::move(power), c, start, sport] {
      return PowerCurveMmpCalculator::calculate(power, c.id, start, sport);
    });
    const std::vector<PowerCurvePoint> points = future.result();
    replaceSessionBestEfforts(points, c.id);
    if (!points.empty()) ++result.backfilledSessions;
  }
  return result;
}

void PowerCurveService::upsertSessionBestEfforts(sql::Database& database, const TrainingSession& session) {
  PowerCurveRepository(database).upsertSessionBestEfforts(session);
}

}  // namespace kestrun::analytics
