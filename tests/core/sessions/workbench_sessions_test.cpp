// The explorer workbench's session records: the four-read loader over both stores, the lap summary and the
// record's map and session forms.
#include <gtest/gtest.h>

#include "core/features/explorer/training_session_workbench_data.h"
#include "core/features/training/model/training_session.h"
#include "core/features/training/sessions/save_training_session_use_case.h"
#include "session_store_fixture.h"

namespace kestrun {
namespace {

class WorkbenchSessions : public testing::SessionStoreTest {
 protected:
  void saved(const testing::SessionShape& shape) {
    ASSERT_TRUE(SaveTrainingSessionUseCase(db()).call({testing::makeSession(shape)}).isSuccess());
  }
  // A session row without samples whose laps carry the given average heart rates, an hour apart.
  void plainSession(const std::string& id, const std::vector<int64_t>& lapHeartRates) {
    db().execute(
        "INSERT INTO training_sessions (id, type, integration, start_time, end_time, duration_seconds, device_id) "
        "VALUES (?, 'cycling', 'polar', 1714600000, 1714700000, 100000, -1)",
        {sql::toSql(id)});
    for (size_t i = 0; i < lapHeartRates.size(); ++i) {
      const int64_t start = 1714600000 + static_cast<int64_t>(i) * 3600;
      db().execute(
          "INSERT INTO training_session_laps (id, session_id, sub_session_id, start_time, end_time, duration_seconds, "
          "total_distance, hr_average, hr_max, calories_total) VALUES (?, ?, 'seg', ?, ?, 3600, 1000.5, ?, ?, 100)",
          {sql::toSql(id + "-lap" + std::to_string(i)), sql::toSql(id), sql::toSql(start), sql::toSql(start + 3600),
           sql::toSql(lapHeartRates[i]), sql::toSql(lapHeartRates[i] + 10)});
    }
  }
};

TEST_F(WorkbenchSessions, RecordsFollowTheRequestedIdsAndSkipUnknownOnes) {
  saved({.id = "a", .start = DateTime::utc(2024, 3, 15, 8), .lapCount = 2, .lapSeconds = 60});
  saved({.id = "b", .start = DateTime::utc(2024, 3, 16, 8), .lapCount = 3, .lapSeconds = 30, .withDevice = false});

  const auto records = getTrainingSessionsForWorkbench(db(), {"b", "a", "x"});

  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].id, "b");
  EXPECT_EQ(records[1].id, "a");
  const auto& a = records[1];
  EXPECT_EQ(a.type, "running");
  EXPECT_EQ(a.trainingIntegration, "garmin");
  ASSERT_TRUE(a.device.has_value());
  EXPECT_EQ(a.device->product, "fr965");
  EXPECT_FALSE(records[0].device.has_value());
  ASSERT_EQ(a.laps.size(), 2u);
  EXPECT_EQ(a.laps[0].id, "a::lap-1");  // as the save pipeline stores it
  EXPECT_LT(a.laps[0].startTime, a.laps[1].startTime);
  EXPECT_EQ(a.duration, std::chrono::seconds(120));
  // The sample at the first lap's end is also the second lap's first sample.
  EXPECT_EQ(a.laps[0].positionSamples.size(), 61u);
  EXPECT_EQ(a.laps[1].positionSamples.size(), 60u);
  EXPECT_TRUE(a.hasPositionSamples());
  EXPECT_TRUE(getTrainingSessionsForWorkbench(db(), {}).empty());
  EXPECT_TRUE(getTrainingSessionsForWorkbench(db(), {"x"}).empty());
}

TEST_F(WorkbenchSessions, SummaryComesFromTheLaps) {
  plainSession("hr", {150, 0, 161});
  plainSession("none", {});

  const auto records = getTrainingSessionsForWorkbench(db(), {"hr", "none"});

  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].hrAverage, 156);  // 155.5 rounds away from zero; the 0 lap is left out
  EXPECT_EQ(records[0].hrMax, 171);
  EXPECT_DOUBLE_EQ(records[0].totalDistance, 3001.5);
  EXPECT_EQ(records[0].caloriesTotal, 300);
  EXPECT_EQ(records[0].duration, std::chrono::seconds(3 * 3600));
  EXPECT_FALSE(records[0].hasPositionSamples());  // no samples stored: empty maps, records still load

  const auto& none = records[1];
  EXPECT_TRUE(none.laps.empty());
  EXPECT_EQ(none.totalDistance, 0);
  EXPECT_EQ(none.hrAverage, 0);
  EXPECT_EQ(none.duration, Duration{});
  const TrainingSession session = none.toTrainingSession();
  ASSERT_EQ(session.sessions.size(), 1u);
  EXPECT_EQ(session.sessions[0].id, "none_subsession");
  EXPECT_EQ(session.sessions[0].type, "Unknown");
  EXPECT_EQ(session.sessions[0].startTime, none.startTime);
  EXPECT_EQ(session.sessions[0].endTime, none.endTime);
}

TEST_F(WorkbenchSessions, LongIdListsStayBelowTheVariableLimit) {
  plainSession("needle", {140});
  std::vector<std::string> ids;
  for (int i = 0; i < 40000; ++i) ids.push_back("missing-" + std::to_string(i));
  ids.push_back("needle");

  const auto records = getTrainingSessionsForWorkbench(db(), ids);

  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].laps.size(), 1u);
}

TEST_F(WorkbenchSessions, ALapWithoutStartTimeFailsTheWholeCall) {
  plainSession("s", {140});
  db().execute("UPDATE training_session_laps SET start_time = NULL");
  EXPECT_ANY_THROW(getTrainingSessionsForWorkbench(db(), {"s"}));
}

TEST_F(WorkbenchSessions, DomainPrefixedMapCarriesTheCachedSeriesPerIntegration) {
  plainSession("p", {150});
  auto record = getTrainingSessionsForWorkbench(db(), {"p"}).at(0);
  IntSeries hr;
  hr.insert(DateTime::fromMillisecondsSinceEpoch(1714600000000), 120);
  hr.insert(DateTime::fromMillisecondsSinceEpoch(1714600001000), 121);
  record.cachedSamples.emplace();
  record.cachedSamples->set("hr", hr);

  const Json map = record.toMapDomainPrefixed();

  std::vector<std::string> leading;
  for (const auto& [key, _] : map.items()) {
    leading.push_back(key);
    if (leading.size() == 5) break;
  }
  EXPECT_EQ(leading, (std::vector<std::string>{"domainType", "id", "training.integration", "polar.training.id",
                                               "polar.training.type"}));
  EXPECT_EQ(map["domainType"], "training");
  EXPECT_EQ(map["polar.training.start_time"], int64_t{1714600000000});
  EXPECT_EQ(map["polar.training.duration_seconds"], 3600);
  EXPECT_EQ(map["polar.training.speed_avg"], 0.0);
  for (const char* key : {"training.device_name", "training.device_manufacturer", "training.device_type",
                          "training.device_serial_number"}) {
    ASSERT_TRUE(map.contains(key)) << key;
    EXPECT_TRUE(map[key].is_null()) << key;
  }
  const Json& samples = map.at("polar.training.hr_samples");
  ASSERT_EQ(samples.size(), 2u);
  EXPECT_EQ(samples[0]["time"], "1714600000000");
  EXPECT_EQ(samples[1]["value"], 121);
  EXPECT_EQ(map.items().begin().key(), "domainType");
}

TEST_F(WorkbenchSessions, PositionsAndLapsCarryOverToTheSessionForm) {
  saved({.id = "run", .lapCount = 2, .lapSeconds = 10});
  const auto record = getTrainingSessionsForWorkbench(db(), {"run"}).at(0);

  const Json map = record.toMapDomainPrefixed();
  const Json& positions = map.at("garmin.training.position_samples");
  ASSERT_EQ(positions.size(), 21u);  // the shared boundary sample appears under both laps
  EXPECT_TRUE(positions[0]["time"].is_string());
  EXPECT_NEAR(positions[0]["value"]["lat"].get<double>(), 60.0, 1e-9);
  EXPECT_EQ(map["training.device_name"], "fr965");

  const TrainingSession s = record.toTrainingSession();
  EXPECT_EQ(s.id, "run");
  EXPECT_EQ(s.integration, "garmin");
  ASSERT_EQ(s.sessions.size(), 1u);
  ASSERT_EQ(s.sessions[0].laps.size(), 2u);
  EXPECT_EQ(s.sessions[0].startTime, record.laps.front().startTime);
  EXPECT_EQ(s.sessions[0].endTime, record.laps.back().endTime);
  EXPECT_EQ(s.sessions[0].laps[0].positionSamples.size(), 11u);
  EXPECT_EQ(s.sessions[0].laps[1].subSessionId, "run::seg-1");
}

}  // namespace
}  // namespace kestrun
