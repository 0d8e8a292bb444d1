#include "core/features/training/session_tools/session_trimming.h"

#include <cmath>
#include <vector>

#include "core/common/data_points.h"

namespace kestrun {
namespace {

bool overlaps(const DateTime& itemStart, const DateTime& itemEnd, const DateTime& start, const DateTime& end) {
  return !(itemEnd < start) && !(end < itemStart);
}

template <class S>
S window(const S& series, const DateTime& start, const DateTime& end) {
  S out;
  for (const auto& [t, v] : series)
    if (!(t < start) && !(end < t)) out.insert(t, v);
  return out;
}

template <class S>
std::vector<Number> values(const S& series) {
  std::vector<Number> out;
  out.reserve(series.size());
  for (const auto& [t, v] : series) out.emplace_back(v);
  return out;
}

template <class T, class Select>
std::vector<Number> pluck(const std::vector<T>& items, Select select) {
  std::vector<Number> out;
  out.reserve(items.size());
  for (const auto& item : items) out.emplace_back(select(item));
  return out;
}

double mean(const std::vector<Number>& v) { return getAverageForNumberList(v).toDouble(); }
double largest(const std::vector<Number>& v) { return getMaxForNumberList(v).toDouble(); }
int64_t truncatedMean(const std::vector<Number>& v) { return static_cast<int64_t>(std::trunc(mean(v))); }
int64_t largestInteger(const std::vector<Number>& v) { return getMaxForNumberList(v).toInt(); }

// The ten figures every level carries; a segment's and the session's are the plain means and maxima of
// the level below.
template <class Target, class Items>
void rollUp(Target& target, const Items& items) {
  using Item = typename Items::value_type;
  target.hrAverage = truncatedMean(pluck(items, [](const Item& i) { return i.hrAverage; }));
  target.hrMax = largestInteger(pluck(items, [](const Item& i) { return i.hrMax; }));
  target.powerAverage = mean(pluck(items, [](const Item& i) { return i.powerAverage; }));
  target.powerMax = largest(pluck(items, [](const Item& i) { return i.powerMax; }));
  target.speedAvg = mean(pluck(items, [](const Item& i) { return i.speedAvg; }));
  target.speedMax = largest(pluck(items, [](const Item& i) { return i.speedMax; }));
  target.altitudeAverage = mean(pluck(items, [](const Item& i) { return i.altitudeAverage; }));
  target.altitudeMax = largest(pluck(items, [](const Item& i) { return i.altitudeMax; }));
  target.cadenceAverage = mean(pluck(items, [](const Item& i) { return i.cadenceAverage; }));
  target.cadenceMax = largest(pluck(items, [](const Item& i) { return i.cadenceMax; }));
}

// The last distance sample of the last lap (from the end backwards) that has any.
std::optional<double> lastDistance(const std::vector<Lap>& laps) {
  for (auto lap = laps.rbegin(); lap != laps.rend(); ++lap)
    if (!lap->distanceSamples.empty()) return lap->distanceSamples.back().second;
  return std::nullopt;
}

Lap trimLap(const Lap& lap, const std::string& sessionId, const std::string& subSessionId, const DateTime& lapStart,
            const DateTime& lapEnd, const DateTime& start, const DateTime& end) {
  Lap out = lap;
  out.sessionId = sessionId;
  out.subSessionId = subSessionId;
  out.startTime = lapStart;
  out.endTime = lapEnd;
  out.duration = lapEnd.difference(lapStart);
  out.hrSamples = window(lap.hrSamples, start, end);
  out.powerSamples = window(lap.powerSamples, start, end);
  out.distanceSamples = window(lap.distanceSamples, start, end);
  out.speedSamples = window(lap.speedSamples, start, end);
  out.altitudeSamples = window(lap.altitudeSamples, start, end);
  out.cadenceSamples = window(lap.cadenceSamples, start, end);
  out.positionSamples = window(lap.positionSamples, start, end);

  const auto hr = values(out.hrSamples);
  out.hrAverage = truncatedMean(hr);
  out.hrMax = largestInteger(hr);
  const auto power = values(out.powerSamples);
  out.powerAverage = mean(power);
  out.powerMax = largest(power);
  const auto speed = values(out.speedSamples);
  out.speedAvg = mean(speed);
  out.speedMax = largest(speed);
  const auto altitude = values(out.altitudeSamples);
  out.altitudeAverage = mean(altitude);
  out.altitudeMax = largest(altitude);
  const auto cadence = values(out.cadenceSamples);
  out.cadenceAverage = mean(cadence);
  out.cadenceMax = largest(cadence);
  out.totalDistance = out.distanceSamples.empty() ? 0.0 : out.distanceSamples.back().second;
  return out;
}

}  // namespace

TrainingSession trimTrainingSession(const TrainingSession& session, const DateTime& start, const DateTime& end) {
  std::vector<const TrainingSubSession*> keptSubs;
  for (const auto& sub : session.sessions)
    if (session.sessions.size() == 1 || overlaps(sub.startTime, sub.endTime, start, end)) keptSubs.push_back(&sub);

  std::vector<TrainingSubSession> subs;
  subs.reserve(keptSubs.size());
  for (size_t k = 0; k < keptSubs.size(); ++k) {
    const TrainingSubSession& source = *keptSubs[k];
    TrainingSubSession sub = source;
    sub.sessionId = session.id;
    sub.startTime = k == 0 ? start : source.startTime;
    sub.endTime = k + 1 == keptSubs.size() ? end : source.endTime;
    sub.duration = sub.endTime.difference(sub.startTime);

    std::vector<const Lap*> keptLaps;
    for (const auto& lap : source.laps)
      if (overlaps(lap.startTime, lap.endTime, start, end)) keptLaps.push_back(&lap);
    sub.laps.clear();
    sub.laps.reserve(keptLaps.size());
    for (size_t j = 0; j < keptLaps.size(); ++j) {
      const Lap& lap = *keptLaps[j];
      // The outer laps take their segment's new bounds (the window's, except where a neighbouring segment
      // holds that end), so no lap reaches outside its own segment.
      const DateTime lapStart = j == 0 ? sub.startTime : lap.startTime;
      const DateTime lapEnd = j + 1 == keptLaps.size() ? sub.endTime : lap.endTime;
      sub.laps.push_back(trimLap(lap, session.id, sub.id, lapStart, lapEnd, start, end));
    }
    rollUp(sub, sub.laps);
    sub.totalDistance = lastDistance(sub.laps).value_or(0.0);
    subs.push_back(std::move(sub));
  }

  TrainingSession out = session;
  out.startTime = start;
  out.endTime = end;
  out.duration = end.difference(start);
  rollUp(out, subs);
  out.totalDistance = 0.0;
  for (auto sub = subs.rbegin(); sub != subs.rend(); ++sub) {
    if (auto distance = lastDistance(sub->laps)) {
      out.totalDistance = *distance;
      break;
    }
  }
  out.sessions = std::move(subs);
  return out;
}

}  // namespace kestrun
