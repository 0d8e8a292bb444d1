// Saving, reading and deleting a recorded session across its tables; the stored ids of segments and laps.
#include <gtest/gtest.h>

#include "core/data/database/generated/routes_analytics_tables.h"
#include "core/data/database/generated/planning_tables.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/sqlite/sqlite_error.h"
#include "core/data/database/tables/device_tables.h"
#include "core/data/database/tables/result_tables.h"
#include "core/data/database/tables/route_tables.h"
#include "core/data/database/tables/stored_row_ids.h"
#include "core/data/database/tables/training_session_tables.h"
#include "database_fixture.h"

namespace kestrun {
namespace {

using testing::DatabaseTest;

TEST(StoredRowIds, RoundTripAndUnprefixedIds) {
  struct Case {
    const char* session;
    const char* stored;
    const char* model;
  };
  for (const Case c : {
           Case{"s1", "s1::1700000000", "1700000000"},  // our own form
           Case{"s1", "1700000000", "1700000000"},      // written before the form existed
           Case{"s1", "s2::1700000000", "s2::1700000000"},  // another session's prefix stays
           Case{"s1", "s1::", "s1::"},                  // nothing after the prefix: not ours
           Case{"s1", "", ""},
       })
    EXPECT_EQ(fromStoredRowId(c.session, c.stored), c.model) << c.stored;
  EXPECT_EQ(toStoredRowId("s1", "1700000000"), "s1::1700000000");
  EXPECT_EQ(toStoredRowId("s1", ""), "");
  EXPECT_EQ(fromStoredRowId("s1", toStoredRowId("s1", "s1::x")), "s1::x");
}

TEST(StoredRowIds, LapWithoutSegmentBelongsToTheSessionsOwnSegmentOnlyWhenThereIsOne) {
  EXPECT_EQ(segmentIdOfLap("s1", "", 1), "s1");
  EXPECT_EQ(segmentIdOfLap("s1", "", 2), "");
  EXPECT_EQ(segmentIdOfLap("s1", "s1::seg", 2), "seg");
  EXPECT_EQ(segmentIdOfLap("s1", "seg", 1), "seg");
}

TrainingSessionEntity sessionRow(const std::string& id, int64_t deviceId = kPlaceholderDeviceId) {
  TrainingSessionEntity s;
  s.id = id;
  s.type = "running";
  s.integration = "garmin";
  s.deviceId = deviceId;
  s.startTime = DateTime::utc(2024, 3, 15, 8, 0, 0);
  s.endTime = DateTime::utc(2024, 3, 15, 9, 0, 0);
  s.durationSeconds = 3600;
  return s;
}

TrainingSessionSessionEntity segmentRow(const std::string& sessionId, const std::string& modelId) {
  TrainingSessionSessionEntity s;
  s.id = toStoredRowId(sessionId, modelId);
  s.sessionId = sessionId;
  s.type = "Running";
  s.startTime = DateTime::utc(2024, 3, 15, 8, 0, 0);
  return s;
}

SessionLap lapRow(const std::string& sessionId, const std::string& segmentModelId, const std::string& modelId) {
  SessionLap l;
  l.id = toStoredRowId(sessionId, modelId);
  l.sessionId = sessionId;
  l.subSessionId = toStoredRowId(sessionId, segmentModelId);
  l.type = "active";
  l.totalDistance = 1000.0;
  return l;
}

TEST_F(DatabaseTest, SessionWithoutDeviceSavesThroughThePlaceholderAndReadsBack) {
  saveTrainingSessionRows(db(), sessionRow("s1"), {segmentRow("s1", "s1")}, {lapRow("s1", "s1", "1")},
                          sql::InsertMode::insertOrIgnore);
  auto row = trainingSessionById(db(), "s1");
  ASSERT_TRUE(row);
  EXPECT_EQ(row->deviceId, kPlaceholderDeviceId);
  EXPECT_EQ(row->startTime, DateTime::utc(2024, 3, 15, 8, 0, 0).toLocal());
  EXPECT_TRUE(listDevices(db()).empty());  // the placeholder is not a device anyone sees
  const auto laps = lapRowsOfSession(db(), "s1");
  ASSERT_EQ(laps.size(), 1u);
  EXPECT_EQ(fromStoredRowId("s1", laps[0].id), "1");
  EXPECT_EQ(segmentIdOfLap("s1", laps[0].subSessionId, 1), "s1");
}

TEST_F(DatabaseTest, SameWorkoutUnderTwoSessionIdsKeepsBothSetsOfLaps) {
  for (const std::string id : {"fit-import", "garmin-sync"})
    saveTrainingSessionRows(db(), sessionRow(id), {segmentRow(id, "1700000000")},
                            {lapRow(id, "1700000000", "1700000000"), lapRow(id, "1700000000", "1700000300")},
                            sql::InsertMode::insertOrIgnore);
  for (const std::string id : {"fit-import", "garmin-sync"}) {
    EXPECT_EQ(lapRowsOfSession(db(), id).size(), 2u) << id;
    EXPECT_EQ(segmentRowsOfSession(db(), id).size(), 1u) << id;
  }
}

TEST_F(DatabaseTest, SavingAgainReplacesSegmentsLapsLinksAndBestEfforts) {
  DevicesCompanion device;
  device.serialNumber = "1";
  device.manufacturer = "Garmin";
  device.product = "HRM";
  device.deviceType = "hr_monitor";
  const int64_t hrm = db().devices().insert(device);
  saveTrainingSessionRows(db(), sessionRow("s1"), {segmentRow("s1", "a")},
                          {lapRow("s1", "a", "1"), lapRow("s1", "a", "2")}, sql::InsertMode::insertOrIgnore);
  replaceSessionDeviceLinks(db(), "s1", {TrainingSessionDeviceEntity{"s1", hrm, "hr_monitor", std::nullopt, std::nullopt}});
  PowerBestEffort effort{"e1", "s1", "running", 60, 300.0, DateTime::utc(2024, 3, 15, 8, 10),
                         DateTime::utc(2024, 3, 15, 8), DateTime::utc(2024, 3, 15, 10)};
  replaceSessionPowerBestEfforts(db(), "s1", {effort});

  auto changed = sessionRow("s1");
  changed.notes = "second import";
  saveTrainingSessionRows(db(), changed, {segmentRow("s1", "a")}, {lapRow("s1", "a", "1")},
                          sql::InsertMode::insertOrReplace);
  EXPECT_EQ(lapRowsOfSession(db(), "s1").size(), 1u);
  EXPECT_TRUE(deviceLinksOfSession(db(), "s1").empty());
  EXPECT_TRUE(powerBestEffortsOfSession(db(), "s1").empty());
  EXPECT_EQ(trainingSessionById(db(), "s1")->notes, "second import");
}

TEST_F(DatabaseTest, FailedSaveLeavesThePreviousRows) {
  saveTrainingSessionRows(db(), sessionRow("s1"), {segmentRow("s1", "a")}, {lapRow("s1", "a", "1")},
                          sql::InsertMode::insertOrIgnore);
  EXPECT_THROW(saveTrainingSessionRows(db(), sessionRow("s1", 999), {}, {}, sql::InsertMode::insertOrReplace),
               sql::SqliteError);  // no device 999
  EXPECT_EQ(trainingSessionById(db(), "s1")->deviceId, kPlaceholderDeviceId);
  EXPECT_EQ(lapRowsOfSession(db(), "s1").size(), 1u);
}

TEST_F(DatabaseTest, DeletingASessionCascadesExactlyAsDeclared) {
  saveTrainingSessionRows(db(), sessionRow("s1"), {segmentRow("s1", "a")}, {lapRow("s1", "a", "1")},
                          sql::InsertMode::insertOrIgnore);
  replaceSessionDeviceLinks(db(), "s1",
                            {TrainingSessionDeviceEntity{"s1", kPlaceholderDeviceId, "recording", "Watch", "42"}});
  const DateTime t = DateTime::utc(2024, 3, 15, 8);
  replaceSessionPowerBestEfforts(db(), "s1", {PowerBestEffort{"e1", "s1", "running", 60, 300.0, t, t, t}});
  db().capacityEstimates().insertRecord(CapacityEstimate{"c1", "lthr", 170.0, "session_hr", "s1", t, t});
  upsertSavedRoute(db(), SavedRoute{"r1", "Loop", "running", "s1", "hash", 5000.0, std::nullopt, std::nullopt,
                                    60.0, 24.0, 60.0, 24.0, std::nullopt, t, t});
  upsertRouteSessionMatch(db(), RouteSessionMatch{"r1", "s1", 1.0, t});
  upsertRouteSection(db(), RouteSection{"sec1", "r1", "Hill", 0, 5, 60.0, 24.0, 60.1, 24.1, 500.0, std::nullopt, 0, t});
  upsertSectionEffort(db(), SectionEffort{"ef1", "sec1", "s1", t, t, 100, std::nullopt, std::nullopt, std::nullopt,
                                          std::nullopt, std::nullopt, std::nullopt, true, 1, t});
  insertSessionLink(db(), SessionLinkEntity{"l1", "p1", "s1", SessionLinkType::manual, t, "Manually linked by user"});
  upsertRaceResult(db(), RaceResultEntity{"rr1", "10k", 10000.0, 2400, t, std::nullopt, std::nullopt, std::nullopt,
                                          "s1", RaceResultSourceEntity::autoDetected, t});

  deleteTrainingSession(db(), "s1");

  struct Count {
    const char* table;
    int64_t rows;
  };
  for (const Count c : {Count{"training_sessions", 0}, Count{"training_session_sessions", 0},
                        Count{"training_session_laps", 0}, Count{"training_session_devices", 0},
                        Count{"power_best_efforts", 0}, Count{"capacity_estimates", 1}, Count{"section_efforts", 1},
                        Count{"route_session_matches", 1}, Count{"session_links", 1}, Count{"race_results", 1},
                        Count{"saved_routes", 1}})
    EXPECT_EQ(db().select(std::string("SELECT COUNT(*) AS n FROM ") + c.table).front().requireInt("n"), c.rows)
        << c.table;
  EXPECT_FALSE(db().capacityEstimates().select().front().sessionId);  // ON DELETE SET NULL
}

TEST_F(DatabaseTest, DeletingOnlyTheSessionRowLeavesSegmentsAndLaps) {
  saveTrainingSessionRows(db(), sessionRow("s1"), {segmentRow("s1", "a")}, {lapRow("s1", "a", "1")},
                          sql::InsertMode::insertOrIgnore);
  db().trainingSessions().deleteWhere("id = ?", {std::string("s1")});
  EXPECT_EQ(segmentRowsOfSession(db(), "s1").size(), 1u);
  EXPECT_EQ(lapRowsOfSession(db(), "s1").size(), 1u);
}

TEST_F(DatabaseTest, ClearingAZoneRevisionKeepsTheSessions) {
  const DateTime t = DateTime::utc(2024, 1, 1);
  db().zoneRevisions().insertRecord(
      ZoneRevisionEntity{"z1", "Default", SportTypeEntity::running, ZoneTypeEntity::heartRate, t, std::nullopt, t, true});
  auto s = sessionRow("s1");
  s.zoneRevisionId = "z1";
  saveTrainingSessionRows(db(), s, {}, {}, sql::InsertMode::insertOrIgnore);
  EXPECT_THROW(db().zoneRevisions().deleteWhere("id = ?", {std::string("z1")}), sql::SqliteError);
  EXPECT_EQ(clearZoneRevisionFromSessions(db(), "z1"), 1);
  db().zoneRevisions().deleteWhere("id = ?", {std::string("z1")});
  ASSERT_TRUE(trainingSessionById(db(), "s1"));
  EXPECT_FALSE(trainingSessionById(db(), "s1")->zoneRevisionId);
}

}  // namespace
}  // namespace kestrun
