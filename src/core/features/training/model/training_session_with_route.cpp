#include "core/features/training/model/training_session_with_route.h"

#include <cstdio>
#include <nlohmann/json.hpp>

#include "core/common/variable_column_map.h"
#include "core/data/filter/row_date_time.h"
#include "core/features/training/model/model_hash.h"
#include "core/features/training/model/model_map_codec.h"

namespace kestrun {

std::optional<GeoPoint> TrainingSessionWithRoute::startPosition() const {
  for (const auto& [id, points] : routePoints)
    if (!points.empty()) return points.front();
  return std::nullopt;
}

std::string TrainingSessionWithRoute::computeRouteHash() const {
  const auto start = startPosition();
  if (!start) return id;
  char buf[96];
  std::snprintf(buf, sizeof buf, "%.5f_%.5f", start->latitude, start->longitude);
  return buf;
}

Json TrainingSessionWithRoute::toFilterableMap() const {
  const std::string p = integration + ".training.";
  Json m = Json::object();
  m["domainType"] = "training";
  m["id"] = id;
  m["date"] = rowDateTime(startTime);
  m[p + "type"] = type;
  m[p + "start_time"] = rowDateTime(startTime);
  m[p + "end_time"] = rowDateTime(endTime);
  if (totalDistance) m[p + "distance"] = *totalDistance;
  if (durationSeconds) m[p + "duration"] = *durationSeconds;
  if (!tags.empty()) {
    Json names = Json::array();
    for (const auto& t : tags) names.push_back(t.displayName());
    m[p + "tags"] = names;
    m["tags"] = names;
  }
  for (const auto& [column, value] : extraData.items()) {
    const auto variable = columnToVariable(column);
    m[p + (variable ? std::string(*variable) : column)] = value;
  }
  return m;
}

Json TrainingSessionWithRoute::toMap() const {
  Json m = Json::object();
  m["id"] = id;
  m["type"] = type;
  m["integration"] = integration;
  m["startTime"] = startTime.toIso8601String();
  m["endTime"] = endTime.toIso8601String();
  m["totalDistance"] = totalDistance ? Json(*totalDistance) : Json(nullptr);
  m["durationSeconds"] = durationSeconds ? Json(*durationSeconds) : Json(nullptr);
  Json routes = Json::object();
  for (const auto& [sessionId, points] : routePoints) {
    Json list = Json::array();
    for (const auto& p : points) list.push_back(Json::array({p.latitude, p.longitude}));
    routes[sessionId] = std::move(list);
  }
  m["routePoints"] = std::move(routes);
  Json tagMaps = Json::array();
  for (const auto& t : tags) tagMaps.push_back(t.toMap());
  m["tags"] = std::move(tagMaps);
  m["routeHash"] = routeHash;
  m["extraData"] = extraData;
  return m;
}

std::string TrainingSessionWithRoute::toJson() const { return model_codec::toJsonText(toMap()); }

Json TrainingSessionWithTags::toMap() const {
  Json m = Json::object();
  m["trainingSession"] = trainingSession.toMap();
  Json tagMaps = Json::array();
  for (const auto& t : tags) tagMaps.push_back(t.toMap());
  m["tags"] = std::move(tagMaps);
  return m;
}

std::string TrainingSessionWithTags::toJson() const { return model_codec::toJsonText(toMap()); }

size_t TrainingSessionWithTags::hashCode() const {
  FieldHasher h;
  h.add(trainingSession.hashCode());
  for (const auto& t : tags) h.add(t.hashCode());
  return h.value();
}

std::string TrainingSessionWithTags::toString() const {
  std::string s = "TrainingSessionWithTags(trainingSession: " + trainingSession.toString() + ", tags: [";
  for (size_t i = 0; i < tags.size(); ++i) s += (i ? ", " : "") + tags[i].toString();
  return s + "])";
}

}  // namespace kestrun
