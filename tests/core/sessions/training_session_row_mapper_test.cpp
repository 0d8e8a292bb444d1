// Model <-> rows of one workout, and moving read times back to their stored form.
#include "core/features/training/sessions/training_session_row_mapper.h"

#include <gtest/gtest.h>

#include "core/data/database/kestrun_database.h"
#include "core/kernel/errors.h"
#include "session_store_fixture.h"

namespace kestrun {
namespace {

using testing::makeSession;
using testing::SessionShape;

TEST(TrainingSessionRowMapper, WritesTheModelsValuesInTheirColumns) {
  TrainingSession s = makeSession();
  s.duration = std::chrono::milliseconds(3599900);
  s.proteinPercentage = 18;
  s.hrZone3 = 42;
  const auto row = fromModelSession(s);
  EXPECT_EQ(row.type, "running");
  EXPECT_EQ(row.durationSeconds, 3599);
  EXPECT_EQ(row.proteinPercentage, 18.0);
  EXPECT_EQ(row.hrZone3, 42);
  EXPECT_EQ(row.day, "2024-03-15");
  EXPECT_EQ(row.name, std::nullopt);
  EXPECT_EQ(row.polarRpe, std::nullopt);
  EXPECT_EQ(row.zoneRevisionId, std::nullopt);

  const auto segment = fromModelSubSession(s.sessions[0], "owner");
  EXPECT_EQ(segment.type, "Running");  // segment types keep their case
  EXPECT_EQ(segment.sessionId, "owner");
  EXPECT_EQ(segment.id, "owner::seg-1");

  const auto lap = fromModelLap("owner", s.sessions[0].laps[0]);
  EXPECT_EQ(lap.type, "active");
  EXPECT_EQ(lap.id, "owner::lap-1");
  EXPECT_EQ(lap.subSessionId, "owner::seg-1");
  EXPECT_EQ(lap.sessionId, "owner");
}

TEST(TrainingSessionRowMapper, DeviceIdComesFromTheDeviceOrThePlaceholder) {
  struct Case {
    const char* name;
    std::optional<Device> device;
    std::optional<std::string> modelDeviceId;
    int64_t expected;
  };
  Device unsaved;
  Device saved;
  saved.id = 12;
  const Case cases[] = {{"no device", std::nullopt, std::nullopt, kPlaceholderDeviceId},
                        {"device without id", unsaved, std::string("7"), kPlaceholderDeviceId},
                        {"stored device", saved, std::string("7"), 12}};
  for (const auto& c : cases) {
    TrainingSession s = makeSession();
    s.device = c.device;
    s.deviceId = c.modelDeviceId;
    EXPECT_EQ(fromModelSession(s).deviceId, c.expected) << c.name;
  }
}

TEST(TrainingSessionRowMapper, ReadsARowAloneInTheWorkoutsLocalTime) {
  TrainingSessionEntity row;
  row.id = "r";
  row.type = "Cycling";
  row.integration = "polar";
  row.startTime = DateTime::local(2024, 3, 15, 8, 0, 0);
  row.endTime = DateTime::local(2024, 3, 15, 9, 0, 0);
  row.durationSeconds = 3600;
  row.startTimeUtcOffset = 7200;
  row.exerciseLoad = 55;
  row.vo2Max = 51.5;

  const auto s = fromEntitySession(row);
  EXPECT_EQ(s.startTime, DateTime::local(2024, 3, 15, 10, 0, 0));
  EXPECT_EQ(s.endTime, DateTime::local(2024, 3, 15, 11, 0, 0));
  EXPECT_EQ(s.date, DateTime::local(2024, 3, 15));
  EXPECT_EQ(s.type, "cycling");
  EXPECT_TRUE(s.sessions.empty());
  EXPECT_FALSE(s.device);
  EXPECT_EQ(s.paceMax, 0.0);
  EXPECT_EQ(s.exerciseLoad, 0.0);
  EXPECT_EQ(s.vo2Max, 51.5);
  EXPECT_EQ(s.storedTimeShift, 7200);

  row.startTimeUtcOffset.reset();
  EXPECT_EQ(fromEntitySession(row).startTime, DateTime::local(2024, 3, 15, 8, 0, 0));

  for (auto clear :
       {+[](TrainingSessionEntity& r) { r.startTime.reset(); }, +[](TrainingSessionEntity& r) { r.endTime.reset(); },
        +[](TrainingSessionEntity& r) { r.durationSeconds.reset(); }}) {
    auto broken = row;
    clear(broken);
    EXPECT_THROW(fromEntitySession(broken), StateError);
  }
}

TEST(TrainingSessionRowMapper, StoredTimeUndoesTheReadShiftEverywhere) {
  const TrainingSession stored = makeSession({.lapCount = 1, .lapSeconds = 5});
  EXPECT_EQ(sessionInStoredTime(stored), stored);  // never read: unchanged

  // What a read with offset 3600 makes of it.
  TrainingSession read = stored;
  const auto hour = std::chrono::seconds(3600);
  read.startTime = read.startTime.add(hour);
  read.endTime = read.endTime.add(hour);
  auto& seg = read.sessions[0];
  seg.startTime = seg.startTime.add(hour);
  seg.endTime = seg.endTime.add(hour);
  auto& lap = seg.laps[0];
  lap.startTime = lap.startTime.add(hour);
  lap.endTime = lap.endTime.add(hour);
  lap.hrSamples = lap.hrSamples.mapKeys([&](const DateTime& t) { return t.add(hour); });
  lap.powerSamples = lap.powerSamples.mapKeys([&](const DateTime& t) { return t.add(hour); });
  lap.speedSamples = lap.speedSamples.mapKeys([&](const DateTime& t) { return t.add(hour); });
  lap.positionSamples = lap.positionSamples.mapKeys([&](const DateTime& t) { return t.add(hour); });
  lap.distanceSamples = lap.distanceSamples.mapKeys([&](const DateTime& t) { return t.add(hour); });
  read.storedTimeShift = 3600;

  const TrainingSession back = sessionInStoredTime(read);
  EXPECT_FALSE(back.storedTimeShift);
  EXPECT_EQ(back, stored);
  EXPECT_EQ(back.sessions[0].laps[0].hrSamples.begin()->first, stored.startTime);
}

}  // namespace
}  // namespace kestrun
