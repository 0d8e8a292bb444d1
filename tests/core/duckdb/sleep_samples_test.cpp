// Sleep series: vendor formats, batch replacement, phase codes and both readers.
#include <gtest/gtest.h>

#include <functional>

#include "core/data/duckdb/sleep/sleep_sample_reader.h"
#include "core/data/duckdb/sleep/sleep_sample_sources.h"
#include "core/data/duckdb/sleep/sleep_sample_writer.h"
#include "sample_store_fixture.h"
#include "support/temp_env.h"

namespace kestrun::testing {
namespace {

using std::chrono::minutes;
using std::chrono::seconds;
using P = SleepPhase;

const DateTime kStart = DateTime::utc(2024, 3, 1, 22);

class SleepSamplesTest : public SampleStoreTest {
 protected:
  SleepSamplesData read(const std::string& source, const std::string& id) {
    return getSleepSamplesFromDuckDB(*service_, {source, id});
  }
  int64_t rows() { return count("SELECT COUNT(*) FROM sleep_samples"); }
};

TEST_F(SleepSamplesTest, GarminBatchReplacesOnlyItsColumns) {
  saveGarminSleepSamples("g1", R"({"0": 40, "60": 42})", R"({"0": 20})", R"({"0": 50, "60": 52})",
                         R"({"0": "light", "60": 3})", R"({"0": 14.5})", R"({"0": 97})", kStart);
  saveGarminSleepSamples("g1", std::nullopt, std::nullopt, R"({"120": 55})", std::nullopt, std::nullopt, std::nullopt,
                         kStart);
  const auto d = read("garmin", "g1");
  EXPECT_EQ(d.hrSamples, (std::map<DateTime, int>{{kStart.toLocal().add(seconds(120)), 55}}));
  EXPECT_EQ(d.hrvSamples.size(), 2u);
  EXPECT_EQ(d.stressSamples.at(kStart), 20);
  EXPECT_EQ(d.sleepPhaseSamples.at(kStart.add(seconds(60))), P::rem);
  EXPECT_EQ(d.sleepPhaseSamples.at(kStart), P::light);
  EXPECT_EQ(d.breathingSamples.at(kStart), 14.5);
  EXPECT_EQ(d.spo2Samples.at(kStart), 97);
  EXPECT_EQ(rows(), 3);
}

TEST_F(SleepSamplesTest, EmptySeriesClearsItsColumnAndDropsRowsLeftEmpty) {
  saveGarminSleepSamples("g1", R"({"0": 40})", std::nullopt, R"({"0": 50, "60": 52})", std::nullopt, std::nullopt,
                         std::nullopt, kStart);
  saveGarminSleepSamples("g1", std::nullopt, std::nullopt, "{}", std::nullopt, std::nullopt, std::nullopt, kStart);
  const auto d = read("garmin", "g1");
  EXPECT_TRUE(d.hrSamples.empty());
  EXPECT_EQ(d.hrvSamples.size(), 1u);
  EXPECT_EQ(rows(), 1);
  // Running a call twice leaves what running it once leaves.
  saveGarminSleepSamples("g1", std::nullopt, std::nullopt, "", std::nullopt, std::nullopt, std::nullopt, kStart);
  EXPECT_EQ(read("garmin", "g1"), d);
}

TEST_F(SleepSamplesTest, PolarHypnogramRoundTripsUnchanged) {
  const int64_t t = kStart.millisecondsSinceEpoch();
  auto at = [&](int minutesIn) { return std::to_string(t + minutesIn * 60'000); };
  savePolarSleepSamples("p1", at(0) + ";55," + at(1) + ";56", std::nullopt, R"({")" + at(0) + R"(": "13.5"})",
                        at(0) + ";0," + at(5) + ";1," + at(10) + ";2," + at(15) + ";3");
  const auto d = read("polar", "p1");
  const DateTime s = kStart.toLocal();
  EXPECT_EQ(d.sleepPhaseSamples, (std::map<DateTime, SleepPhase>{{s, P::rem},
                                                                  {s.add(minutes(5)), P::deep},
                                                                  {s.add(minutes(10)), P::light},
                                                                  {s.add(minutes(15)), P::awake}}));
  EXPECT_EQ(d.hrSamples.size(), 2u);
  EXPECT_EQ(d.breathingSamples.at(s), 13.5);
}

TEST_F(SleepSamplesTest, OuraSeriesFollowTheirIntervals) {
  OuraSleepSeries s;
  s.heartRate = "55, null,,57";
  s.heartRateStart = kStart;
  s.heartRateIntervalSeconds = 300;
  s.bedtimeStart = kStart;
  s.phases = "4421";
  s.movement = "1x2";
  saveOuraSleepSamples("o1", s);
  const auto d = read("oura", "o1");
  const DateTime l = kStart.toLocal();  // readers answer local date-times
  EXPECT_EQ(d.hrSamples, (std::map<DateTime, int>{{l, 55}, {l.add(seconds(900)), 57}}));
  EXPECT_EQ(d.sleepPhaseSamples, (std::map<DateTime, SleepPhase>{{l, P::deep},
                                                                  {l.add(minutes(5)), P::deep},
                                                                  {l.add(minutes(10)), P::light},
                                                                  {l.add(minutes(15)), P::rem}}));
  EXPECT_EQ(d.movementSamples, (std::map<DateTime, double>{{l, 1.0}, {l.add(seconds(60)), 2.0}}));
}

TEST_F(SleepSamplesTest, AppleHealthPhasesAndTimesStoredAsUtc) {
  kestrun::test::ScopedTimeZone zone("Europe/Helsinki");
  const DateTime local = DateTime::local(2024, 3, 1, 23, 15);
  saveAppleHealthSleepSamples("a1", {{0, local}, {3, local.add(minutes(1))}}, std::nullopt, {{{61, local}}});
  EXPECT_EQ(std::get<std::string>(connection().query("SELECT CAST(MIN(timestamp) AS VARCHAR) FROM sleep_samples").rows[0][0]),
            "2024-03-01 21:15:00");
  const auto d = read("apple_health", "a1");
  EXPECT_EQ(d.sleepPhaseSamples.at(local), P::rem);
  EXPECT_EQ(d.sleepPhaseSamples.at(local.add(minutes(1))), P::awake);
  EXPECT_EQ(d.hrSamples.begin()->first.hour(), 23);
  EXPECT_FALSE(d.hrSamples.begin()->first.isUtc());
}

TEST_F(SleepSamplesTest, FailedBatchKeepsTheEarlierSeries) {
  saveGarminSleepSamples("g1", std::nullopt, std::nullopt, R"({"0": 50})", std::nullopt, std::nullopt, std::nullopt,
                         kStart);
  EXPECT_ANY_THROW(saveGarminSleepSamples("g1", std::nullopt, std::nullopt, R"({"0": 300})", std::nullopt, std::nullopt,
                                          std::nullopt, kStart));
  EXPECT_ANY_THROW(saveGarminSleepSamples("g2", std::nullopt, std::nullopt, R"({"0": 300})", std::nullopt, std::nullopt,
                                          std::nullopt, kStart));
  EXPECT_EQ(read("garmin", "g1").hrSamples.at(kStart), 50);
  EXPECT_EQ(count("SELECT COUNT(*) FROM sleep_mapping"), 1);
}

TEST(SleepSampleFormats, GarminTimeKeys) {
  const auto b = garminSleepBatch("g", std::nullopt, std::nullopt, R"({"3600": 50, "1709330400000": 51, "-60": 49})",
                                  std::nullopt, std::nullopt, std::nullopt, kStart);
  EXPECT_EQ(b.hr.at(DateTime::utc(2024, 3, 1, 23)), 50);
  EXPECT_EQ(b.hr.at(DateTime::fromMillisecondsSinceEpoch(1709330400000, true)), 51);
  EXPECT_EQ(b.hr.at(DateTime::utc(2024, 3, 1, 21, 59)), 49);
  EXPECT_EQ(garminSleepBatch("g", {}, {}, {}, R"({"0": "REM"})", {}, {}, kStart).sleepPhase.at(kStart), 3);
}

TEST(SleepSampleFormats, BadInputNamesTheSeriesAndTheValue) {
  using Call = std::function<void()>;
  const std::optional<std::string> none;
  auto garmin = [&](std::optional<std::string> hr, std::optional<std::string> levels) {
    return [=] { garminSleepBatch("g", none, none, hr, levels, none, none, kStart); };
  };
  auto polarHr = [&](std::string text) { return [=] { polarSleepBatch("p", text, none, none, none); }; };
  auto oura = [&](OuraSleepSeries s) { return [=] { ouraSleepBatch("o", s); }; };
  OuraSleepSeries hrWithoutStart;
  hrWithoutStart.heartRate = "50";
  OuraSleepSeries badPhase;
  badPhase.bedtimeStart = kStart;
  badPhase.phases = "44x1";
  OuraSleepSeries phasesWithoutBedtime;
  phasesWithoutBedtime.phases = "1";
  OuraSleepSeries badHr = hrWithoutStart;
  badHr.heartRate = "50,x";
  badHr.heartRateStart = kStart;
  badHr.heartRateIntervalSeconds = 5;
  OuraSleepSeries movementWithoutStart;
  movementWithoutStart.movement = "12";

  const std::vector<std::pair<Call, std::string>> cases = {
      {garmin(std::nullopt, R"({"0": 4})"), "Invalid Garmin sleep phase: 4"},
      {garmin(std::nullopt, R"({"0": "2"})"), "Invalid Garmin sleep phase: 2"},
      {garmin(R"({"x": 50})", std::nullopt), "Invalid Garmin timestamp: x"},
      {garmin(R"({"0": null})", std::nullopt), "Invalid Garmin heart rate value: null"},
      {garmin(R"([1])", std::nullopt), "Garmin heart rate payload must be an object"},
      {polarHr("1;2;3"), "Invalid Polar heart rate sample: 1;2;3"},
      {polarHr("abc;2"), "Invalid Polar heart rate timestamp: abc"},
      {polarHr("1000;fast"), "Invalid Polar heart rate value: fast"},
      {[&] { polarSleepBatch("p", none, none, none, "1000;7"); }, "Invalid Polar hypnogram value: 7"},
      {oura(hrWithoutStart), "Oura heart rate samples require a start time and interval"},
      {oura(badHr), "Invalid Oura heart rate sample at index 1: x"},
      {oura(badPhase), "Invalid Oura sleep phase at index 2: x"},
      {oura(phasesWithoutBedtime), "Oura sleep phases require bedtime_start"},
      {oura(movementWithoutStart), "Oura movement samples require a start time"},
  };
  for (const auto& [call, message] : cases) {
    try {
      call();
      ADD_FAILURE() << "no error for: " << message;
    } catch (const SleepSamplesFormatException& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
  try {
    garmin(R"({"0": )", std::nullopt)();
    ADD_FAILURE();
  } catch (const SleepSamplesFormatException& e) {
    EXPECT_EQ(std::string(e.what()).rfind("Invalid Garmin heart rate payload: ", 0), 0u) << e.what();
  }
}

TEST(SleepSampleStorage, MissingStoreIsReportedOnlyForBatchesWithColumns) {
  ServiceContainer::instance().remove<AbstractDuckDbService>();
  EXPECT_NO_THROW(savePolarSleepSamples("p", std::nullopt, std::nullopt, std::nullopt, std::nullopt));
  try {
    savePolarSleepSamples("p", "", std::nullopt, std::nullopt, std::nullopt);
    FAIL();
  } catch (const SleepSamplesStorageUnavailableException& e) {
    EXPECT_STREQ(e.what(), "DuckDB is not registered; sleep series cannot be stored");
  }
  auto closed = std::make_shared<DuckDBService>();
  ServiceContainer::instance().put<AbstractDuckDbService>(closed);
  try {
    savePolarSleepSamples("p", "", std::nullopt, std::nullopt, std::nullopt);
    FAIL();
  } catch (const SleepSamplesStorageUnavailableException& e) {
    EXPECT_STREQ(e.what(), "DuckDB is not initialized; sleep series cannot be stored");
  }
  ServiceContainer::instance().remove<AbstractDuckDbService>();
  EXPECT_EQ(formatSleepTimestampForDuckDb(DateTime::utc(2024, 3, 1, 22, 15)), "2024-03-01T22:15:00.000Z");
}

TEST(SleepPhaseCodes, OneTablePerSourceForWritersAndReaders) {
  struct Case {
    const char* source;
    int code;
    SleepPhase phase;
  };
  for (const Case& c : {Case{"garmin", 3, P::rem}, {"garmin", 0, P::awake}, {"oura", 1, P::rem}, {"oura", 4, P::deep},
                        {"oura", 3, P::light}, {"apple_health", 0, P::rem}, {"polar", 0, P::rem}, {"polar", 3, P::awake},
                        {"garmin", 9, P::awake}, {"oura", 9, P::awake}, {"apple_health", 9, P::awake},
                        {"polar", 9, P::awake}, {"kestrun", 4, P::deep}})
    EXPECT_EQ(decodeSleepPhase(c.source, c.code), c.phase) << c.source << " " << c.code;
  for (const char* source : {"garmin", "polar", "apple_health", "oura"})
    for (SleepPhase p : {P::rem, P::deep, P::light, P::awake})
      EXPECT_EQ(decodeSleepPhase(source, encodeSleepPhase(source, p)), p) << source;
}

TEST_F(SleepSamplesTest, ManySleepsReadOnlyTheRequestedColumnsOncePerKey) {
  saveGarminSleepSamples("g1", R"({"0": 40})", std::nullopt, R"({"0": 61})", std::nullopt, std::nullopt, std::nullopt,
                         kStart);
  saveOuraSleepSamples("g1", OuraSleepSeries{.movement = "1", .bedtimeStart = kStart});
  const std::vector<SleepSampleKey> keys = {{"garmin", "g1"}, {"oura", "g1"}, {"garmin", "g1"}, {"garmin", "none"}};
  const auto all = getMultipleSleepSamplesFromDuckDB(*service_, keys, {SleepSampleColumn::hr, SleepSampleColumn::movement});
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].first, (SleepSampleKey{"garmin", "g1"}));
  EXPECT_EQ(all[0].second.hrSamples.at(kStart), 61);
  EXPECT_TRUE(all[0].second.hrvSamples.empty());
  EXPECT_EQ(findSleepSamples(all, {"oura", "g1"})->movementSamples.at(kStart), 1.0);
  EXPECT_EQ(*findSleepSamples(all, {"garmin", "none"}), SleepSamplesData{});
  EXPECT_TRUE(getMultipleSleepSamplesFromDuckDB(*service_, {}, {SleepSampleColumn::hr}).empty());
  // Ids are matched whole, whatever characters they hold.
  saveGarminSleepSamples("g1\x1fg2", std::nullopt, std::nullopt, R"({"0": 70})", std::nullopt, std::nullopt,
                         std::nullopt, kStart);
  const auto odd = getMultipleSleepSamplesFromDuckDB(*service_, {{"garmin", "g1\x1fg2"}, {"garmin", "g1"}},
                                                     {SleepSampleColumn::hr});
  EXPECT_EQ(odd[0].second.hrSamples.at(kStart), 70);
  EXPECT_EQ(odd[1].second.hrSamples.at(kStart), 61);
  service_->close();
  EXPECT_THROW(getMultipleSleepSamplesFromDuckDB(*service_, {}, {}), StateError);
  EXPECT_THROW(read("garmin", "g1"), StateError);
  service_->initialize();
}

}  // namespace
}  // namespace kestrun::testing
