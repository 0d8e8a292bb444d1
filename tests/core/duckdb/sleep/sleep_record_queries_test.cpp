// Records read back by range, day and id over the fixture's four nights.
#include <gtest/gtest.h>

#include <chrono>
#include <future>

#include "core/features/sleep/data/queries/sleep_record_queries.h"
#include "core/features/sleep/data/queries/vendor_sleep_queries.h"
#include "core/kernel/errors.h"
#include "sleep_fixture.h"

namespace kestrun::testing {
namespace {

class SleepQueries : public SleepStoresTest {
 protected:
  void SetUp() override {
    SleepStoresTest::SetUp();
    storeOneNightPerSource();
  }
  static std::vector<std::string> ids(const std::vector<Sleep>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) out.push_back(r.id);
    return out;
  }
};

TEST_F(SleepQueries, RangeGivesEverySourceLatestEndFirst) {
  const auto all = getSleepForRange(db(), march(6), march(7, 23, 59, 59));
  EXPECT_EQ(ids(all), (std::vector<std::string>{"oura-1", "garmin-1", "2024-03-07-polar", "apple-1"}));
  // Range records carry no stored series: Garmin's heart rate stays 0 and Oura's stages come from its row.
  EXPECT_EQ(all[1].hrAvg, 0);
  EXPECT_TRUE(all[1].hypnogram.empty());
  EXPECT_EQ(all[0].hypnogram.size(), 6u);
}

TEST_F(SleepQueries, WindowsPerSource) {
  struct Case {
    std::optional<std::string> integration;
    DateTime start, end;
    std::vector<std::string> ids;
  };
  const std::vector<Case> cases = {
      // Polar by its start: a night starting 22:30 the evening before is not on the 7th.
      {"polar", march(7), march(7, 23, 59, 59), {}},
      {"polar", march(6), march(6, 23, 59, 59), {"2024-03-07-polar"}},
      // Oura and Apple Health by their end, up to a day after the range.
      {"oura", march(5), march(6, 12), {"oura-1"}},
      {"apple_health", march(5), march(6, 12), {"apple-1"}},
      {"oura", march(5), march(6, 6), {}},
      // Garmin by calendar date.
      {"garmin", march(7, 12), march(7, 13), {"garmin-1"}},
      {"garmin", march(6), march(6, 23, 59), {}},
      {"intervals", march(1), march(31), {}},
      {"strava", march(1), march(31), {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ids(getSleepForRange(db(), c.start, c.end, {c.integration, false})), c.ids)
        << c.integration.value_or("all") << " " << c.start.toString();
}

TEST_F(SleepQueries, LongSleepOnlyConcernsOuraAlone) {
  OuraTables(db()).upsertSleep(ouraSleep("oura-nap", march(7, 14, 0), march(7, 14, 40), "sleep").toCompanion());
  EXPECT_EQ(ids(getSleepForRange(db(), march(7), march(7), {"oura", true})), (std::vector<std::string>{"oura-1"}));
  EXPECT_EQ(getSleepForRange(db(), march(7), march(7), {"oura", false}).size(), 2u);
  EXPECT_EQ(getSleepForRange(db(), march(6), march(6, 23, 59, 59), {"polar", true}).size(), 1u);
}

TEST_F(SleepQueries, DateGivesOuraNightsEndingThatDayAndTheNext) {
  OuraTables(db()).upsertSleep(ouraSleep("oura-2", march(7, 23, 0), march(8, 7, 0)).toCompanion());
  EXPECT_EQ(ids(getSleepForDate(db(), march(7, 15), "oura")), (std::vector<std::string>{"oura-2", "oura-1"}));
  EXPECT_EQ(ids(getSleepForDate(db(), march(8), "oura")), (std::vector<std::string>{"oura-2"}));
}

TEST_F(SleepQueries, ByIdWithStoredSeries) {
  struct Case {
    std::string id;
    std::optional<std::string> integration;
    std::optional<std::string> expected;
  };
  OuraTables(db()).upsertSleep(ouraSleep("garmin-1", march(9, 23, 0), march(10, 7, 0)).toCompanion());
  for (const Case& c : std::vector<Case>{{"2024-03-07-polar", std::nullopt, "polar"},
                                         {"2024-03-07-polar", "POLAR", "polar"},
                                         {"2024-03-07", "Polar", "polar"},
                                         {"garmin-1", std::nullopt, "oura"},  // Oura is asked before Garmin
                                         {"garmin-1", "garmin", "garmin"},
                                         {"apple-1", std::nullopt, "apple_health"},
                                         {"apple-1", "oura", std::nullopt},
                                         {"apple-1", "intervals", std::nullopt},
                                         {"missing", std::nullopt, std::nullopt}}) {
    const auto found = getSleepById(db(), c.id, c.integration);
    EXPECT_EQ(found ? std::optional<std::string>(found->integration) : std::nullopt, c.expected) << c.id;
  }
  const auto garmin = getSleepById(db(), "garmin-1", "garmin");
  EXPECT_EQ(garmin->hrAvg, 51);
  EXPECT_EQ(garmin->hrSamples.size(), 2u);
  EXPECT_EQ(garmin->hypnogram.size(), 2u);
}

TEST_F(SleepQueries, ByIdWithoutASampleStoreStillGivesTheRecord) {
  service_->close();
  auto garmin = getSleepById(db(), "garmin-1", "garmin");
  ASSERT_TRUE(garmin);
  EXPECT_TRUE(garmin->hrSamples.empty());
  EXPECT_EQ(garmin->hrAvg, 0);

  ServiceContainer::instance().remove<AbstractDuckDbService>();
  EXPECT_TRUE(getSleepById(db(), "oura-1"));
  // A loader that fails leaves the record without series; the lookup goes on.
  const auto failing = [](const std::string&, const std::string&) -> std::optional<SleepSamplesData> {
    throw StateError("DuckDB is not initialized");
  };
  EXPECT_EQ(getSleepById(db(), "oura-1", std::nullopt, failing)->hypnogram.size(), 6u);
  ServiceContainer::instance().put<AbstractDuckDbService>(service_);
}

TEST_F(SleepQueries, AnOuraRowThatCannotBeMappedFailsTheQueryInsteadOfHangingIt) {
  auto broken = ouraSleep("oura-broken", march(7, 1, 0), march(7, 5, 0));
  broken.day = "not a day";
  OuraTables(db()).upsertSleep(broken.toCompanion());
  for (const auto& options : {SleepRangeOptions{"oura", false}, SleepRangeOptions{}}) {
    auto query = std::async(std::launch::async, [&] { return getSleepForRange(db(), march(6), march(7), options); });
    ASSERT_EQ(query.wait_for(std::chrono::seconds(2)), std::future_status::ready);
    EXPECT_THROW(query.get(), FormatError);
  }
  // Mapping on the worker answers every record when all rows map.
  EXPECT_EQ(mapOuraRowsOnWorker({ouraSleep("a", march(6, 23), march(7, 7))}).size(), 1u);
  EXPECT_TRUE(getOuraSleepForRange(db(), march(20), march(21)).empty());
}

}  // namespace
}  // namespace kestrun::testing
