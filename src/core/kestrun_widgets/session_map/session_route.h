#pragma once
// The route records and the settings of the multi-session map: plain values handed to the map views, which
// read no sessions themselves.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/common/geo_point.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/ui_rules/brightness.h"
#include "core/widget_spec/data_presentations.h"

namespace kestrun {

class KestrunWidgetSpecV2;

// The map library's own module: its `SessionLap` is not the stored lap row of the same name.
namespace session_map {

// The map library's lap (not the stored lap row): its points and times.
struct SessionLap {
  std::vector<GeoPoint> points;
  DateTime startTime;
  DateTime endTime;

  Json toMap() const;
  bool operator==(const SessionLap&) const = default;
};

struct SessionTagData {
  std::string id;
  std::string name;
  std::optional<Argb> color;  // absent when the tag's colour text is missing or does not parse

  Json toMap() const;
  bool operator==(const SessionTagData&) const = default;
};

struct SessionRoute {
  std::string sessionId;
  std::vector<GeoPoint> points;  // every recorded position, all segments and laps joined
  std::optional<std::string> sportType;
  DateTime date;
  std::optional<std::string> title;
  double distance = 0;  // metres
  Duration duration{};
  std::vector<SessionTagData> tags;
  std::vector<SessionLap> laps;  // laps that have positions, in order
  std::optional<GeoPoint> startPosition;
  std::optional<GeoPoint> endPosition;

  // What the map draws: the laps' points joined when there are laps, else `points`.
  std::vector<GeoPoint> linePoints() const;

  Json toMap() const;
  bool operator==(const SessionRoute&) const = default;
  size_t hashCode() const;
};

struct TrainingSessionMapConfiguration {
  MapColoringMode coloringMode = MapColoringMode::sportType;
  bool useDBScan = true;
  double dbscanEpsilonInMeters = 100.0;
  int64_t dbscanMinPoints = 2;
  bool useRouteSimilarity = true;
  double routeStrokeWidth = 3.0;
  std::optional<int64_t> maxItems;

  TrainingSessionMapConfiguration copyWith(MapColoringMode mode) const;
  // The session-map presentation's seven fields, or the default for any other presentation.
  static TrainingSessionMapConfiguration fromSpec(const KestrunWidgetSpecV2& spec);
  static TrainingSessionMapConfiguration fromPresentation(const SessionMapPresentation& presentation);

  Json toMap() const;
  std::string toString() const;
  bool operator==(const TrainingSessionMapConfiguration&) const = default;
  size_t hashCode() const;
};

Json geoPointToMap(const GeoPoint& point);

// Group key to its routes, in the order the groups were made (the first is group 0).
using RouteGroups = std::vector<std::pair<std::string, std::vector<SessionRoute>>>;

}  // namespace session_map

using session_map::SessionRoute;
using session_map::SessionTagData;
using session_map::TrainingSessionMapConfiguration;
using session_map::RouteGroups;

}  // namespace kestrun
