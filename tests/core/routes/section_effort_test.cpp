// Timing a matched session over a route's sections, its metrics and the personal-best ranks, also after a
// session is deleted or a section removed.
#include <gtest/gtest.h>

#include "core/features/routes/matching/section_matcher.h"
#include "core/features/training/sessions/training_session_deletion.h"
#include "route_fixtures.h"

namespace kestrun {
namespace {

using namespace section_matcher_detail;
using testing::at;
using testing::path;
using testing::sessionAlong;

TEST(SectionEffortMetrics, AveragesMaximaPaceAndDuration) {
  const DateTime start = DateTime::utc(2024, 6, 1, 7);
  const DateTime end = start.add(std::chrono::milliseconds(90'900));  // the fraction is dropped
  const struct {
    const char* name;
    std::vector<EffortSample> samples;
    EffortMetrics metrics;
  } cases[] = {
      {"heart rates 150 and 151 average to 151", {{150, {}, {}, {}}, {151, {}, {}, {}}},
       {.durationSeconds = 90, .hrAverage = 151, .hrMax = 151}},
      {"speeds give pace in seconds per kilometre", {{{}, 200.0, 80.0, 4.0}, {{}, 300.0, 90.0, 4.0}},
       {.durationSeconds = 90, .paceAverage = 250.0, .speedAverage = 4.0, .powerAverage = 250.0,
        .cadenceAverage = 85.0}},
      {"a mean speed of 0 has no pace", {{{}, {}, {}, 0.0}}, {.durationSeconds = 90, .speedAverage = 0.0}},
      {"absent values leave their metrics empty", {{}, {140, {}, {}, {}}},
       {.durationSeconds = 90, .hrAverage = 140, .hrMax = 140}},
      {"no samples", {}, {.durationSeconds = 90}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(computeEffortMetrics(c.samples, start, end), c.metrics);
  }
}

class SectionEffortTest : public testing::RouteStoresTest {
 protected:
  void SetUp() override {
    RouteStoresTest::SetUp();
    storeRoute({.id = "r1"}, path({{0, 0}, {0, 2000}}));
    // From 500 m to 1500 m north of the start.
    addSection("climb", at(0, 500), at(0, 1500), 0);
  }
  void addSection(const std::string& id, GeoPoint start, GeoPoint end, int64_t order) {
    insertRouteSection(db(), RouteSection{id, "r1", "Section " + id, 50, 150, start.latitude, start.longitude,
                                          end.latitude, end.longitude, 1000.0, std::nullopt, order,
                                          DateTime::utc(2024, 1, 1)});
  }
  // A run north along x = `offset`, one point every 10 m.
  TrainingSession run(const std::string& id, int secondsPerPoint = 1, double offset = 0) {
    const auto positions = path({{offset, 0}, {offset, 2000}});
    std::vector<int64_t> hr(positions.size(), 150);
    std::vector<double> speed(positions.size(), 10.0 / secondsPerPoint);
    return sessionAlong(positions, {.id = id, .secondsPerPoint = secondsPerPoint, .hr = hr, .speed = speed});
  }
  std::vector<SectionEffort> efforts(const std::string& section = "climb") { return effortsOfSection(db(), section); }
};

TEST_F(SectionEffortTest, EntryAndExitMustLieStrictlyWithinFiftyMetres) {
  computeSectionEffortsForMatch(db(), "r1", run("near", 1, 49), *uuids_);
  computeSectionEffortsForMatch(db(), "r1", run("off", 1, 50), *uuids_);
  const auto stored = efforts();
  ASSERT_EQ(stored.size(), 1u);
  const auto& e = stored.front();
  EXPECT_EQ(e.sessionId, "near");
  // Nearest points: 500 m and 1500 m along, 50 and 150 points after the start.
  ASSERT_TRUE(e.startTime && e.endTime);
  EXPECT_EQ(e.startTime->microsecondsSinceEpoch(), DateTime::utc(2024, 6, 1, 7, 0, 50).microsecondsSinceEpoch());
  EXPECT_EQ(e.endTime->microsecondsSinceEpoch(), DateTime::utc(2024, 6, 1, 7, 2, 30).microsecondsSinceEpoch());
  EXPECT_EQ(e.durationSeconds, 100);
  EXPECT_EQ(e.hrAverage, 150);
  EXPECT_EQ(e.speedAverage, 10.0);
  EXPECT_EQ(e.paceAverage, 100.0);
  EXPECT_FALSE(e.powerAverage);
  EXPECT_TRUE(e.isPersonalBest);
  EXPECT_EQ(e.prRank, 1);
}

TEST_F(SectionEffortTest, ASessionThatPassesTheEndOnlyBeforeTheStartHasNoEffort) {
  auto south = path({{0, 2000}, {0, 0}});
  computeSectionEffortsForMatch(db(), "r1", sessionAlong(south, {.id = "south"}), *uuids_);
  EXPECT_TRUE(efforts().empty());
}

TEST_F(SectionEffortTest, OfTwoPassesOfTheStartTheCloserOneCountsEvenWhenLater) {
  // North 30 m east of the start, back south 5 m east of it, then north again through the end.
  const auto positions = path({{30, 0}, {30, 700}, {5, 700}, {5, 400}, {5, 2000}});
  computeSectionEffortsForMatch(db(), "r1", sessionAlong(positions, {.id = "twice"}), *uuids_);
  const auto stored = efforts();
  ASSERT_EQ(stored.size(), 1u);
  // The southbound pass (point 93) to the end (point 213); from the first pass it would be 163 s.
  EXPECT_EQ(stored.front().durationSeconds, 120);
}

TEST_F(SectionEffortTest, RanksFollowEachNewEffortAndAReRunAddsNothing) {
  const struct {
    const char* session;
    int secondsPerPoint;
  } runs[] = {{"first", 2}, {"slower", 3}, {"faster", 1}, {"slowest", 4}};
  for (const auto& r : runs) computeSectionEffortsForMatch(db(), "r1", run(r.session, r.secondsPerPoint), *uuids_);
  computeSectionEffortsForMatch(db(), "r1", run("faster", 1), *uuids_);  // already timed: skipped
  const auto stored = efforts();
  ASSERT_EQ(stored.size(), 4u);
  std::vector<std::tuple<std::string, bool, std::optional<int64_t>>> ranks;
  for (const auto& e : stored) ranks.emplace_back(e.sessionId, e.isPersonalBest, e.prRank);
  EXPECT_EQ(ranks, (decltype(ranks){{"faster", true, 1}, {"first", false, 2}, {"slower", false, 3},
                                    {"slowest", false, std::nullopt}}));
}

TEST_F(SectionEffortTest, EverySectionOfTheRouteIsTimedFromOneTrack) {
  addSection("sprint", at(0, 100), at(0, 300), 1);
  addSection("elsewhere", at(900, 100), at(900, 300), 2);  // the run never comes near
  computeSectionEffortsForMatch(db(), "r1", run("s1"), *uuids_);
  EXPECT_EQ(efforts("climb").size(), 1u);
  ASSERT_EQ(efforts("sprint").size(), 1u);
  EXPECT_EQ(efforts("sprint").front().durationSeconds, 20);
  EXPECT_TRUE(efforts("elsewhere").empty());
}

TEST_F(SectionEffortTest, DeletingTheFastestSessionMakesTheNextFastestThePersonalBest) {
  for (const auto& [id, pace] : std::vector<std::pair<std::string, int>>{{"a", 1}, {"b", 2}, {"c", 3}, {"d", 4}})
    computeSectionEffortsForMatch(db(), "r1", run(id, pace), *uuids_);
  const auto removal = deleteTrainingSession(db())("a");
  EXPECT_TRUE(removal.samplesRemoved);
  std::vector<std::tuple<std::string, bool, std::optional<int64_t>>> ranks;
  for (const auto& e : efforts()) ranks.emplace_back(e.sessionId, e.isPersonalBest, e.prRank);
  EXPECT_EQ(ranks, (decltype(ranks){{"b", true, 1}, {"c", false, 2}, {"d", false, 3}}));
}

TEST_F(SectionEffortTest, ASectionIsDeletedWithItsEffortsOnly) {
  addSection("other", at(0, 100), at(0, 300), 1);
  computeSectionEffortsForMatch(db(), "r1", run("s1"), *uuids_);
  ASSERT_EQ(efforts("other").size(), 1u);
  EXPECT_TRUE(deleteSectionWithEfforts(db(), "climb"));
  EXPECT_TRUE(efforts("climb").empty());
  EXPECT_EQ(efforts("other").size(), 1u);
  ASSERT_EQ(getSectionsForRoute(db(), "r1").size(), 1u);
  EXPECT_FALSE(deleteSectionWithEfforts(db(), "missing"));
}

}  // namespace
}  // namespace kestrun
