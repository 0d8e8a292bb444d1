// Session links, power best efforts, race results, routes and route plans: the access paths their users
// rely on, enumerations stored by position, and what the schema refuses.
#include <gtest/gtest.h>

#include <mutex>

#include "core/data/database/column_types.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/sqlite/sqlite_error.h"
#include "core/data/database/tables/result_tables.h"
#include "core/data/database/tables/route_tables.h"
#include "core/data/database/tables/training_session_tables.h"
#include "core/kernel/errors.h"
#include "database_fixture.h"

namespace kestrun {
namespace {

using testing::DatabaseTest;

const DateTime kT = DateTime::utc(2024, 5, 1, 12, 0, 0);

void addSession(KestrunDatabase& db, const std::string& id, const DateTime& start = kT) {
  TrainingSessionEntity s;
  s.id = id;
  s.type = "cycling";
  s.integration = "kestrun";
  s.deviceId = kPlaceholderDeviceId;
  s.startTime = start;
  saveTrainingSessionRows(db, s, {}, {}, sql::InsertMode::insertOrIgnore);
}

TEST_F(DatabaseTest, SessionLinksCountAndDelete) {
  insertSessionLink(db(), SessionLinkEntity{"l1", "p1", "t1", SessionLinkType::manual, kT, std::nullopt});
  insertSessionLink(db(), SessionLinkEntity{"l2", "p1", "t2", SessionLinkType::automatic, kT, std::nullopt});
  EXPECT_EQ(countSessionLinksOfPlannedSession(db(), "p1"), 2);  // the schema accepts both
  EXPECT_EQ(countSessionLinksOfTrainingSession(db(), "t1"), 1);
  EXPECT_EQ(sessionLinksOfTrainingSession(db(), "t2").front().linkType, SessionLinkType::automatic);
  const auto stored = db().select("SELECT id, link_type FROM session_links ORDER BY id");
  EXPECT_EQ(stored[0].requireInt("link_type"), 1);
  EXPECT_EQ(stored[1].requireInt("link_type"), 0);
  EXPECT_TRUE(deleteSessionLink(db(), "l1"));
  EXPECT_FALSE(deleteSessionLink(db(), "l1"));
  EXPECT_EQ(SessionLinkEntity{}.toString().substr(0, 18), "SessionLinkEntity(");
  EXPECT_NE(sessionLinksOfPlannedSession(db(), "p1").front().toString().find("linkType: SessionLinkType.automatic"),
            std::string::npos);
}

TEST_F(DatabaseTest, StoredEnumerationOutsideItsDeclarationFailsTheRead) {
  db().execute("INSERT INTO session_links (id, planned_session_id, training_session_id, link_type, created_date) "
               "VALUES ('x', 'p', 't', 7, 0)");
  EXPECT_THROW(sessionLinksOfPlannedSession(db(), "p"), RangeError);
}

TEST_F(DatabaseTest, PowerBestEffortsReplaceDefaultsAndUniqueKey) {
  addSession(db(), "s1", DateTime::utc(2024, 5, 1));
  addSession(db(), "s2", DateTime::utc(2024, 6, 1));
  auto effort = [](std::string id, std::string session, int64_t duration, double watts, DateTime start) {
    return PowerBestEffort{std::move(id), std::move(session), "cycling", duration, watts, start, start, kT};
  };
  replaceSessionPowerBestEfforts(db(), "s1", {effort("a", "s1", 60, 300, DateTime::utc(2024, 5, 1)),
                                              effort("b", "s1", 60, 320, DateTime::utc(2024, 5, 1))});
  ASSERT_EQ(powerBestEffortsOfSession(db(), "s1").size(), 1u);  // the later row wins in the batch
  EXPECT_EQ(powerBestEffortsOfSession(db(), "s1").front().avgPowerW, 320);
  replaceSessionPowerBestEfforts(db(), "s2", {effort("c", "s2", 300, 250, DateTime::utc(2024, 6, 1))});
  EXPECT_EQ(powerBestEffortsForSport(db(), "cycling", DateTime::utc(2024, 5, 1), DateTime::utc(2024, 6, 1)).size(), 1u);
  EXPECT_EQ(powerBestEffortsForDuration(db(), 300).size(), 1u);

  // A plain insert of a duplicate key is refused; one without created_at gets the current second.
  PowerBestEffortsCompanion duplicate = effort("d", "s1", 60, 1, kT).toCompanion();
  EXPECT_THROW(db().powerBestEfforts().insert(duplicate), sql::SqliteError);
  PowerBestEffortsCompanion fresh = effort("e", "s1", 5, 1, kT).toCompanion();
  fresh.createdAt = sql::Field<DateTime>::absent();
  const int64_t before = DateTime::fromMicrosecondsSinceEpoch(0).secondsSinceEpoch();
  db().powerBestEfforts().insert(fresh);
  const auto row = db().powerBestEfforts().selectFirst("WHERE id = ?", {std::string("e")});
  EXPECT_GT(row->createdAt.secondsSinceEpoch(), before + 1'600'000'000);

  // A row for a missing session rolls the whole replacement back.
  EXPECT_THROW(replaceSessionPowerBestEfforts(db(), "s2", {effort("f", "nope", 60, 1, kT)}), sql::SqliteError);
  EXPECT_EQ(powerBestEffortsOfSession(db(), "s2").size(), 1u);
  replaceSessionPowerBestEfforts(db(), "s2", {});
  EXPECT_TRUE(powerBestEffortsOfSession(db(), "s2").empty());
}

TEST_F(DatabaseTest, RaceResultsUpsertAndWatch) {
  std::mutex mutex;
  std::vector<size_t> deliveries;
  const int id = watchRaceResults(db(), [&](const std::vector<RaceResultEntity>& list) {
    std::lock_guard lock(mutex);
    deliveries.push_back(list.size());
  });
  RaceResultEntity race{"r1", std::nullopt, 5000.0, 1200, DateTime::utc(2024, 4, 1), 3, std::nullopt, 100,
                        std::nullopt, RaceResultSourceEntity::manual, kT};
  upsertRaceResult(db(), race);
  race.timeSeconds = 1190;
  upsertRaceResult(db(), race);
  upsertRaceResult(db(), RaceResultEntity{"r2", "Half", 21097.5, 5400, DateTime::utc(2024, 5, 1), std::nullopt,
                                          std::nullopt, std::nullopt, "s1", RaceResultSourceEntity::autoDetected, kT});
  addSession(db(), "unrelated");  // another table: no delivery
  EXPECT_TRUE(deleteRaceResult(db(), "r1"));
  db().tableUpdates().unsubscribe(id);
  EXPECT_EQ(deliveries, (std::vector<size_t>{0, 1, 1, 2, 1}));
  const auto list = raceResultsNewestFirst(db());
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list.front().source, RaceResultSourceEntity::autoDetected);
  EXPECT_EQ(db().select("SELECT source FROM race_results").front().requireInt("source"), 1);
}

TEST_F(DatabaseTest, RoutesSectionsEffortsAndMatches) {
  SavedRoute route{"r1", "Loop", "running", std::nullopt, "h", 5000.0, 40.0, 40.0, 60.0, 24.0, 60.0, 24.0, "course-1",
                   DateTime::utc(2024, 1, 1), DateTime::utc(2024, 1, 1)};
  upsertSavedRoute(db(), route);
  route.garminCourseId.reset();  // a save from the editor clears the course id
  upsertSavedRoute(db(), route);
  EXPECT_FALSE(savedRouteById(db(), "r1")->garminCourseId);
  SavedRoute later = route;
  later.id = "r2";
  later.createdAt = DateTime::utc(2024, 2, 1);
  upsertSavedRoute(db(), later);
  EXPECT_EQ(savedRoutesNewestFirst(db()).front().id, "r2");
  EXPECT_EQ(savedRouteByHash(db(), "h")->id, "r1");

  RouteSectionsCompanion section = RouteSection{"sec1", "r1", "Hill", 0, 5, 60, 24, 60, 24, std::nullopt,
                                                std::nullopt, 0, kT}
                                       .toCompanion();
  section.sortOrder = sql::Field<int64_t>::absent();
  db().routeSections().insert(section);
  EXPECT_EQ(sectionsOfRoute(db(), "r1").front().sortOrder, 0);
  RouteSection orphan{"sec2", "missing", "X", 0, 1, 0, 0, 0, 0, std::nullopt, std::nullopt, 1, kT};
  EXPECT_THROW(upsertRouteSection(db(), orphan), sql::SqliteError);

  SectionEffortsCompanion effort;
  effort.id = "e1";
  effort.sectionId = "sec1";
  effort.sessionId = "s1";
  effort.durationSeconds = 300;
  effort.createdAt = kT;
  db().sectionEfforts().insert(effort);
  EXPECT_FALSE(effortOfSectionAndSession(db(), "sec1", "s1")->isPersonalBest);  // default 0
  EXPECT_EQ(effortsOfSessionOverSections(db(), "s1", {"sec1", "other"}).size(), 1u);
  EXPECT_THROW(db().execute("UPDATE section_efforts SET is_personal_best = 2 WHERE id = 'e1'"), sql::SqliteError);
  EXPECT_THROW(deleteRouteSection(db(), "sec1"), sql::SqliteError);  // it has an effort
  EXPECT_EQ(sectionsOfRoute(db(), "r1").size(), 1u);

  upsertRouteSessionMatch(db(), RouteSessionMatch{"r1", "s1", 0.8, DateTime::utc(2024, 3, 1)});
  upsertRouteSessionMatch(db(), RouteSessionMatch{"r1", "s1", 1.0, DateTime::utc(2024, 3, 2)});
  upsertRouteSessionMatch(db(), RouteSessionMatch{"r2", "s1", 0.0, DateTime::utc(2024, 3, 3)});
  EXPECT_EQ(matchesOfRouteNewestFirst(db(), "r1").size(), 1u);
  EXPECT_EQ(matchesOfRouteNewestFirst(db(), "r1").front().similarityScore, 1.0);
  EXPECT_EQ(matchOfSession(db(), "s1")->routeId, "r2");
  EXPECT_THROW(upsertRouteSessionMatch(db(), RouteSessionMatch{"nope", "s1", 1.0, kT}), sql::SqliteError);
}

TEST_F(DatabaseTest, RoutePlansOrderAndFocusNames) {
  auto plan = [](std::string id, DateTime start, std::string focus) {
    return RoutePlanEntity{std::move(id), "r1", "Loop", "Trip", start, 3, 2, 0, std::move(focus), kT, kT};
  };
  upsertRoutePlan(db(), plan("b", DateTime::utc(2024, 1, 1), "endurance"));
  upsertRoutePlan(db(), plan("a", DateTime::utc(2024, 1, 1), "racing"));
  upsertRoutePlan(db(), plan("c", DateTime::utc(2024, 2, 1), "practice"));
  std::vector<std::string> order;
  for (const auto& p : routePlans(db())) order.push_back(p.id);
  EXPECT_EQ(order, (std::vector<std::string>{"c", "a", "b"}));
  EXPECT_EQ(routePlanFocusFromName(routePlans(db())[1].focus), RoutePlanFocus::exploration);
  EXPECT_EQ(routePlanFocusFromName("practice"), RoutePlanFocus::practice);
  EXPECT_TRUE(deleteRoutePlan(db(), "a"));
  EXPECT_EQ(routePlansOfRoute(db(), "r1").size(), 2u);
}

TEST(ColumnTypes, TrainingSessionColumnsFromTheDefinition) {
  struct Case {
    const char* column;
    schema::ColumnKind kind;
  };
  for (const Case c : {Case{"start_time", schema::ColumnKind::dateTime}, Case{"running_index", schema::ColumnKind::integer},
                       Case{"total_distance", schema::ColumnKind::real}, Case{"user_rpe", schema::ColumnKind::text},
                       Case{"pace_max", schema::ColumnKind::text}, Case{"hr_samples", schema::ColumnKind::text},
                       Case{"device_id", schema::ColumnKind::integer}})
    EXPECT_EQ(getColumnType(c.column), c.kind) << c.column;
  EXPECT_EQ(schema::currentLayout("section_efforts")->column("is_personal_best")->kind, schema::ColumnKind::boolean);
}

}  // namespace
}  // namespace kestrun
