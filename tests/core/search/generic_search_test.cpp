#include "core/data/search/generic_search.h"

#include <gtest/gtest.h>

#include "core/data/database/generated/oura_polar_tables.h"
#include "core/data/database/generated/planning_tables.h"
#include "core/data/database/generated/training_tables.h"
#include "core/database/database_fixture.h"
#include "core/kernel/clock.h"

namespace kestrun {
namespace {

TEST(GenerateSearchPatterns, DateFormsAndCounts) {
  const DateTime now = DateTime::local(2024, 6, 1);
  struct Case {
    const char* text;
    size_t count;
  };
  for (const Case& c : {Case{"5.3.2024", 9}, Case{"5-3-2024", 9}, Case{"5.3", 88}, Case{"31-12", 88},
                        Case{"2024-03-05", 1}, Case{"", 1}, Case{"run", 1}})
    EXPECT_EQ(generateSearchPatterns(c.text, now).size(), c.count) << c.text;

  EXPECT_EQ(generateSearchPatterns("5.3.2024", now),
            (std::vector<std::string>{"%5.3.2024%", "%2024-3-5%", "%2024/3/5%", "%5-3-2024%", "%5/3/2024%",
                                      "%2024-03-05%", "%2024/03/05%", "%05-03-2024%", "%05/03/2024%"}));
  const auto dayMonth = generateSearchPatterns("5.3", now);
  EXPECT_EQ(dayMonth.front(), "%2019-3-5%");
  EXPECT_EQ(dayMonth.back(), "%05/03/2029%");
  EXPECT_EQ(std::count(dayMonth.begin(), dayMonth.end(), "%5.3%"), 0);
  EXPECT_EQ(generateSearchPatterns("", now), std::vector<std::string>{"%%"});
}

class GenericSearchTest : public testing::DatabaseTest {
 protected:
  void session(const std::string& id, const std::string& type, const DateTime& start) {
    TrainingSessionEntity s;
    s.id = id;
    s.type = type;
    s.integration = "garmin";
    s.day = std::to_string(start.year()) + "-" + (start.month() < 10 ? "0" : "") + std::to_string(start.month()) +
            "-" + (start.day() < 10 ? "0" : "") + std::to_string(start.day());
    s.startTime = start;
    s.endTime = start.add(std::chrono::hours(1));
    s.durationSeconds = 3600;
    s.totalDistance = 10000.0;
    s.hrAverage = 150;
    s.deviceId = kPlaceholderDeviceId;
    TableRef<TrainingSessionsTable>(db()).insertRecord(s);
  }
  void kind(const std::string& id, const std::string& code, const std::string& name) {
    AbstractTag a{id, code, name, "kestrun", "#FF0000"};
    TableRef<AbstractTagsTable>(db()).insertRecord(a);
  }
  void tag(const std::string& id, const std::string& kindId, const DateTime& dayStart,
           std::optional<std::string> session = {}) {
    Tag t;
    t.id = id;
    t.abstractTagId = kindId;
    t.startTime = dayStart;
    t.endTime = dayStart.add(std::chrono::hours(23));
    t.startDay = dayStart;
    t.endDay = dayStart;
    t.sessionId = std::move(session);
    t.integration = "kestrun";
    TableRef<TagsTable>(db()).insertRecord(t);
  }
  static std::vector<std::string> ids(const std::vector<Json>& results) {
    std::vector<std::string> out;
    for (const auto& r : results) out.push_back(r["id"].get<std::string>());
    return out;
  }
};

TEST_F(GenericSearchTest, NewestFirstWithSessionAndDayTags) {
  session("run-1", "running", DateTime::local(2024, 3, 5, 7, 30));
  session("run-2", "running", DateTime::local(2024, 3, 8, 7, 30));
  session("ride-1", "cycling", DateTime::local(2024, 3, 6, 7, 30));
  OuraSleep sleep;
  sleep.id = "sleep-1";
  sleep.type = "long_sleep";
  sleep.day = "2024-03-07";
  sleep.totalSleepDuration = 25000;
  sleep.sleepScore = 80;
  sleep.bedtimeStart = DateTime::local(2024, 3, 6, 23);
  TableRef<OuraSleepsTable>(db()).insertRecord(sleep);
  kind("k-race", "race", "Race");
  kind("k-sick", "sick", "Sick");
  tag("t-session", "k-race", DateTime::local(2024, 3, 5), "run-1");
  tag("t-day", "k-sick", DateTime::local(2024, 3, 5));

  const auto results = performGenericSearch(db(), "running");
  EXPECT_EQ(ids(results), (std::vector<std::string>{"run-2", "run-1"}));
  const Json& run1 = results[1];
  EXPECT_EQ(run1["resultType"], "training");
  EXPECT_EQ(run1["startTime"], "2024-03-05T07:30:00.000");
  EXPECT_EQ(run1["distance"], 10000.0);
  EXPECT_EQ(run1["avgHeartRate"], 150);
  ASSERT_EQ(run1["tags"].size(), 3u);  // the session's tag, then the day's (the session tag is dated that day too)
  EXPECT_EQ(run1["tags"][0]["id"], "t-session");
  EXPECT_EQ(run1["tags"][0]["type"], "tag");
  EXPECT_EQ(results[0]["tags"].size(), 0u);

  const auto all = performGenericSearch(db(), "");
  EXPECT_EQ(ids(all), (std::vector<std::string>{"run-2", "sleep-1", "ride-1", "run-1"}));
  EXPECT_EQ(all[1]["resultType"], "sleep");
  EXPECT_EQ(all[1]["providerKey"], "integration:oura");
  EXPECT_EQ(all[1]["providerLabel"], "Oura");
}

TEST_F(GenericSearchTest, TagsFindSessionsByLinkAndByTimeRange) {
  session("linked", "running", DateTime::local(2024, 4, 1, 8));
  session("in-range", "cycling", DateTime::local(2024, 4, 2, 8));
  session("other", "cycling", DateTime::local(2024, 5, 2, 8));
  kind("k-camp", "camp", "Training Camp");
  tag("t1", "k-camp", DateTime::local(2024, 1, 1), "linked");
  tag("t2", "k-camp", DateTime::local(2024, 4, 2));
  const auto results = performGenericSearch(db(), "camp");
  EXPECT_EQ(ids(results), (std::vector<std::string>{"in-range", "linked"}));
}

TEST_F(GenericSearchTest, ControllerReplacesResultsAndSignals) {
  session("run-1", "running", DateTime::local(2024, 3, 5, 7, 30));
  SearchController controller(db());
  int emitted = 0;
  QObject::connect(&controller, &SearchController::resultsChanged, [&] { ++emitted; });
  controller.search("run");
  EXPECT_EQ(ids(controller.results()), std::vector<std::string>{"run-1"});
  controller.search("nothing matches this");
  EXPECT_TRUE(controller.results().empty());
  EXPECT_EQ(emitted, 2);
}

TEST_F(GenericSearchTest, DatesMatchTheStoredDay) {
  session("d1", "running", DateTime::local(2024, 3, 5, 7));
  session("d2", "running", DateTime::local(2024, 3, 6, 7));
  EXPECT_EQ(ids(performGenericSearch(db(), "5.3.2024")), std::vector<std::string>{"d1"});
}

}  // namespace
}  // namespace kestrun
