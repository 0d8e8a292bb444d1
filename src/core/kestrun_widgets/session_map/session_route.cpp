#include "core/kestrun_widgets/session_map/session_route.h"

#include <chrono>
#include <functional>
#include <nlohmann/json.hpp>

#include "core/common/enum_names.h"
#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun::session_map {
namespace {

Json pointsToMap(const std::vector<GeoPoint>& points) {
  Json list = Json::array();
  for (const auto& p : points) list.push_back(geoPointToMap(p));
  return list;
}

Json optionalPoint(const std::optional<GeoPoint>& p) { return p ? geoPointToMap(*p) : Json(nullptr); }

size_t combine(size_t seed, size_t value) { return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2)); }

size_t hashPoints(size_t seed, const std::vector<GeoPoint>& points) {
  for (const auto& p : points) {
    seed = combine(seed, std::hash<double>()(p.latitude));
    seed = combine(seed, std::hash<double>()(p.longitude));
  }
  return seed;
}

}  // namespace

Json geoPointToMap(const GeoPoint& point) { return Json{{"lat", point.latitude}, {"lng", point.longitude}}; }

Json SessionLap::toMap() const {
  return Json{{"points", pointsToMap(points)},
              {"startTime", startTime.toIso8601String()},
              {"endTime", endTime.toIso8601String()}};
}

Json SessionTagData::toMap() const {
  return Json{{"id", id}, {"name", name}, {"color", color ? Json(static_cast<int64_t>(*color)) : Json(nullptr)}};
}

std::vector<GeoPoint> SessionRoute::linePoints() const {
  if (laps.empty()) return points;
  std::vector<GeoPoint> joined;
  for (const auto& lap : laps) joined.insert(joined.end(), lap.points.begin(), lap.points.end());
  return joined;
}

Json SessionRoute::toMap() const {
  Json tagList = Json::array();
  for (const auto& t : tags) tagList.push_back(t.toMap());
  Json lapList = Json::array();
  for (const auto& l : laps) lapList.push_back(l.toMap());
  return Json{{"sessionId", sessionId},
              {"points", pointsToMap(points)},
              {"sportType", sportType ? Json(*sportType) : Json(nullptr)},
              {"date", date.toIso8601String()},
              {"color", nullptr},
              {"title", title ? Json(*title) : Json(nullptr)},
              {"distance", distance},
              {"duration", std::chrono::duration_cast<std::chrono::seconds>(duration).count()},
              {"tags", tagList},
              {"laps", lapList},
              {"startPosition", optionalPoint(startPosition)},
              {"endPosition", optionalPoint(endPosition)}};
}

size_t SessionRoute::hashCode() const {
  size_t h = std::hash<std::string>()(sessionId);
  h = hashPoints(h, points);
  h = combine(h, std::hash<std::string>()(sportType.value_or("")));
  h = combine(h, std::hash<int64_t>()(date.microsecondsSinceEpoch()));
  h = combine(h, std::hash<std::string>()(title.value_or("")));
  h = combine(h, std::hash<double>()(distance));
  h = combine(h, std::hash<int64_t>()(duration.count()));
  for (const auto& t : tags) h = combine(h, std::hash<std::string>()(t.id + "\x1f" + t.name));
  for (const auto& l : laps) h = hashPoints(h, l.points);
  return h;
}

TrainingSessionMapConfiguration TrainingSessionMapConfiguration::copyWith(MapColoringMode mode) const {
  auto copy = *this;
  copy.coloringMode = mode;
  return copy;
}

TrainingSessionMapConfiguration TrainingSessionMapConfiguration::fromPresentation(const SessionMapPresentation& p) {
  return {p.coloringMode, p.useDBScan, p.dbscanEpsilonInMeters, p.dbscanMinPoints,
          p.useRouteSimilarity, p.routeStrokeWidth, p.maxItems};
}

TrainingSessionMapConfiguration TrainingSessionMapConfiguration::fromSpec(const KestrunWidgetSpecV2& spec) {
  if (const auto* p = spec.presentationAs<SessionMapPresentation>()) return fromPresentation(*p);
  return {};
}

Json TrainingSessionMapConfiguration::toMap() const {
  return Json{{"coloringMode", std::string(toName(coloringMode))},
              {"useDBScan", useDBScan},
              {"dbscanEpsilonInMeters", dbscanEpsilonInMeters},
              {"dbscanMinPoints", dbscanMinPoints},
              {"useRouteSimilarity", useRouteSimilarity},
              {"routeStrokeWidth", routeStrokeWidth},
              {"maxItems", maxItems ? Json(*maxItems) : Json(nullptr)}};
}

std::string TrainingSessionMapConfiguration::toString() const {
  return "TrainingSessionMapConfiguration(coloringMode: " + std::string(toName(coloringMode)) +
         ", useDBScan: " + (useDBScan ? "true" : "false") +
         ", dbscanEpsilonInMeters: " + Json(dbscanEpsilonInMeters).dump() +
         ", dbscanMinPoints: " + std::to_string(dbscanMinPoints) +
         ", useRouteSimilarity: " + (useRouteSimilarity ? "true" : "false") +
         ", routeStrokeWidth: " + Json(routeStrokeWidth).dump() +
         ", maxItems: " + (maxItems ? std::to_string(*maxItems) : "null") + ")";
}

size_t TrainingSessionMapConfiguration::hashCode() const {
  size_t h = std::hash<int>()(static_cast<int>(coloringMode));
  h = combine(h, useDBScan);
  h = combine(h, std::hash<double>()(dbscanEpsilonInMeters));
  h = combine(h, std::hash<int64_t>()(dbscanMinPoints));
  h = combine(h, useRouteSimilarity);
  h = combine(h, std::hash<double>()(routeStrokeWidth));
  h = combine(h, maxItems ? std::hash<int64_t>()(*maxItems) : 0x5bd1e995);
  return h;
}

}  // namespace kestrun::session_map
