#include "core/features/training/components/map/multi_session_map_model.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "core/common/enum_names.h"
#include "core/features/training/components/map/route_shape_hash.h"
#include "core/features/training/components/map/session_route_adapter.h"
#include "core/features/training/session_tools/session_db_scanner.h"
#include "core/ui_rules/color_utils.h"

namespace kestrun {
namespace {

constexpr Argb kGrey = 0xFF9E9E9E;
constexpr double kClusterHues[10] = {0, 15, 30, 45, 330, 315, 270, 240, 210, 195};

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return text;
}

void addGroup(MultiSessionMapGrouping& g, std::string key, std::vector<SessionRoute> routes) {
  const int number = static_cast<int>(g.groups.size());
  for (const auto& r : routes) g.groupNumberBySessionId[r.sessionId] = number;
  g.groups.emplace_back(std::move(key), std::move(routes));
}

}  // namespace

std::optional<int> MultiSessionMapGrouping::groupNumberOf(const std::string& sessionId) const {
  const auto it = groupNumberBySessionId.find(sessionId);
  if (it == groupNumberBySessionId.end()) return std::nullopt;
  return it->second;
}

MultiSessionMapGrouping groupSessionsByRoute(const std::vector<TrainingSessionWithTags>& sessions,
                                             const TrainingSessionMapConfiguration& configuration) {
  MultiSessionMapGrouping g;
  for (size_t i = 0; i < sessions.size(); ++i)
    g.sessionNumberBySessionId[sessions[i].trainingSession.id] = static_cast<int>(i);
  g.routes = SessionRouteAdapter::toSessionRoutes(sessions);

  if (configuration.useDBScan) {
    SessionDBScanner scanner(sessions, configuration.dbscanEpsilonInMeters,
                             static_cast<int>(configuration.dbscanMinPoints));
    const DBScanResult result =
        configuration.useRouteSimilarity ? scanner.scanUsingRouteSimilarity() : scanner.scan();
    for (size_t i = 0; i < result.clusters.size(); ++i) {
      std::vector<SessionRoute> members;
      for (const auto& route : g.routes)
        if (std::any_of(result.clusters[i].begin(), result.clusters[i].end(),
                        [&](const TrainingSessionWithTags& s) { return s.trainingSession.id == route.sessionId; }))
          members.push_back(route);
      addGroup(g, "cluster_" + std::to_string(i), std::move(members));
    }
    for (const auto& noise : result.noise) {
      std::vector<SessionRoute> members;
      for (const auto& route : g.routes)
        if (route.sessionId == noise.trainingSession.id) {
          members.push_back(route);
          break;
        }
      addGroup(g, "noise_" + noise.trainingSession.id, std::move(members));
    }
    return g;
  }

  std::unordered_map<std::string, size_t> groupIndexByKey;
  for (size_t i = 0; i < sessions.size(); ++i) {
    const std::string key = generateRouteHash(sessions[i].trainingSession);
    const auto it = groupIndexByKey.find(key);
    if (it == groupIndexByKey.end()) {
      groupIndexByKey.emplace(key, g.groups.size());
      addGroup(g, key, {g.routes[i]});
    } else {
      g.groups[it->second].second.push_back(g.routes[i]);
      g.groupNumberBySessionId[g.routes[i].sessionId] = static_cast<int>(it->second);
    }
  }
  return g;
}

std::vector<SessionRoute> highlightSimilarSessions(const MultiSessionMapGrouping& grouping, const SessionRoute& route) {
  for (const auto& [key, routes] : grouping.groups)
    if (std::any_of(routes.begin(), routes.end(), [&](const SessionRoute& r) { return r.sessionId == route.sessionId; }))
      return routes;
  return {};
}

const TrainingSessionWithTags* sessionForRoute(const std::vector<TrainingSessionWithTags>& sessions,
                                               const std::string& sessionId) {
  for (const auto& s : sessions)
    if (s.trainingSession.id == sessionId) return &s;
  return sessions.empty() ? nullptr : &sessions.front();
}

Argb sportColor(const std::optional<std::string>& sportType) {
  const std::string sport = lower(sportType.value_or(""));
  if (sport == "running") return 0xFF2196F3;
  if (sport == "cycling") return 0xFF4CAF50;
  if (sport == "swimming") return 0xFF9C27B0;
  if (sport == "walking") return 0xFFFF9800;
  if (sport == "hiking") return 0xFF795548;
  return kGrey;
}

Argb adjustForDarkMode(Argb color, Brightness brightness) {
  if (brightness != Brightness::dark) return color;
  Hsl hsl = toHsl(color);
  hsl.lightness = std::clamp(hsl.lightness * 0.4 + 0.6, 0.6, 1.0);
  return fromHsl(hsl);
}

double uniqueHueForIndex(int index) { return std::fmod(index * 137.508, 360.0); }

Argb uniqueColorForIndex(int index) { return fromHsl({1.0, uniqueHueForIndex(index), 0.65, 0.52}); }

double clusterHueForGroup(int group) { return kClusterHues[((group % 10) + 10) % 10]; }

Argb clusterColorForGroup(int group) { return fromHsl({1.0, clusterHueForGroup(group), 0.7, 0.5}); }

Argb routeColor(const MultiSessionMapGrouping& grouping, const std::vector<TrainingSessionWithTags>& sessions,
                const SessionRoute& route, int index, const RouteColorContext& context) {
  if (const auto it = context.colorOverrides.find(route.sessionId); it != context.colorOverrides.end())
    return adjustForDarkMode(it->second, context.brightness);
  switch (context.configuration.coloringMode) {
    case MapColoringMode::sportType:
      return context.themeRouteColor ? *context.themeRouteColor : sportColor(route.sportType);
    case MapColoringMode::tag: {
      Argb color = kGrey;
      for (const auto& s : sessions)
        if (s.trainingSession.id == route.sessionId) {
          if (!s.tags.empty())
            if (auto parsed = parseColor(s.tags.front().color)) color = *parsed;
          break;
        }
      return adjustForDarkMode(color, context.brightness);
    }
    case MapColoringMode::uniquePerSession: {
      const auto it = grouping.sessionNumberBySessionId.find(route.sessionId);
      return uniqueColorForIndex(it == grouping.sessionNumberBySessionId.end() ? 0 : it->second);
    }
    case MapColoringMode::cluster:
      return clusterColorForGroup(grouping.groupNumberOf(route.sessionId).value_or(index));
  }
  return kGrey;
}

std::string mapCardDate(const DateTime& date) {
  const DateTime local = date.toLocal();
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", local.year(), local.month(), local.day());
  return buffer;
}

std::string mapCardDistanceKm(double metres) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, metres / 1000.0, std::chars_format::fixed, 2);
  return std::string(buffer, result.ptr);
}

}  // namespace kestrun
