#include "core/features/training/session_tools/similar_sessions.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/features/training/session_tools/route_points.h"
#include "core/session_tools/session_fixtures.h"

namespace kestrun {
namespace {

using namespace session_tools_test;

const double kMetresPerDegree = 6371000.0 * M_PI / 180;  // of latitude, on the scoring sphere
const double kE1 = std::exp(-1.0);

// A west-to-east route of `n` points 0.1° (11 km) apart along the equator, moved `shiftMetres` north, so
// each point's nearest neighbour on an unshifted route is exactly `shiftMetres` away.
std::vector<GeoPoint> route(size_t n = 30, double shiftMetres = 0) {
  std::vector<GeoPoint> points;
  for (size_t i = 0; i < n; ++i) points.push_back({shiftMetres / kMetresPerDegree, 25.0 + 0.1 * static_cast<double>(i)});
  return points;
}

struct Shape {
  std::string type = "Run";
  double distance = 5000;
  int64_t seconds = 1800;
  int64_t hr = 150;
  int64_t startOffset = 0;  // seconds after T0
  std::vector<GeoPoint> route{};
};

TrainingSession shaped(const std::string& id, const Shape& shape) {
  Lap l = shape.route.empty() ? lap(id + "-lap", shape.startOffset, shape.startOffset + shape.seconds)
                              : routeLap(id + "-lap", shape.startOffset, shape.route);
  TrainingSession s = session(id, {segment(id + "-seg", shape.startOffset, shape.startOffset + shape.seconds, {l})},
                              shape.startOffset, shape.startOffset + shape.seconds);
  s.type = shape.type;
  s.totalDistance = shape.distance;
  s.hrAverage = shape.hr;
  return s;
}

Shape withRoute(Shape s, std::vector<GeoPoint> r = route()) {
  s.route = std::move(r);
  return s;
}

class FakeSessionStore : public SimilarSessionsStore {
 public:
  std::vector<TrainingSession> sessions;
  std::vector<TagModel> tags;
  std::vector<std::vector<std::string>> columnRequests;
  std::vector<std::vector<std::string>> tagRequests;
  bool failReads = false;

  std::optional<TrainingSession> getTrainingSessionByIdWithSamples(const std::string& id,
                                                                   const std::vector<std::string>& columns) override {
    columnRequests.push_back(columns);
    for (const auto& s : sessions)
      if (s.id == id) return s;
    return std::nullopt;
  }
  std::vector<TrainingSession> readSessionsWithSamples(const std::vector<std::string>& columns) override {
    columnRequests.push_back(columns);
    if (failReads) throw StateError("store closed");
    return sessions;
  }
  std::vector<TagModel> getTagsForSessions(const std::vector<std::string>& ids) override {
    tagRequests.push_back(ids);
    std::vector<TagModel> out;
    for (const auto& t : tags)
      if (std::find(ids.begin(), ids.end(), t.sessionId.value_or("")) != ids.end()) out.push_back(t);
    return out;
  }
};

TagModel tagFor(const std::string& sessionId, const std::string& code) {
  TagModel t;
  t.id = code + "-" + sessionId;
  t.tagTypeCode = code;
  t.sessionId = sessionId;
  return t;
}

std::vector<std::string> ids(const SimilarSessionsResult& r) {
  std::vector<std::string> out;
  for (const auto& s : r.sessions) out.push_back(s.trainingSession.id);
  return out;
}

// ---- scoring ----

TEST(SimilarityScore, FactorScoresFollowTheirTolerances) {
  const SessionSimilarityScorer scorer;
  const TrainingSession target = shaped("t", {});
  struct Case {
    const char* name;
    Shape candidate;
    double type, duration, distance, hr;
  };
  const Case cases[] = {
      {"identical", {}, 1, 1, 1, 1},
      {"type differs only in case", {.type = "run"}, 1, 1, 1, 1},
      {"other type", {.type = "Ride"}, 0, 1, 1, 1},
      {"empty type", {.type = ""}, 0.5, 1, 1, 1},
      {"30 % longer", {.seconds = 2340}, 1, kE1, 1, 1},
      {"31 % longer", {.seconds = 2358}, 1, 0, 1, 1},
      {"10 % farther", {.distance = 5500}, 1, 1, std::exp(-0.5), 1},
      {"21 % farther", {.distance = 6050}, 1, 1, 0, 1},
      {"heart rate 10 % higher", {.hr = 165}, 1, 1, 1, std::exp(-0.5)},
      {"heart rate 25 % lower", {.hr = 112}, 1, 1, 1, 0},
      {"no heart rate", {.hr = 0}, 1, 1, 1, 0.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto s = scorer.calculateSimilarity(target, shaped("c", c.candidate));
    EXPECT_NEAR(s.typeScore, c.type, 1e-12);
    EXPECT_NEAR(s.durationScore, c.duration, 1e-12);
    EXPECT_NEAR(s.distanceScore, c.distance, 1e-12);
    EXPECT_NEAR(s.hrScore, c.hr, 1e-12);
    EXPECT_FALSE(s.hasRouteData);
    EXPECT_EQ(s.routeScore, 0.0);
    // Without a route the divisor is 5.0 (2 + 1 + 1.5 + 0.5).
    EXPECT_NEAR(s.overallScore, (2 * c.type + c.duration + 1.5 * c.distance + 0.5 * c.hr) / 5.0, 1e-12);
  }
  EXPECT_EQ(scorer.calculateSimilarity(shaped("t0", {.seconds = 0}), target).durationScore, 0.0);
}

TEST(SimilarityScore, RouteScoreIsTheMeanNearestGapOnTheSphere) {
  const SessionSimilarityScorer scorer;
  EXPECT_NEAR(*scorer.routeScore(route(), route()), 1.0, 1e-12);
  EXPECT_NEAR(*scorer.routeScore(route(30, 0), route(30, 1000)), kE1, 1e-9);  // a mean gap of 1 km gives 0.3679
  EXPECT_NEAR(*scorer.routeScore(route(5, 0), route(5, 500)), std::exp(-0.5), 1e-9);
  EXPECT_FALSE(scorer.routeScore({}, route()).has_value());
  EXPECT_FALSE(scorer.routeScore(route(), {}).has_value());
  // Directed from the target: a candidate covering only the target's start is near for one point only.
  const auto partial = *scorer.routeScore(route(3), {route(3)[0]});
  EXPECT_NEAR(partial, std::exp(-(0.1 + 0.2) * kMetresPerDegree / 3 / 1000), 1e-9);
  EXPECT_NEAR(*scorer.routeScore({route(3)[0]}, route(3)), 1.0, 1e-12);
  // Positions that are not numbers find no finite gap.
  EXPECT_EQ(*scorer.routeScore({{NAN, NAN}}, route(3)), 0.0);

  const auto s = scorer.calculateSimilarity(shaped("t", withRoute({})), shaped("c", withRoute({}, route(30, 1000))));
  EXPECT_TRUE(s.hasRouteData);
  EXPECT_NEAR(s.routeScore, kE1, 1e-9);
  EXPECT_NEAR(s.overallScore, (2 + 1 + 1.5 + 0.5 + 1.5 * kE1) / 6.5, 1e-9);
  EXPECT_EQ(s.routeWeight, 1.5);
}

TEST(SimilarityScore, RoutesAreThinnedToTwentyEvenlySpacedPoints) {
  std::vector<GeoPoint> points;
  for (int i = 0; i < 45; ++i) points.push_back({static_cast<double>(i), 0});
  std::vector<int> picked;
  for (const auto& p : thinRoute(points, 20)) picked.push_back(static_cast<int>(p.latitude));
  EXPECT_EQ(picked, (std::vector<int>{0, 2, 4, 6, 9, 11, 13, 15, 18, 20, 22, 24, 27, 29, 31, 33, 36, 38, 40, 42}));
  EXPECT_EQ(thinRoute(std::vector<GeoPoint>(points.begin(), points.begin() + 20), 20).size(), 20u);
  EXPECT_EQ(sessionRoutePoints(shaped("s", withRoute({}, route(7)))).size(), 7u);
}

TEST(SimilarityScore, TextAndMapForms) {
  SessionSimilarityScore s{0.81234, 1, 0.5, 0.256, 0.5, 0, false, 2, 1, 1.5, 0.5, 1.5};
  EXPECT_EQ(s.toString(),
            "SessionSimilarityScore(overall: 0.812, type: 1.00, duration: 0.50, distance: 0.26, hr: 0.50, route: 0.00)");
  const Json map = s.toMap();
  std::vector<std::string> keys;
  for (const auto& [k, v] : map.items()) keys.push_back(k);
  EXPECT_EQ(keys, (std::vector<std::string>{"overallScore", "typeScore", "durationScore", "distanceScore", "hrScore",
                                            "routeScore", "hasRouteData", "typeWeight", "durationWeight",
                                            "distanceWeight", "hrWeight", "routeWeight"}));
  EXPECT_EQ(map["hasRouteData"], false);
  EXPECT_EQ(map["overallScore"], 0.81234);
}

// ---- search ----

class SimilarSessionsSearch : public ::testing::Test {
 protected:
  void add(const std::string& id, const Shape& shape) { store.sessions.push_back(shaped(id, shape)); }
  SimilarSessionsResult search(const std::string& id = "target") { return getSimilarSessions(store, id); }
  FakeSessionStore store;
};

TEST_F(SimilarSessionsSearch, AnUnknownSessionFails) {
  add("other", withRoute({}));
  try {
    search("missing");
    FAIL() << "no error";
  } catch (const ArgumentError& e) {
    EXPECT_STREQ(e.what(), "Session with ID missing not found");
  }
}

TEST_F(SimilarSessionsSearch, ReturnsCloseSessionsBestFirstWithTheirTags) {
  add("target", withRoute({}));
  for (int i = 0; i < 9; ++i) add("c" + std::to_string(i), withRoute({.distance = 5000 + 100.0 * (8 - i)}));
  store.tags = {tagFor("c3", "race"), tagFor("c3", "hill"), tagFor("c5", "easy")};
  const auto result = search();
  EXPECT_EQ(ids(result), (std::vector<std::string>{"c8", "c7", "c6", "c5", "c4", "c3", "c2", "c1", "c0"}));
  EXPECT_EQ(result.scores.size(), 9u);
  EXPECT_NEAR(result.scores.at("c8"), 1.0, 1e-12);
  for (const auto& s : result.sessions) {
    const auto& id = s.trainingSession.id;
    EXPECT_EQ(s.tags.size(), id == "c3" ? 2u : id == "c5" ? 1u : 0u) << id;
  }
  EXPECT_EQ(store.columnRequests, (std::vector<std::vector<std::string>>{{"positionSamples"}, {"positionSamples"}}));
  ASSERT_EQ(store.tagRequests.size(), 1u);
  EXPECT_EQ(store.tagRequests[0].size(), 9u);
}

TEST_F(SimilarSessionsSearch, KeepsAtMostTwentyAndEqualScoresComeNewestFirst) {
  add("target", withRoute({}));
  for (int i = 0; i < 25; ++i) add("c" + std::to_string(i), withRoute({.startOffset = 86400 * (i + 1)}));
  const auto result = search();
  ASSERT_EQ(result.sessions.size(), 20u);
  EXPECT_EQ(result.scores.size(), 25u);
  EXPECT_EQ(result.sessions.front().trainingSession.id, "c24");
  EXPECT_EQ(result.sessions.back().trainingSession.id, "c5");
}

TEST_F(SimilarSessionsSearch, PreFilterOnTypeGpsDistanceAndDuration) {
  add("target", withRoute({}));
  add("exactly 1000 m longer", withRoute({.distance = 6000}));
  add("1000.1 m longer", withRoute({.distance = 6000.1}));
  add("exactly 30 % longer", withRoute({.seconds = 2340}));
  add("31 % shorter", withRoute({.seconds = 1242}));
  add("lower-case type", withRoute({.type = "run"}));
  add("no GPS", {});
  const auto result = search();
  std::vector<std::string> scored;
  for (const auto& [id, score] : result.scores) scored.push_back(id);
  EXPECT_EQ(scored, (std::vector<std::string>{"exactly 1000 m longer", "exactly 30 % longer"}));
  EXPECT_NEAR(SessionSimilarityScorer().calculateSimilarity(store.sessions[0], store.sessions[3]).durationScore, kE1,
              1e-12);
}

TEST_F(SimilarSessionsSearch, TheDistancePreFilterWorksInMetresAlsoForSessionsReadInMiles) {
  // Sessions read for a miles athlete hold thousandths of a mile; 1000 m is still the tolerance.
  struct Case {
    const char* name;
    double candidateMetres;
    bool passes;
  };
  const Case cases[] = {
      {"1000 m longer", 6000, true},
      {"1000.1 m longer", 6000.1, false},
      {"1500 m longer", 6500, false},
      {"1000 m shorter", 4000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store.sessions.clear();
    add("target", withRoute({}));
    add("candidate", withRoute({.distance = c.candidateMetres}));
    for (auto& s : store.sessions) {
      s.totalDistance *= 0.621371;
      s.distanceUnits = "mi";
    }
    EXPECT_EQ(search().scores.count("candidate"), c.passes ? 1u : 0u);
  }
}

TEST_F(SimilarSessionsSearch, KeepsScoresBelowTheThresholdButNotTheirSessions) {
  add("target", withRoute({}));
  add("alike", withRoute({}));
  // 29 % longer, 900 m farther, heart rate 30 % higher, 5 km off the route: about 0.46.
  add("faint", withRoute({.distance = 5900, .seconds = 2322, .hr = 195}, route(30, 5000)));
  const auto result = search();
  EXPECT_EQ(ids(result), (std::vector<std::string>{"alike"}));
  ASSERT_EQ(result.scores.count("faint"), 1u);
  EXPECT_LT(result.scores.at("faint"), 0.5);
  EXPECT_GT(result.scores.at("faint"), 0.4);
  EXPECT_EQ(result.scores.count("target"), 0u);
}

TEST_F(SimilarSessionsSearch, ATargetWithoutGpsOrTypeStillFindsCandidates) {
  add("target", {.type = ""});
  add("ride", withRoute({.type = "Ride"}));
  add("walk", withRoute({.type = "Walk"}));
  add("no GPS", {.type = "Ride"});
  const auto result = search();
  EXPECT_EQ(result.scores.size(), 2u);
  // Type 0.5 against an empty type; no route term, so the divisor is 5.0.
  EXPECT_NEAR(result.scores.at("ride"), (2 * 0.5 + 1 + 1.5 + 0.5) / 5.0, 1e-12);
  EXPECT_EQ(ids(result).size(), 2u);
}

TEST_F(SimilarSessionsSearch, StoreFailuresEndTheSearch) {
  add("target", withRoute({}));
  store.failReads = true;
  EXPECT_THROW(search(), StateError);
}

}  // namespace
}  // namespace kestrun
