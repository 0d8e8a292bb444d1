// Activity days: the three vendor formats, whole-day replacement in one transaction, both readers.
#include <gtest/gtest.h>

#include "core/data/duckdb/activity/activity_sample_reader.h"
#include "core/data/duckdb/activity/activity_sample_writer.h"
#include "core/kernel/errors.h"
#include "sample_store_fixture.h"
#include "support/temp_env.h"

namespace kestrun::testing {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;

class ActivitySamplesTest : public SampleStoreTest {
 protected:
  kestrun::test::ScopedTimeZone zone_{"Europe/Helsinki"};
  const DateTime day_ = DateTime::local(2024, 3, 1);
  int64_t rows() { return count("SELECT COUNT(*) FROM activity_samples"); }
};

DuckDbTimestamp wall(const DateTime& local) { return DuckDbTimestamp::ownForm(local); }

TEST(ActivitySampleFormats, OuraClassesAndMetItems) {
  kestrun::test::ScopedTimeZone zone("Europe/Helsinki");
  const DateTime start = DateTime::local(2024, 3, 1, 4);
  const auto s = ouraActivitySamples("1.5,x,2", " High ,dancing", start, 60);
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0], (ActivitySample{wall(start), 1.5, 4}));
  EXPECT_EQ(s[1], (ActivitySample{wall(start.add(seconds(120))), 2.0}));
  EXPECT_EQ(s[2], (ActivitySample{wall(start.add(minutes(5))), std::nullopt, 0}));
  EXPECT_EQ(ouraActivityClassCode("non_wear"), 5);
}

TEST(ActivitySampleFormats, PolarDropsMalformedItemsAndMergesByTime) {
  kestrun::test::ScopedTimeZone zone("Europe/Helsinki");
  const int64_t ms = DateTime::local(2024, 3, 1, 10).millisecondsSinceEpoch();
  const std::string t = std::to_string(ms), u = std::to_string(ms + 60'000);
  const auto s = polarActivitySamples(t + ";10," + u + ";1;2," + u + ";x," + u + ";12", t + ";1;30," + t + ";2;40");
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0], (ActivitySample{wall(DateTime::local(2024, 3, 1, 10)), {}, {}, 10, 2, 40}));
  EXPECT_EQ(s[1].steps, 12);
}

TEST(ActivitySampleFormats, GarminStopsAtTheFirstBadEntryAndKeepsWallClockTimes) {
  // Start 06:00 UTC with a +2 h offset: the samples are stored at 08:00 wall time onward.
  const int64_t start = DateTime::utc(2024, 3, 1, 6).secondsSinceEpoch();
  const auto s = garminActivitySamples(DateTime::local(2024, 3, 1), R"({"0": 60, "15": 61.7, "x": 5, "45": 70})",
                                       start, 7200);
  ASSERT_EQ(s.size(), 2u);
  EXPECT_EQ(s[0].timestamp, DuckDbTimestamp::utcForm(DateTime::utc(2024, 3, 1, 8)));
  EXPECT_EQ(s[1].hr, 61);
  EXPECT_TRUE(garminActivitySamples(DateTime::local(2024, 3, 1), "{not json", start, 0).empty());
}

TEST_F(ActivitySamplesTest, RewritingADayLeavesOnlyTheNewSamples) {
  saveOuraActivitySamples("o1", "1,2,3", "low", day_.add(std::chrono::hours(4)), 60);
  saveOuraActivitySamples("o1", "5", "", day_.add(std::chrono::hours(4)), 60);
  EXPECT_EQ(rows(), 1);
  saveGarminActivitySamples("g1", day_, R"({"0": 60})", 0, 0);
  saveGarminActivitySamples("g1", day_, "{}", 0, 0);
  EXPECT_EQ(rows(), 1);
}

TEST_F(ActivitySamplesTest, FailedInsertKeepsTheDayAndReachesTheCaller) {
  const int64_t ms = DateTime::local(2024, 3, 1, 10).millisecondsSinceEpoch();
  savePolarActivitySamples(day_, std::to_string(ms) + ";100", "");
  LogCapture log;
  EXPECT_ANY_THROW(savePolarActivitySamples(day_, std::to_string(ms) + ";70000", ""));
  EXPECT_TRUE(log.contains("Failed to write Polar samples to DuckDB: "));
  EXPECT_EQ(count("SELECT steps FROM activity_samples"), 100);
  EXPECT_EQ(std::get<std::string>(connection().query("SELECT sqlite_activity_id FROM activity_mapping").rows[0][0]),
            "2024-03-01T00:00:00.000");
}

TEST_F(ActivitySamplesTest, RangeReaderGroupsByWallClockDay) {
  const DateTime late = DateTime::local(2024, 3, 1, 23, 30);
  saveOuraActivitySamples("o1", "1.5", "medium", late, 60);
  saveGarminActivitySamples("g1", day_, R"({"0": 60})", 0, 0);
  connection().execute(
      "INSERT INTO activity_samples (duckdb_activity_id, timestamp) VALUES (1, TIMESTAMP '2024-03-02 01:00:00')");
  const auto days = getActivitySamplesForRange(day_, day_.addDays(2), "oura");
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days.at(day_), (std::vector<ActivityRangeEntry>{{late, "met", 1.5}, {late, "activity_class", 3}}));
  EXPECT_TRUE(days.at(day_.addDays(1)).empty());
}

TEST_F(ActivitySamplesTest, ManyDaysReaderAnswersEveryRequestedDayOnly) {
  const int64_t ms = DateTime::local(2024, 3, 1, 10).millisecondsSinceEpoch();
  savePolarActivitySamples(day_, std::to_string(ms) + ";120," + std::to_string(ms + 86'400'000) + ";5", "");
  const auto got = getMultipleActivitySamplesFromDuckDB(*service_, {day_, day_.addDays(2)}, "polar");
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got.at(day_).stepSamples, (std::map<DateTime, int>{{DateTime::local(2024, 3, 1, 10), 120}}));
  EXPECT_EQ(got.at(day_.addDays(2)), ActivitySamplesData{});
}

TEST_F(ActivitySamplesTest, WithoutAStoreWritersSkipAndReadersAnswerEmptyOrRefuse) {
  service_->close();
  EXPECT_NO_THROW(saveOuraActivitySamples("o1", "1", "", day_, 60));
  EXPECT_TRUE(getActivitySamplesForRange(day_, day_.addDays(1), "oura").empty());
  EXPECT_THROW(getMultipleActivitySamplesFromDuckDB(*service_, {day_}, "oura"), StateError);
  ServiceContainer::instance().remove<AbstractDuckDbService>();
  EXPECT_NO_THROW(saveOuraActivitySamples("o1", "1", "", day_, 60));
  EXPECT_TRUE(getActivitySamplesForRange(day_, day_.addDays(1), "oura").empty());
  service_->initialize();
}

}  // namespace
}  // namespace kestrun::testing
