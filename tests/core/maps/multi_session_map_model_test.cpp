#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/training/components/map/multi_session_map_model.h"
#include "core/features/training/components/map/multi_session_map_sessions.h"
#include "core/features/training/components/map/session_route_adapter.h"
#include "core/ui_rules/color_utils.h"
#include "core/widget_spec/widget_spec_v2.h"
#include "map_fixtures.h"

namespace kestrun {
namespace {

using namespace maps_test;

TagModel tag(const std::string& id, const std::string& color, std::optional<std::string> name = std::nullopt) {
  TagModel t;
  t.id = id;
  t.tagTypeCode = "type_" + id;
  t.customName = name;
  t.color = color;
  return t;
}

TrainingSessionWithTags routeSession(const std::string& id, double lat, double lng, const std::string& type = "running",
                                     std::vector<TagModel> tags = {}) {
  return withTags(sessionWithLaps(id, {{routeLap(id + "-l", 0, line(lat, lng, 60, 0.0002))}}, type), std::move(tags));
}

RouteColorContext colorContext(TrainingSessionMapConfiguration c, Brightness b = Brightness::light) {
  RouteColorContext ctx;
  ctx.configuration = c;
  ctx.brightness = b;
  return ctx;
}

TrainingSessionMapConfiguration byHash(MapColoringMode mode = MapColoringMode::cluster) {
  TrainingSessionMapConfiguration c;
  c.useDBScan = false;
  c.coloringMode = mode;
  return c;
}

TEST(SessionRouteAdapter, FillsTheRouteFromSegmentsLapsAndTags) {
  auto a = line(60.1, 24.9, 5), b = line(60.2, 25.0, 4);
  TrainingSession s = sessionWithLaps("s1", {{routeLap("l1", 0, a), Lap("empty", at(10), at(20), std::chrono::seconds(10))},
                                             {routeLap("l2", 100, b)}});
  s.totalDistance = 1234.5;
  const SessionRoute r = SessionRouteAdapter::toSessionRoute(
      withTags(s, {tag("t1", "#ff0000", "Race"), tag("t2", "not a colour")}));
  EXPECT_EQ(r.points.size(), 9u);
  ASSERT_EQ(r.laps.size(), 2u);  // the lap without positions is left out
  EXPECT_EQ(r.laps[1].points, b);
  EXPECT_EQ(r.startPosition, a.front());
  // The first segment's last lap has no positions, so the end comes from the second segment.
  EXPECT_EQ(r.endPosition, b.back());
  EXPECT_FALSE(r.title.has_value());
  EXPECT_EQ(r.distance, 1234.5);
  ASSERT_EQ(r.tags.size(), 2u);
  EXPECT_EQ(r.tags[0].name, "Race");
  EXPECT_EQ(r.tags[0].color, 0xFFFF0000u);
  EXPECT_EQ(r.tags[1].name, "type_t2");
  EXPECT_FALSE(r.tags[1].color.has_value());

  const SessionRoute none = SessionRouteAdapter::toSessionRoute(withTags(sessionWithLaps("s2", {})));
  EXPECT_TRUE(none.points.empty());
  EXPECT_FALSE(none.startPosition || none.endPosition);
  const Json map = none.toMap();
  EXPECT_TRUE(map["startPosition"].is_null() && map["title"].is_null() && map["color"].is_null());
}

TEST(SessionRouteRecords, MapFormsAndConfiguration) {
  SessionRoute r;
  r.sessionId = "x";
  r.duration = std::chrono::milliseconds(59900);
  r.points = {{60.5, 24.5}};
  const Json map = r.toMap();
  EXPECT_EQ(map["duration"], 59);
  EXPECT_EQ(map["points"][0].dump(), R"({"lat":60.5,"lng":24.5})");
  std::vector<std::string> keys;
  for (const auto& [k, v] : map.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"sessionId", "points", "sportType", "date", "color", "title", "distance",
                                            "duration", "tags", "laps", "startPosition", "endPosition"}));

  const TrainingSessionMapConfiguration def;
  EXPECT_EQ(def.toMap().dump(),
            R"({"coloringMode":"sportType","useDBScan":true,"dbscanEpsilonInMeters":100.0,"dbscanMinPoints":2,)"
            R"("useRouteSimilarity":true,"routeStrokeWidth":3.0,"maxItems":null})");
  EXPECT_EQ(def.copyWith(MapColoringMode::sportType), def);
  EXPECT_EQ(def.copyWith(MapColoringMode::tag).coloringMode, MapColoringMode::tag);
  TrainingSessionMapConfiguration limited = def;
  limited.maxItems = 5;
  EXPECT_NE(limited, def);
  EXPECT_NE(limited.hashCode(), def.hashCode());
  EXPECT_NE(def.toString().find("maxItems: null"), std::string::npos);
}

TEST(MultiSessionMapGrouping, ByRouteHashSharesGroupsAndTheEmptyKey) {
  const std::vector<TrainingSessionWithTags> sessions{
      routeSession("a", 60.1, 24.9), routeSession("b", 60.1, 24.9), routeSession("c", 61.0, 25.5),
      withTags(sessionWithLaps("d", {})), withTags(sessionWithLaps("e", {}))};
  const auto g = groupSessionsByRoute(sessions, byHash());
  ASSERT_EQ(g.groups.size(), 3u);
  EXPECT_EQ(g.groups[0].second.size(), 2u);
  EXPECT_EQ(g.groups[2].first, "");
  EXPECT_EQ(g.groups[2].second.size(), 2u);
  EXPECT_EQ(g.groupNumberOf("b"), 0);
  EXPECT_EQ(g.groupNumberOf("e"), 2);
  const RouteColorContext ctx = colorContext(byHash());
  EXPECT_EQ(routeColor(g, sessions, g.routes[0], 0, ctx), routeColor(g, sessions, g.routes[1], 1, ctx));
  const auto highlighted = highlightSimilarSessions(g, g.routes[1]);
  ASSERT_EQ(highlighted.size(), 2u);
  EXPECT_EQ(highlighted[0].sessionId, "a");
}

TEST(MultiSessionMapGrouping, ClusteringInTwoPlacesAndSessionsWithoutPositions) {
  const std::vector<TrainingSessionWithTags> sessions{routeSession("h1", 60.17, 24.94), routeSession("t1", 61.50, 23.76),
                                                      routeSession("h2", 60.17, 24.94), routeSession("t2", 61.50, 23.76),
                                                      withTags(sessionWithLaps("none", {})), routeSession("solo", 65, 25.5)};
  TrainingSessionMapConfiguration c;
  c.coloringMode = MapColoringMode::cluster;
  const auto g = groupSessionsByRoute(sessions, c);
  ASSERT_EQ(g.groups.size(), 3u);
  EXPECT_EQ(g.groups[0].first, "cluster_0");
  EXPECT_EQ(g.groups[1].first, "cluster_1");
  EXPECT_EQ(g.groups[2].first, "noise_solo");
  EXPECT_EQ(g.groupNumberOf("h2"), g.groupNumberOf("h1"));
  EXPECT_FALSE(g.groupNumberOf("none").has_value());
  // Without a group a route takes the hue of its own index.
  const RouteColorContext ctx = colorContext(c);
  EXPECT_EQ(routeColor(g, sessions, g.routes[4], 4, ctx), clusterColorForGroup(4));
  EXPECT_TRUE(highlightSimilarSessions(g, g.routes[4]).empty());
}

TEST(MultiSessionMapColors, ModesHuesAndDarkAdjustment) {
  const double hues[] = {0, 137.508, 275.016, 52.524};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(uniqueHueForIndex(i), hues[i], 1e-9) << i;
  EXPECT_EQ(clusterHueForGroup(10), clusterHueForGroup(0));
  EXPECT_EQ(clusterHueForGroup(7), 240);
  EXPECT_EQ(sportColor("Running"), 0xFF2196F3u);
  EXPECT_EQ(sportColor("Trail"), 0xFF9E9E9Eu);
  EXPECT_EQ(sportColor(std::nullopt), 0xFF9E9E9Eu);

  const Argb dim = fromHsl({1, 200, 0.5, 0.2});
  EXPECT_NEAR(toHsl(adjustForDarkMode(dim, Brightness::dark)).lightness, 0.68, 0.005);
  EXPECT_EQ(adjustForDarkMode(0xFFFFFFFF, Brightness::dark), 0xFFFFFFFFu);
  EXPECT_EQ(adjustForDarkMode(dim, Brightness::light), dim);

  const std::vector<TrainingSessionWithTags> sessions{routeSession("a", 60, 24, "cycling", {tag("t", "#333333")}),
                                                      routeSession("b", 60, 24, "running", {tag("u", "bogus")})};
  auto g = groupSessionsByRoute(sessions, byHash(MapColoringMode::tag));
  RouteColorContext ctx = colorContext(byHash(MapColoringMode::tag), Brightness::dark);
  EXPECT_EQ(routeColor(g, sessions, g.routes[0], 0, ctx), adjustForDarkMode(0xFF333333, Brightness::dark));
  EXPECT_EQ(routeColor(g, sessions, g.routes[1], 1, ctx), adjustForDarkMode(0xFF9E9E9E, Brightness::dark));
  ctx.configuration.coloringMode = MapColoringMode::sportType;
  EXPECT_EQ(routeColor(g, sessions, g.routes[0], 0, ctx), 0xFF4CAF50u);  // the same in both themes
  ctx.themeRouteColor = 0xFF123456;
  EXPECT_EQ(routeColor(g, sessions, g.routes[0], 0, ctx), 0xFF123456u);
  ctx.colorOverrides["b"] = 0xFF000080;
  EXPECT_EQ(routeColor(g, sessions, g.routes[1], 1, ctx), adjustForDarkMode(0xFF000080, Brightness::dark));
  ctx.configuration.coloringMode = MapColoringMode::uniquePerSession;
  EXPECT_EQ(routeColor(g, sessions, g.routes[0], 0, ctx), uniqueColorForIndex(0));

  EXPECT_EQ(mapCardDistanceKm(12345.678), "12.35");
  EXPECT_EQ(sessionForRoute(sessions, "missing")->trainingSession.id, "a");
  EXPECT_EQ(sessionForRoute({}, "a"), nullptr);
}

TEST(MultiSessionMapSessions, PointsSpreadOverTheSpanAtLeastOneMillisecondApart) {
  TrainingSessionWithRoute answer;
  answer.id = "s";
  answer.type = "running";
  answer.startTime = at(0);
  answer.endTime = at(100);
  answer.totalDistance = 5000;
  answer.durationSeconds = 100;
  answer.routePoints["s"] = line(60, 24, 5);
  auto laps = createLapsFromRoutePoints(answer);
  ASSERT_EQ(laps.size(), 1u);
  std::vector<int64_t> offsets;
  for (const auto& [t, p] : laps[0].positionSamples) offsets.push_back(t.millisecondsSinceEpoch() - at(0).millisecondsSinceEpoch());
  EXPECT_EQ(offsets, (std::vector<int64_t>{0, 20000, 40000, 60000, 80000}));

  // A session whose end equals its start keeps every point, one millisecond apart.
  answer.endTime = answer.startTime;
  answer.routePoints["s"] = line(60, 24, 300);
  const TrainingSessionWithTags s = toTrainingSessionWithTags(answer);
  EXPECT_EQ(s.trainingSession.sessions.at(0).laps.at(0).positionSamples.size(), 300u);
  EXPECT_EQ(s.trainingSession.distanceUnits, "m");
  EXPECT_EQ(s.trainingSession.totalDistance, 5000);
  EXPECT_EQ(s.trainingSession.sessions[0].id, "sub_s");
  EXPECT_EQ(SessionRouteAdapter::toSessionRoute(s).points.size(), 300u);
}

}  // namespace
}  // namespace kestrun
