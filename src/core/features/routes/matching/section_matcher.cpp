#include "core/features/routes/matching/section_matcher.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "core/common/geodesy.h"
#include "core/common/uuid.h"
#include "core/features/routes/data/route_entity.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/clock.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

using namespace section_matcher_detail;

namespace {

// No point of the meridian lies closer than this per degree of latitude (WGS-84, at the equator), and no
// geodesic between two latitudes is shorter than the meridian arc between them: a point whose latitude
// differs by more than the radius over this cannot lie within the radius.
constexpr double kMinimumMetersPerDegreeLatitude = 110574;
constexpr double kLatitudeBand = (kSearchRadiusMeters + 1) / kMinimumMetersPerDegreeLatitude;

struct GpsPoint {
  DateTime time;
  GeoPoint position;
  const Lap* lap;
};

// Every position sample of the session with its lap, in time order; built once per call.
std::vector<GpsPoint> sessionGpsPoints(const TrainingSession& session) {
  std::vector<GpsPoint> points;
  for (const auto& segment : session.sessions)
    for (const auto& lap : segment.laps)
      for (const auto& [time, position] : lap.positionSamples) points.push_back({time, position, &lap});
  std::stable_sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.time < b.time; });
  return points;
}

// The nearest point under the radius among those strictly after `after`; the earliest on equal distances.
const GpsPoint* closestPoint(const std::vector<GpsPoint>& points, const GeoPoint& target,
                             const DateTime* after = nullptr) {
  const GpsPoint* best = nullptr;
  int64_t bestMeters = std::numeric_limits<int64_t>::max();
  for (const auto& p : points) {
    if (after && !(p.time > *after)) continue;
    if (std::abs(p.position.latitude - target.latitude) > kLatitudeBand) continue;
    const int64_t d = geodesy::roundedVincentyMeters(p.position.latitude, p.position.longitude, target.latitude,
                                                     target.longitude);
    if (d < kSearchRadiusMeters && d < bestMeters) {
      best = &p;
      bestMeters = d;
    }
  }
  return best;
}

std::optional<SectionEffort> computeSectionEffort(KestrunDatabase& db, const RouteSection& section,
                                                  const TrainingSession& session,
                                                  const std::vector<GpsPoint>& gps, const UuidGenerator& uuids) {
  auto& log = getLogger();
  if (gps.empty()) return std::nullopt;
  const GpsPoint* entry = closestPoint(gps, {section.startLat, section.startLon});
  if (!entry) {
    log.debug("Session " + session.id + " does not enter section " + section.id);
    return std::nullopt;
  }
  const GpsPoint* exit = closestPoint(gps, {section.endLat, section.endLon}, &entry->time);
  if (!exit) {
    log.debug("Session " + session.id + " does not exit section " + section.id);
    return std::nullopt;
  }
  // Samples at the position-sample times strictly between entry and exit, in segment, lap and sample order.
  std::vector<EffortSample> samples;
  for (const auto& segment : session.sessions)
    for (const auto& lap : segment.laps)
      for (const auto& [time, position] : lap.positionSamples) {
        if (!(time > entry->time && time < exit->time)) continue;
        EffortSample s;
        if (const auto* v = lap.hrSamples.find(time)) s.hr = *v;
        if (const auto* v = lap.powerSamples.find(time)) s.power = *v;
        if (const auto* v = lap.cadenceSamples.find(time)) s.cadence = *v;
        if (const auto* v = lap.speedSamples.find(time)) s.speed = *v;
        samples.push_back(s);
      }
  if (samples.empty()) return std::nullopt;
  const auto metrics = computeEffortMetrics(samples, entry->time, exit->time);

  bool personalBest = true;
  const auto stored = effortsOfSection(db, section.id);
  if (!stored.empty() && stored.front().durationSeconds)
    personalBest = metrics.durationSeconds < *stored.front().durationSeconds;

  SectionEffort effort;
  effort.id = uuids.v4();
  effort.sectionId = section.id;
  effort.sessionId = session.id;
  effort.startTime = entry->time;
  effort.endTime = exit->time;
  effort.durationSeconds = metrics.durationSeconds;
  effort.paceAverage = metrics.paceAverage;
  effort.speedAverage = metrics.speedAverage;
  effort.hrAverage = metrics.hrAverage;
  effort.hrMax = metrics.hrMax;
  effort.powerAverage = metrics.powerAverage;
  effort.cadenceAverage = metrics.cadenceAverage;
  effort.isPersonalBest = personalBest;
  effort.createdAt = clock().now();
  return effort;
}

}  // namespace

namespace section_matcher_detail {

EffortMetrics computeEffortMetrics(const std::vector<EffortSample>& samples, const DateTime& start,
                                   const DateTime& end) {
  EffortMetrics m;
  m.durationSeconds = std::chrono::duration_cast<std::chrono::seconds>(end.difference(start)).count();
  int64_t hrSum = 0, hrCount = 0;
  double powerSum = 0, cadenceSum = 0, speedSum = 0;
  int64_t powerCount = 0, cadenceCount = 0, speedCount = 0;
  for (const auto& s : samples) {
    if (s.hr) {
      hrSum += *s.hr;
      ++hrCount;
      m.hrMax = std::max(m.hrMax.value_or(*s.hr), *s.hr);
    }
    if (s.power) powerSum += *s.power, ++powerCount;
    if (s.cadence) cadenceSum += *s.cadence, ++cadenceCount;
    if (s.speed) speedSum += *s.speed, ++speedCount;
  }
  if (hrCount > 0) m.hrAverage = std::llround(static_cast<double>(hrSum) / static_cast<double>(hrCount));
  if (powerCount > 0) m.powerAverage = powerSum / static_cast<double>(powerCount);
  if (cadenceCount > 0) m.cadenceAverage = cadenceSum / static_cast<double>(cadenceCount);
  if (speedCount > 0) {
    m.speedAverage = speedSum / static_cast<double>(speedCount);
    if (*m.speedAverage > 0) m.paceAverage = 1000 / *m.speedAverage;
  }
  return m;
}

}  // namespace section_matcher_detail

void computeSectionEffortsForMatch(KestrunDatabase& database, const std::string& routeId,
                                   const TrainingSession& session, const UuidGenerator& uuids) {
  auto& log = getLogger();
  const auto sections = getSectionsForRoute(database, routeId);
  if (sections.empty()) {
    log.debug("Route " + routeId + " has no sections, skipping effort computation");
    return;
  }
  log.debug("Computing efforts for " + std::to_string(sections.size()) + " sections on route " + routeId);
  const auto gps = sessionGpsPoints(session);
  int saved = 0, failed = 0;
  for (const auto& section : sections) {
    if (effortOfSectionAndSession(database, section.id, session.id)) {
      log.debug("Section effort already exists for section " + section.id + " and session " + session.id +
                ", skipping");
      continue;
    }
    std::optional<SectionEffort> effort;
    try {
      effort = computeSectionEffort(database, section, session, gps, uuids);
    } catch (const std::exception& e) {
      log.error("Failed computing section effort for section " + section.id + " and session " + session.id,
                e.what());
      ++failed;
      continue;
    }
    if (!effort) continue;
    insertSectionEffort(database, *effort);
    log.debug("Saved effort " + effort->id + " for section " + section.id + " (" +
              std::to_string(*effort->durationSeconds) + "s)");
    const size_t ranked = rerankSectionEfforts(database, section.id);
    log.debug("Updating PR rankings for " + std::to_string(ranked) + " efforts on section " + section.id);
    ++saved;
  }
  if (saved == 0) {
    std::string text = "No section efforts were saved for route " + routeId + " and session " + session.id;
    if (failed > 0) text += " (" + std::to_string(failed) + " sections failed)";
    log.warning(text + ".");
  }
}

}  // namespace kestrun
