#include "core/features/training/analytics/session_analytics.h"

#include <cmath>
#include <map>

#include "core/features/training/analytics/normalized_power.h"
#include "core/features/training/analytics/power_curve.h"
#include "core/features/training/model/training_session.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun::analytics {

TimedSeries toTimedSeries(const RealSeries& series) {
  TimedSeries out;
  out.reserve(series.size());
  for (const auto& [t, v] : series) out.push_back({t, v});
  return out;
}

TimedSeries toTimedSeries(const IntSeries& series) {
  TimedSeries out;
  out.reserve(series.size());
  for (const auto& [t, v] : series) out.push_back({t, static_cast<double>(v)});
  return out;
}

RealSeries toRealSeries(const TimedSeries& series) {
  RealSeries out;
  out.reserve(series.size());
  for (const TimedValue& v : series) out.insert(v.time, v.value);
  return out;
}

TimedSeries calculateEffortForLap(const Lap& lap, const EffortSettings& settings) {
  const TimedSeries hr = toTimedSeries(lap.hrSamples);
  const TimedSeries power = toTimedSeries(lap.powerSamples);
  const TimedSeries pace = toTimedSeries(lap.paceSamples);
  return TrainingLoadCalculator::calculateEffortForLap({lap.type, lap.duration, hr, power, pace}, settings);
}

TrainingSession calculateEffortForSession(const TrainingSession& session, const EffortSettings& settings) {
  try {
    std::vector<TrainingSubSession> segments;
    segments.reserve(session.sessions.size());
    for (const TrainingSubSession& segment : session.sessions) {
      std::vector<Lap> laps;
      laps.reserve(segment.laps.size());
      for (const Lap& lap : segment.laps) {
        LapChanges changes;
        changes.effortScoreSamples = toRealSeries(calculateEffortForLap(lap, settings));
        laps.push_back(lap.copyWith(changes));
      }
      segments.push_back(segment.copyWith(std::move(laps)));
    }
    TrainingSessionChanges changes;
    changes.sessions = std::move(segments);
    return session.copyWith(changes);
  } catch (const std::exception& e) {
    getLogger().error("Failed to calculate effort scores for session " + session.id, e.what());
    return session;
  }
}

double getTotalEffortForSession(const TrainingSession& session) {
  double total = 0;
  for (const TrainingSubSession& segment : session.sessions) {
    for (const Lap& lap : segment.laps) {
      if (!lap.effortScoreSamples.empty()) total += lap.effortScoreSamples.back().second;
    }
  }
  return total;
}

std::optional<double> sessionNormalizedPower(const TrainingSession& session) {
  RealSeries all;
  for (const TrainingSubSession& segment : session.sessions) {
    for (const Lap& lap : segment.laps) {
      for (const auto& [t, v] : lap.powerSamples) all.insert(t, v);
    }
  }
  return TrainingLoadCalculator::calculateNormalizedPowerPublic(toTimedSeries(all));
}

std::vector<DetectedClimb> detectSessionClimbs(const TrainingSession& session) {
  std::map<int64_t, ClimbPoint> points;  // by time; a later lap overwrites
  for (const TrainingSubSession& segment : session.sessions) {
    for (const Lap& lap : segment.laps) {
      if (lap.altitudeSamples.empty() || lap.distanceSamples.empty()) continue;
      for (const auto& [t, altitude] : lap.altitudeSamples) {
        const double* distance = lap.distanceSamples.find(t);
        if (!distance) continue;
        points[t.microsecondsSinceEpoch()] = ClimbPoint{*distance, altitude, t};
      }
    }
  }
  if (points.size() < 2) return {};
  std::vector<ClimbPoint> ordered;
  ordered.reserve(points.size());
  for (auto& [t, p] : points) ordered.push_back(p);
  return detectClimbs(ordered);
}

std::optional<EfficiencyMetrics> computeEfficiencyMetricsForSession(const TrainingSession& session) {
  EfficiencySessionSeries series;
  series.type = session.type;
  for (const TrainingSubSession& segment : session.sessions) {
    for (const Lap& lap : segment.laps) {
      mergeFirstWins(series.heartRate, toTimedSeries(lap.hrSamples));
      mergeFirstWins(series.pace, toTimedSeries(lap.paceSamples));
      mergeFirstWins(series.speed, toTimedSeries(lap.speedSamples));
      mergeFirstWins(series.power, toTimedSeries(lap.powerSamples));
    }
  }
  return computeEfficiencyMetrics(series);
}

std::vector<std::pair<std::string, TimedSeries>> extractPowerSamplesBySport(const TrainingSession& session) {
  std::vector<std::pair<std::string, RealSeries>> bySport;
  for (const TrainingSubSession& segment : session.sessions) {
    const std::string key = normalizePowerCurveSportType(segment.type.empty() ? session.type : segment.type);
    auto it = std::find_if(bySport.begin(), bySport.end(), [&](const auto& e) { return e.first == key; });
    if (it == bySport.end()) it = bySport.insert(bySport.end(), {key, RealSeries{}});
    for (const Lap& lap : segment.laps) {
      for (const auto& [t, watts] : lap.powerSamples) {
        if (!std::isfinite(watts) || watts < 0) continue;
        const double* existing = it->second.find(t);
        if (!existing || watts > *existing) it->second.insert(t, watts);
      }
    }
  }
  std::vector<std::pair<std::string, TimedSeries>> out;
  for (auto& [key, series] : bySport) out.emplace_back(key, toTimedSeries(series));
  return out;
}

CapacitySessionSeries mergeCapacitySeries(const TrainingSession& session) {
  IntSeries hr;
  RealSeries pace;
  for (const TrainingSubSession& segment : session.sessions) {
    for (const Lap& lap : segment.laps) {
      for (const auto& [t, v] : lap.hrSamples) hr.insert(t, v);
      for (const auto& [t, v] : lap.paceSamples) pace.insert(t, v);
    }
  }
  return {toTimedSeries(hr), toTimedSeries(pace)};
}

}  // namespace kestrun::analytics
