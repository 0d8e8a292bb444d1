#include "core/features/explorer/training_session_workbench_data.h"

#include <nlohmann/json.hpp>
#include <algorithm>
#include <cmath>
#include <map>

#include "core/data/database/generated/training_tables.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/sql_lists.h"
#include "core/features/training/model/session_model_mapper.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/errors.h"

namespace kestrun {

namespace {

// Below every SQLite build's bound-variable limit (999 in the oldest), so any number of ids can be asked for.
constexpr size_t kIdChunk = 900;

template <class F>
void forEachIdChunk(const std::vector<std::string>& ids, F&& onChunk) {
  for (size_t from = 0; from < ids.size(); from += kIdChunk) {
    const size_t to = std::min(ids.size(), from + kIdChunk);
    onChunk(sql::Args(ids.begin() + static_cast<std::ptrdiff_t>(from), ids.begin() + static_cast<std::ptrdiff_t>(to)),
            to - from);
  }
}

std::string epochMillisText(const DateTime& t) { return std::to_string(t.millisecondsSinceEpoch()); }

Json positionJson(const GeoPoint& p) {
  Json out(Json::value_t::object);
  auto& fields = *out.get_ptr<Json::object_t*>();
  fields.reserve(2);
  fields.Container::emplace_back("lat", p.latitude);
  fields.Container::emplace_back("lng", p.longitude);
  return out;
}

// {"time": epoch milliseconds as text, "value": v}, built without initializer-list copies: workbench maps hold
// tens of thousands of these per session.
Json timedItem(const DateTime& time, Json value) {
  Json out(Json::value_t::object);
  auto& fields = *out.get_ptr<Json::object_t*>();
  fields.reserve(2);
  // Two distinct keys: appended directly, without the map's duplicate search.
  fields.Container::emplace_back("time", epochMillisText(time));
  fields.Container::emplace_back("value", std::move(value));
  return out;
}

template <class T>
Json sampleValueJson(const T& v) {
  if constexpr (std::is_same_v<T, GeoPoint>) return positionJson(v);
  else return Json(v);
}

Json optionalText(const std::optional<Device>& device, std::string Device::*field) {
  if (!device) return Json(nullptr);
  return Json((*device).*field);
}

WorkbenchSessionLap lapFromRow(const sql::Row& row) {
  WorkbenchSessionLap lap;
  const auto requireText = [&](std::string_view column) {
    auto v = row.readText(column);
    if (!v) throw StateError("Workbench lap without " + std::string(column));
    return *v;
  };
  const auto requireTime = [&](std::string_view column) {
    auto v = row.readDateTime(column);
    if (!v) throw StateError("Workbench lap without " + std::string(column));
    return *v;
  };
  lap.id = requireText("id");
  lap.sessionId = requireText("session_id");
  lap.subSessionId = requireText("sub_session_id");
  lap.startTime = requireTime("start_time");
  lap.endTime = requireTime("end_time");
  lap.type = row.readText("type").value_or("");
  lap.duration = std::chrono::seconds(row.readInt("duration_seconds").value_or(0));
  lap.caloriesTotal = row.readInt("calories_total").value_or(0);
  lap.totalDistance = row.readReal("total_distance").value_or(0);
  lap.hrAverage = row.readInt("hr_average").value_or(0);
  lap.hrMax = row.readInt("hr_max").value_or(0);
  return lap;
}

// Positions sorted by time, so each lap finds its span by two binary searches.
using TimedPositions = std::vector<std::pair<DateTime, GeoPoint>>;

PositionSeries positionsBetween(const TimedPositions& sorted, const DateTime& start, const DateTime& end) {
  PositionSeries out;
  const auto byTime = [](const auto& e, const DateTime& t) { return e.first < t; };
  auto it = std::lower_bound(sorted.begin(), sorted.end(), start, byTime);
  for (; it != sorted.end() && !(end < it->first); ++it) out.insert(it->first, it->second);
  return out;
}

}  // namespace

void summariseWorkbenchLaps(TrainingSessionWorkbenchData& r) {
  r.totalDistance = 0;
  r.duration = Duration{};
  r.hrMax = 0;
  r.caloriesTotal = 0;
  int64_t hrSum = 0;
  int64_t hrCount = 0;
  for (const auto& lap : r.laps) {
    r.totalDistance += lap.totalDistance;
    r.duration += lap.duration;
    r.caloriesTotal += lap.caloriesTotal;
    r.hrMax = std::max(r.hrMax, lap.hrMax);
    if (lap.hrAverage > 0) {
      hrSum += lap.hrAverage;
      ++hrCount;
    }
  }
  r.hrAverage = hrCount ? static_cast<int64_t>(std::llround(static_cast<double>(hrSum) / static_cast<double>(hrCount))) : 0;
}

bool TrainingSessionWorkbenchData::hasPositionSamples() const {
  return std::any_of(laps.begin(), laps.end(), [](const auto& l) { return !l.positionSamples.empty(); });
}

Json TrainingSessionWorkbenchData::buildCachedSamplesMap(const std::string& integration) const {
  Json out = Json::object();
  if (!cachedSamples || cachedSamples->empty()) return out;
  for (const auto& [variable, series] : *cachedSamples) {
    Json list = Json::array();
    std::visit(
        [&](const auto& s) {
          auto& items = list.get_ref<Json::array_t&>();
          items.reserve(s.size());
          for (const auto& [time, value] : s) items.push_back(timedItem(time, sampleValueJson(value)));
        },
        series);
    out[integration + ".training." + variable + "_samples"] = std::move(list);
  }
  return out;
}

Json TrainingSessionWorkbenchData::toMapDomainPrefixed() const {
  const std::string& i = trainingIntegration;
  const std::string p = i + ".training.";
  Json m = Json::object();
  m["domainType"] = "training";
  m["id"] = id;
  m["training.integration"] = i;
  m[p + "id"] = id;
  m[p + "type"] = type;
  m[p + "integration"] = i;
  m[p + "start_time"] = startTime.millisecondsSinceEpoch();
  m[p + "end_time"] = endTime.millisecondsSinceEpoch();
  m[p + "duration_seconds"] = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
  m[p + "total_distance"] = totalDistance;
  m[p + "hr_average"] = hrAverage;
  m[p + "hr_max"] = hrMax;
  for (const char* zero : {"speed_avg", "speed_max", "pace_average", "power_average", "cadence_average", "altitude_average"})
    m[p + zero] = 0.0;
  m[p + "calories_total"] = caloriesTotal;
  Json positions = Json::array();
  auto& items = positions.get_ref<Json::array_t&>();
  for (const auto& lap : laps) {
    items.reserve(items.size() + lap.positionSamples.size());
    for (const auto& [time, point] : lap.positionSamples) items.push_back(timedItem(time, positionJson(point)));
  }
  m[p + "position_samples"] = std::move(positions);
  m["training.device_name"] = optionalText(device, &Device::product);
  m["training.device_manufacturer"] = optionalText(device, &Device::manufacturer);
  m["training.device_type"] = optionalText(device, &Device::deviceType);
  m["training.device_serial_number"] = device && device->serialNumber ? Json(*device->serialNumber) : Json(nullptr);
  Json cached = buildCachedSamplesMap(i);
  for (auto& [key, value] : cached.items()) m[key] = std::move(value);
  return m;
}

TrainingSession TrainingSessionWorkbenchData::toTrainingSession() const {
  TrainingSession s(id, type, trainingIntegration, startTime, startTime, endTime, duration);
  s.totalDistance = totalDistance;
  s.caloriesTotal = caloriesTotal;
  s.hrAverage = hrAverage;
  s.hrMax = hrMax;
  s.device = device;
  TrainingSubSession segment(id + "_subsession", laps.empty() ? startTime : laps.front().startTime,
                             laps.empty() ? endTime : laps.back().endTime, duration);
  segment.type = "Unknown";
  for (const auto& l : laps) {
    Lap lap(l.id, l.startTime, l.endTime, l.duration);
    lap.sessionId = l.sessionId;
    lap.subSessionId = l.subSessionId;
    lap.type = l.type;
    lap.positionSamples = l.positionSamples;
    lap.totalDistance = l.totalDistance;
    lap.hrAverage = l.hrAverage;
    lap.hrMax = l.hrMax;
    lap.caloriesTotal = l.caloriesTotal;
    segment.laps.push_back(std::move(lap));
  }
  s.sessions = {std::move(segment)};
  return s;
}

std::vector<TrainingSessionWorkbenchData> getTrainingSessionsForWorkbench(KestrunDatabase& database,
                                                                          const std::vector<std::string>& ids) {
  if (ids.empty()) return {};
  std::map<std::string, TrainingSessionEntity> sessions;
  forEachIdChunk(ids, [&](const sql::Args& args, size_t n) {
    for (auto& row : database.trainingSessions().select("WHERE id IN " + placeholders(n), args))
      sessions.emplace(row.id, std::move(row));
  });
  if (sessions.empty()) return {};

  std::vector<std::string> deviceIds;
  for (const auto& [_, s] : sessions)
    if (s.deviceId > 0) deviceIds.push_back(std::to_string(s.deviceId));
  std::sort(deviceIds.begin(), deviceIds.end());
  deviceIds.erase(std::unique(deviceIds.begin(), deviceIds.end()), deviceIds.end());
  std::map<std::string, Device> devices;
  if (!deviceIds.empty())
    forEachIdChunk(deviceIds, [&](const sql::Args& args, size_t n) {
      for (const auto& row : database.devices().select("WHERE id IN " + placeholders(n), args))
        devices.emplace(std::to_string(row.id), toModel(row));
    });

  std::vector<std::string> storedIds;
  for (const auto& [id, _] : sessions) storedIds.push_back(id);
  std::map<std::string, std::vector<WorkbenchSessionLap>> lapsBySession;
  forEachIdChunk(storedIds, [&](const sql::Args& args, size_t n) {
    const std::string sql =
        "SELECT id, session_id, sub_session_id, start_time, end_time, type, duration_seconds, calories_total, "
        "total_distance, hr_average, hr_max FROM training_session_laps WHERE session_id IN " +
        placeholders(n) + " ORDER BY start_time ASC";
    database.forEachRow(sql, args, [&](const sql::Row& row) {
      auto lap = lapFromRow(row);
      lapsBySession[lap.sessionId].push_back(std::move(lap));
    });
  });
  // Chunks are each in start order; the laps of one session always share a chunk.

  const auto samples = getTrainingSamples(storedIds, {SampleColumn::position});

  std::vector<TrainingSessionWorkbenchData> out;
  out.reserve(sessions.size());
  for (const auto& id : ids) {
    auto it = sessions.find(id);
    if (it == sessions.end()) continue;
    const TrainingSessionEntity& row = it->second;
    if (!row.startTime || !row.endTime) throw StateError("Workbench session without start or end time: " + id);
    TrainingSessionWorkbenchData r;
    r.id = row.id;
    r.type = row.type;
    r.startTime = *row.startTime;
    r.endTime = *row.endTime;
    r.trainingIntegration = row.integration;
    if (auto d = devices.find(std::to_string(row.deviceId)); row.deviceId > 0 && d != devices.end()) r.device = d->second;
    if (auto l = lapsBySession.find(id); l != lapsBySession.end()) r.laps = l->second;
    TimedPositions sorted;
    if (auto s = samples.find(id); s != samples.end()) {
      sorted.assign(s->second.positionSamples.begin(), s->second.positionSamples.end());
      std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    for (auto& lap : r.laps) lap.positionSamples = positionsBetween(sorted, lap.startTime, lap.endTime);
    summariseWorkbenchLaps(r);
    out.push_back(std::move(r));
  }
  return out;
}

}  // namespace kestrun
