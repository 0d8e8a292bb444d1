// Row records of the training tables: inserting and reading back, the date-time form, the integrity
// check, and the text and JSON forms.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/data/database/generated/training_tables.h"
#include "core/data/database/kestrun_database.h"
#include "core/data/database/sqlite/sqlite_error.h"
#include "database_fixture.h"

namespace kestrun {
namespace {

using testing::DatabaseTest;

TrainingSessionsCompanion minimalSession(const std::string& id, int64_t deviceId = kPlaceholderDeviceId) {
  TrainingSessionsCompanion c;
  c.id = id;
  c.type = "running";
  c.integration = "garmin";
  c.deviceId = deviceId;
  return c;
}

TEST_F(DatabaseTest, MinimalSessionRowReadsBackWithNulls) {
  db().trainingSessions().insert(minimalSession("s1"));
  auto row = db().trainingSessions().selectFirst("WHERE id = ?", {std::string("s1")});
  ASSERT_TRUE(row);
  EXPECT_EQ(row->type, "running");
  EXPECT_EQ(row->deviceId, kPlaceholderDeviceId);
  EXPECT_FALSE(row->startTime);
  EXPECT_FALSE(row->zoneRevisionId);
}

TEST_F(DatabaseTest, InsertWithoutARequiredValueNamesTheField) {
  struct Case {
    std::function<void()> insert;
    std::string field;
  };
  auto session = minimalSession("s");
  session.deviceId = sql::Field<int64_t>::absent();
  TrainingSessionLapsCompanion lap;
  lap.id = "l";
  lap.sessionId = "s";
  DevicesCompanion device;
  device.serialNumber = "x";
  device.manufacturer = "Polar";
  device.product = "p";
  const std::vector<Case> cases = {
      {[&] { db().trainingSessions().insert(session); }, "deviceId"},
      {[&] { db().trainingSessionLaps().insert(lap); }, "subSessionId"},
      {[&] { db().devices().insert(device); }, "deviceType"},
  };
  for (const auto& c : cases) {
    try {
      c.insert();
      ADD_FAILURE() << c.field;
    } catch (const sql::MissingFieldError& e) {
      EXPECT_EQ(e.field(), c.field);
    }
  }
  EXPECT_EQ(db().trainingSessions().count(), 0);
}

TEST_F(DatabaseTest, DateTimesKeepWholeSecondsAndReadBackLocal) {
  auto session = minimalSession("s1");
  session.startTime = DateTime::utc(2024, 3, 15, 8, 15, 30, 999);
  session.endTime = DateTime::fromMillisecondsSinceEpoch(-1500, true);  // before 1970: toward zero
  db().trainingSessions().insert(session);
  const auto raw = db().select("SELECT start_time, end_time FROM training_sessions").front();
  EXPECT_EQ(raw.requireInt("start_time"), DateTime::utc(2024, 3, 15, 8, 15, 30).secondsSinceEpoch());
  EXPECT_EQ(raw.requireInt("end_time"), -1);
  const auto row = db().trainingSessions().select().front();
  EXPECT_EQ(*row.startTime, DateTime::utc(2024, 3, 15, 8, 15, 30).toLocal());
  EXPECT_FALSE(row.startTime->isUtc());
}

TEST_F(DatabaseTest, ForeignKeysAreEnforced) {
  EXPECT_THROW(db().trainingSessions().insert(minimalSession("s1", 4242)), sql::SqliteError);
  TrainingSessionDevicesCompanion link;
  link.sessionId = "missing";
  link.deviceId = kPlaceholderDeviceId;
  link.deviceRole = "recording";
  EXPECT_THROW(db().trainingSessionDevices().insert(link, sql::InsertMode::insertOrIgnore), sql::SqliteError);
}

TEST(TrainingRecords, TextAndJsonForms) {
  DeviceEntity device{7, "123", std::nullopt, "Polar", "Vantage", "watch"};
  EXPECT_EQ(device.toString(),
            "DeviceEntity(id: 7, serialNumber: 123, manufacturerId: null, manufacturer: Polar, product: Vantage, "
            "deviceType: watch)");
  EXPECT_EQ(device.toJson().dump(),
            R"({"id":7,"serialNumber":"123","manufacturerId":null,"manufacturer":"Polar","product":"Vantage","deviceType":"watch"})");
  SessionLap lap;
  lap.id = "l";
  lap.startTime = DateTime::fromMillisecondsSinceEpoch(1000);
  lap.totalDistance = 12.0;
  const Json json = lap.toJson();
  EXPECT_EQ(json["startTime"], 1000);
  EXPECT_EQ(json["totalDistance"].dump(), "12.0");
  SessionLap other = lap;
  EXPECT_EQ(lap, other);
  EXPECT_EQ(std::hash<SessionLap>()(lap), std::hash<SessionLap>()(other));
  other.subSessionId = "x";
  EXPECT_NE(lap, other);
  DevicesCompanion companion;
  companion.serialNumber = "1";
  companion.manufacturerId = std::nullopt;
  EXPECT_EQ(companion.toString(),
            "DevicesCompanion(id: Value.absent(), serialNumber: Value(1), manufacturerId: Value(null), manufacturer: "
            "Value.absent(), product: Value.absent(), deviceType: Value.absent())");
}

TEST_F(DatabaseTest, DeviceInsertAnswersTheNewIdAndIdsAreNotReused) {
  DevicesCompanion device;
  device.serialNumber = "";
  device.manufacturer = "Oura";
  device.product = "Oura Ring";
  device.deviceType = "ring";
  const int64_t first = db().devices().insert(device);
  EXPECT_EQ(first, 1);
  db().devices().deleteWhere("id = ?", {first});
  EXPECT_EQ(db().devices().insert(device), 2);
}

}  // namespace
}  // namespace kestrun
