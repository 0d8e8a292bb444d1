#pragma once
// Stored sessions with their route and tags, as the multi-session map draws them, and a session paired
// with its tags.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/features/tags/tag_model.h"
#include "core/features/training/model/training_session.h"

namespace kestrun {

struct TrainingSessionWithRoute {
  std::string id;
  std::string type;
  std::string integration;
  DateTime startTime;
  DateTime endTime;
  std::optional<double> totalDistance;
  std::optional<int64_t> durationSeconds;
  std::map<std::string, std::vector<GeoPoint>> routePoints;
  std::vector<TagModel> tags;
  std::string routeHash;
  Json extraData = Json::object();  // further columns the filters need, by column name; never null values

  // The first point of the first non-empty route list.
  std::optional<GeoPoint> startPosition() const;
  // "60.10000_24.95000" from the start position, else the session id.
  std::string computeRouteHash() const;
  Json toFilterableMap() const;
  Json toMap() const;
  std::string toJson() const;
};

struct TrainingSessionWithTags {
  TrainingSession trainingSession;
  std::vector<TagModel> tags;

  Json toMap() const;
  std::string toJson() const;
  bool operator==(const TrainingSessionWithTags& o) const {
    return trainingSession == o.trainingSession && tags == o.tags;
  }
  size_t hashCode() const;
  std::string toString() const;
};

}  // namespace kestrun
