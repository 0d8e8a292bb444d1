// Heart-rate, step and MET series: the two time forms, upserts, duplicates, ranges and a missing store.
#include <gtest/gtest.h>

#include "core/data/duckdb/heart_rate_samples.h"
#include "core/data/duckdb/sample_store_access.h"
#include "core/data/duckdb/step_met_samples.h"
#include "core/kernel/errors.h"
#include "sample_store_fixture.h"
#include "support/temp_env.h"

namespace kestrun::testing {
namespace {

class HrStepMetTest : public SampleStoreTest {
 protected:
  void SetUp() override {
    SampleStoreTest::SetUp();
    setSampleStoreTimingSink([](const std::string&) {});
  }
  void TearDown() override {
    setSampleStoreTimingSink({});
    SampleStoreTest::TearDown();
  }
  std::string stored(const std::string& table, const std::string& where = "true") {
    auto rows = connection().query("SELECT CAST(timestamp AS VARCHAR) FROM " + table + " WHERE " + where).rows;
    return rows.empty() ? "" : std::get<std::string>(rows[0][0]);
  }
  kestrun::test::ScopedTimeZone zone_{"Europe/Helsinki"};
};

ContinuousHrData group(std::string source, std::map<DateTime, int> data) {
  return ContinuousHrData{std::move(data), DateTime::local(2024, 3, 1), std::move(source)};
}

TEST_F(HrStepMetTest, WritersStoreTheirOwnTimeForm) {
  const DateTime local = DateTime::local(2024, 3, 1, 10, 0);  // 08:00 UTC in winter
  saveHrSamples({group("apple_health", {{local, 60}})});
  saveContinuousHrSamples({group("polar", {{local, 61}})});
  saveStepSamples({{"polar", local, 120.9}});
  saveMetSamples({{"polar", local, 1.5}});
  EXPECT_EQ(stored("hr_samples", "source = 4"), "2024-03-01 08:00:00");
  EXPECT_EQ(stored("hr_samples", "source = 0"), "2024-03-01 10:00:00");
  EXPECT_EQ(stored("step_samples"), "2024-03-01 10:00:00");
  EXPECT_EQ(stored("met_samples"), "2024-03-01 10:00:00");
  EXPECT_EQ(count("SELECT steps FROM step_samples"), 120);
}

TEST_F(HrStepMetTest, UpsertsReplaceAndDuplicatesInOneBatchKeepTheLast) {
  const DateTime t = DateTime::utc(2024, 3, 1, 8);
  saveHrSamples({group("apple_health", {{t, 60}, {t.add(std::chrono::seconds(5)), 62}})});
  saveHrSamples({group("apple_health", {{t, 70}}), group("apple_health", {{t, 71}})});
  EXPECT_EQ(count("SELECT COUNT(*) FROM hr_samples"), 2);
  EXPECT_EQ(count("SELECT hr FROM hr_samples WHERE timestamp = TIMESTAMP '2024-03-01 08:00:00'"), 71);

  saveStepSamples({{"polar", t, 10}, {"oura", t, 3}, {"polar", t, 12}});
  EXPECT_EQ(count("SELECT COUNT(*) FROM step_samples"), 2);
  EXPECT_EQ(count("SELECT steps FROM step_samples WHERE integration = 0"), 12);
  saveMetSamples({{"polar", t, 1.0}, {"polar", t, 2.5}});
  EXPECT_EQ(getMetSamplesForRange(t, t.add(std::chrono::seconds(1))).at(0).met, 2.5);
}

TEST_F(HrStepMetTest, StrictWriterFailsOnBadValuesAndKeepsWhatWasStored) {
  const DateTime t = DateTime::utc(2024, 3, 1, 8);
  saveHrSamples({group("polar", {{t, 60}})});
  LogCapture log;
  EXPECT_THROW(saveHrSamples({group("polar", {{t, 61}, {t.add(std::chrono::seconds(1)), 300}})}), RangeError);
  EXPECT_TRUE(log.contains("Failed to save HR samples to DuckDB"));
  EXPECT_EQ(count("SELECT hr FROM hr_samples"), 60);
  // The lenient writers only log.
  saveStepSamples({{"polar", t, 70000}});
  EXPECT_TRUE(log.contains("Failed to write step samples to DuckDB: "));
  EXPECT_EQ(count("SELECT COUNT(*) FROM step_samples"), 0);
}

TEST_F(HrStepMetTest, RangeReadersIncludeStartExcludeEndAndFilterTheirSource) {
  const DateTime start = DateTime::utc(2024, 3, 1, 8);
  const DateTime end = start.add(std::chrono::minutes(10));
  saveHrSamples({group("garmin", {{start, 60}, {start.add(std::chrono::minutes(5)), 65}, {end, 70}}),
                 group("polar", {{start, 90}})});
  const auto hr = getHrSamplesForRange(start, end, "garmin");
  ASSERT_EQ(hr.size(), 2u);
  EXPECT_EQ(hr[0], (HrSampleRecord{"garmin", start, 60}));
  EXPECT_EQ(hr[1].hr, 65);

  saveStepSamples({{"polar", start, 5}, {"oura", start, 6}, {"polar", end, 7}});
  const auto steps = getStepSamplesForRange(start, end);
  ASSERT_EQ(steps.size(), 1u);
  EXPECT_EQ(steps[0], (StepSampleRecord{"polar", start, 5}));
}

TEST_F(HrStepMetTest, AppleHealthRowsGroupByTheirUtcDay) {
  const DateTime d1 = DateTime::utc(2024, 3, 1, 23, 30);
  const DateTime d2 = DateTime::utc(2024, 3, 2, 0, 30);
  saveHrSamples({group("apple_health", {{d2, 62}, {d1, 61}, {d1.add(std::chrono::minutes(1)), 63}}),
                 group("garmin", {{d1, 99}})});
  const auto byDay = getHrSamplesByDate(DateTime::utc(2024, 3, 1), DateTime::utc(2024, 3, 3));
  ASSERT_EQ(byDay.size(), 2u);
  const auto& first = byDay.at(DateTime::utc(2024, 3, 1));
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[0].hr, 61);
  EXPECT_EQ(first[1].hr, 63);
  EXPECT_EQ(byDay.at(DateTime::utc(2024, 3, 2)).at(0).source, "apple_health");
}

TEST(HrStepMetWithoutStore, WritersSkipOrFailAndReadersAnswerEmpty) {
  ServiceContainer::instance().remove<AbstractDuckDbService>();
  const DateTime t = DateTime::utc(2024, 3, 1, 8);
  saveHrSamples({});
  saveHrSamples({group("polar", {})});
  try {
    saveHrSamples({group("polar", {{t, 60}})});
    FAIL();
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(), "DuckDB is unavailable; HR samples cannot be stored");
  }
  EXPECT_NO_THROW(saveContinuousHrSamples({group("polar", {{t, 60}})}));
  EXPECT_NO_THROW(saveStepSamples({{"polar", t, 1}}));
  EXPECT_NO_THROW(saveMetSamples({{"polar", t, 1}}));
  EXPECT_TRUE(getHrSamplesForRange(t, t, "polar").empty());
  EXPECT_TRUE(getHrSamplesByDate(t, t).empty());
  EXPECT_TRUE(getStepSamplesForRange(t, t).empty());
  EXPECT_TRUE(getMetSamplesForRange(t, t).empty());
}

}  // namespace
}  // namespace kestrun::testing
