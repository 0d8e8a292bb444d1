// The readiness score: factor tables, the weighted combination, baselines and per-day assembly, loading over
// stand-in loaders, and the score read from stored nights through the registered stores.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "core/data/database/kestrun_database.h"
#include "core/data/database/tables/oura_polar_tables.h"
#include "core/features/agent/tools/get_readiness_tool.h"
#include "core/features/wellness/readiness/calculate_readiness.h"
#include "core/features/wellness/readiness/readiness_calculator.h"
#include "core/kernel/service_container.h"
#include "core/metric_query/metric_domain_queries.h"
#include "../sleep/sleep_fixture.h"

namespace kestrun::testing {
namespace {

using Inputs = ReadinessDayInputs;

Sleep night(const DateTime& day, int64_t hrv, int64_t hr, int64_t duration = 28'800,
            std::optional<int64_t> score = 80) {
  Sleep s;
  s.date = day;
  s.hrvAvg = hrv;
  s.hrAvg = hr;
  s.duration = duration;
  s.sleepScore = score;
  return s;
}

ReadinessScore scoreOf(const Inputs& today, ReadinessBaselines baselines = ReadinessBaselines::defaults()) {
  return readinessFromBundle({today, baselines}, DateTime::local(2024, 3, 7));
}

TEST(Readiness, EdgeCasesOfTheScore) {
  struct Case {
    const char* name;
    Inputs in;
    ReadinessBaselines base;
    int score;
    ReadinessLevel level;
    double confidence;
    ReadinessFactors factors;
    std::vector<std::string> insights;
  };
  const ReadinessBaselines def = ReadinessBaselines::defaults();
  const ReadinessBaselines hrvBase{50, 10, 60};
  const Case cases[] = {
      {"no input", {}, def, 50, ReadinessLevel::reduced, 0.0, {}, {}},
      {"TSB 10 alone", {.tsb = 10}, def, 100, ReadinessLevel::optimal, 0.25, {.tsb = 100}, {}},
      {"short night", {.sleepScore = 80, .sleepDurationSeconds = 25'199}, def, 72, ReadinessLevel::good, 0.25,
       {.sleep = 72}, {"Short sleep detected (7.0h), consider extra recovery"}},
      {"seven hours", {.sleepScore = 80, .sleepDurationSeconds = 25'200}, def, 80, ReadinessLevel::optimal, 0.25,
       {.sleep = 80}, {}},
      {"no duration", {.sleepScore = 80, .sleepDurationSeconds = 0}, def, 50, ReadinessLevel::reduced, 0.0, {}, {}},
      {"z exactly -1", {.hrv = 40}, hrvBase, 80, ReadinessLevel::optimal, 0.25, {.hrv = 80}, {}},
      {"z exactly -2", {.hrv = 30}, hrvBase, 60, ReadinessLevel::good, 0.25, {.hrv = 60},
       {"HRV is 40% below your baseline, may indicate fatigue"}},
      {"z below -2", {.hrv = 29}, hrvBase, 40, ReadinessLevel::reduced, 0.25, {.hrv = 40},
       {"HRV is 42% below your baseline, may indicate fatigue"}},
      {"sd exactly 0", {.hrv = 10}, {50, 0, 60}, 50, ReadinessLevel::reduced, 0.25, {.hrv = 50}, {}},
      {"RHR 5 above", {.restingHr = 67}, {45, 10, 62}, 70, ReadinessLevel::good, 0.25, {.restingHr = 70}, {}},
      {"RHR 5.5 above", {.restingHr = 67}, {45, 10, 61.5}, 50, ReadinessLevel::reduced, 0.25, {.restingHr = 50},
       {"Resting HR is 6 bpm above baseline, monitor closely"}},
      {"RHR 3 above", {.restingHr = 65}, def, 85, ReadinessLevel::optimal, 0.25, {.restingHr = 85}, {}},
      {"sleep and HRV", {.sleepScore = 80, .hrv = 60, .sleepDurationSeconds = 28'800}, def, 90,
       ReadinessLevel::optimal, 0.5, {.sleep = 80, .hrv = 100}, {}},
      {"fatigue", {.tsb = -15.5}, def, 50, ReadinessLevel::reduced, 0.25, {.tsb = 50},
       {"Training fatigue is high (TSB -16), accumulated training stress"}},
      {"all four", {.sleepScore = 70, .hrv = 35, .restingHr = 70, .sleepDurationSeconds = 21'600, .tsb = -25}, def,
       // 0.3*63 + 0.3*80 + 0.2*50 + 0.2*35 = 59.9
       60, ReadinessLevel::good, 1.0, {.sleep = 63, .hrv = 80, .restingHr = 50, .tsb = 35},
       {"Short sleep detected (6.0h), consider extra recovery",
        "Training fatigue is high (TSB -25), accumulated training stress",
        "Resting HR is 8 bpm above baseline, monitor closely"}},
  };
  for (const auto& c : cases) {
    const auto s = scoreOf(c.in, c.base);
    EXPECT_EQ(s.score, c.score) << c.name;
    EXPECT_EQ(s.level, c.level) << c.name;
    EXPECT_DOUBLE_EQ(s.confidence, c.confidence) << c.name;
    EXPECT_EQ(s.factors, c.factors) << c.name;
    EXPECT_EQ(s.insights, c.insights) << c.name;
    EXPECT_EQ(s.recommendation, ReadinessCalculator::recommendation(c.level)) << c.name;
  }
  EXPECT_EQ(scoreOf({}).recommendation, "Easy or recovery session only. Avoid high intensity.");
  EXPECT_EQ(ReadinessCalculator::recommendation(ReadinessLevel::good),
            "Moderate training recommended. Consider 70\u201380% intensity.");
  EXPECT_EQ(toString(ReadinessLevel::optimal), "ReadinessLevel.optimal");
}

TEST(Readiness, TsbFactorBounds) {
  const std::pair<double, int> table[] = {{25, 80},  {20, 100}, {5, 100}, {4.9, 80}, {0, 80},  {-0.1, 65},
                                          {-10, 65}, {-10.5, 50}, {-20, 50}, {-20.1, 35}};
  for (const auto& [tsb, factor] : table) EXPECT_EQ(ReadinessCalculator::scoreTsb(tsb), factor) << tsb;
  EXPECT_EQ(ReadinessCalculator::scoreTsb(std::nullopt), std::nullopt);
  // Scores of 100+ stay within range after the short-night penalty and clamping.
  EXPECT_EQ(ReadinessCalculator::scoreSleep(130, 30'000), 100);
  EXPECT_EQ(ReadinessCalculator::scoreSleep(-5, 30'000), 0);
}

TEST(Readiness, BaselinesNeedSevenNightsAndUsePopulationDeviation) {
  const DateTime d = DateTime::local(2024, 3, 1);
  std::vector<Sleep> six;
  for (int i = 0; i < 6; ++i) six.push_back(night(d.addDays(i), 40 + 2 * i, 50 + i));
  EXPECT_EQ(ReadinessDataSource::computeBaselines(six), ReadinessBaselines::defaults());

  std::vector<Sleep> seven = six;
  seven.push_back(night(d.addDays(6), 52, 56));
  // HRV 40..52 step 2: mean 46, population sd 4; heart rate 50..56: mean 53.
  const auto b = ReadinessDataSource::computeBaselines(seven);
  EXPECT_DOUBLE_EQ(b.hrvMean, 46);
  EXPECT_DOUBLE_EQ(b.hrvStdDev, 4);
  EXPECT_DOUBLE_EQ(b.restingHrMean, 53);

  std::vector<Sleep> flat;
  for (int i = 0; i < 7; ++i) flat.push_back(night(d.addDays(i), 50, 0 == i ? 0 : 60));
  const auto f = ReadinessDataSource::computeBaselines(flat);
  EXPECT_DOUBLE_EQ(f.hrvStdDev, 1.0);       // raised from 0
  EXPECT_DOUBLE_EQ(f.restingHrMean, 60.0);  // the zero heart rate is left out

  std::vector<Sleep> noHrv;
  for (int i = 0; i < 7; ++i) noHrv.push_back(night(d.addDays(i), 0, 60));
  EXPECT_EQ(ReadinessDataSource::computeBaselines(noHrv), ReadinessBaselines::defaults());
}

TEST(Readiness, DayInputsComeFromTheLongestNightOfTheDay) {
  const DateTime day = DateTime::local(2024, 3, 7);
  const std::vector<Sleep> nights = {night(day, 50, 55, 20'000, 70), night(day, 0, 0, 27'000, 85),
                                     night(day.addDays(-1), 60, 50, 30'000)};
  const auto in = ReadinessDataSource::extractTodayInputs(nights, day.add(std::chrono::hours(9)));
  EXPECT_EQ(in.sleepScore, 85);
  EXPECT_EQ(in.sleepDurationSeconds, 27'000);
  EXPECT_EQ(in.hrv, std::nullopt);  // zero reads as absent
  EXPECT_EQ(in.restingHr, std::nullopt);
  EXPECT_EQ(ReadinessDataSource::extractTodayInputs(nights, day.addDays(3)), ReadinessDayInputs::none());
}

TEST(Readiness, BundlesPerDayWithTheirWindowsAndTsbCarriedOver) {
  const DateTime first = DateTime::local(2024, 3, 10);
  std::vector<Sleep> sleeps;
  // Seven nights on 8 Feb..14 Feb: inside the 30-day window of 10 March only from 9 Feb on (six nights).
  for (int i = 0; i < 7; ++i) sleeps.push_back(night(DateTime::local(2024, 2, 8).addDays(i), 40 + i, 50));
  // Two records of 10 March (two sources): the longer gives the inputs; both count for 11 March.
  sleeps.push_back(night(first, 70, 48, 20'000, 60));
  sleeps.push_back(night(first, 30, 49, 29'000, 90));
  const std::map<DateTime, double> tsb = {{DateTime::local(2024, 3, 8, 0), -12.0},
                                          {DateTime::local(2024, 3, 11, 0), 8.0}};
  const auto bundles = ReadinessDataSource::buildBundlesForRange(sleeps, first.addDays(3), first, tsb);
  ASSERT_EQ(bundles.size(), 3u);

  const auto& d10 = bundles.at(first);
  EXPECT_EQ(d10.baselines, ReadinessBaselines::defaults());  // six baseline nights
  EXPECT_EQ(d10.today.sleepScore, 90);
  EXPECT_EQ(d10.today.hrv, 30);
  EXPECT_EQ(d10.today.tsb, -12.0);  // carried over from 8 March

  const auto& d11 = bundles.at(first.addDays(1));
  EXPECT_EQ(d11.today.sleepScore, std::nullopt);  // no night of its own
  EXPECT_EQ(d11.today.tsb, 8.0);
  // Baseline from 10 February: five February nights and both records of 10 March.
  EXPECT_DOUBLE_EQ(d11.baselines.hrvMean, (42 + 43 + 44 + 45 + 46 + 70 + 30) / 7.0);
  EXPECT_EQ(bundles.at(first.addDays(2)).today.tsb, 8.0);

  const auto before = ReadinessDataSource::buildBundlesForRange({}, first.addDays(1), first, {{first.addDays(1), 3}});
  EXPECT_EQ(before.at(first).today.tsb, std::nullopt);
}

TEST(Readiness, LoadingReadsThirtyDaysBackAndSurvivesTrainingLoadFailures) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  const DateTime day = DateTime::local(2024, 3, 7);
  DateTimeRange sleepRange;
  DateTimeRange tsbRange;
  ReadinessLoaders loaders;
  loaders.sleeps = [&](const DateTime& s, const DateTime& e) {
    sleepRange = {s, e};
    return std::vector<Sleep>{night(day, 50, 55)};
  };
  loaders.tsb = [&](const DateTime& s, const DateTime& e) -> std::map<DateTime, double> {
    tsbRange = {s, e};
    throw std::runtime_error("no effort table");
  };
  LogCapture log;
  const auto scores = calculateReadinessRange({day.add(std::chrono::hours(8)), day.addDays(2).add(std::chrono::hours(1))},
                                              loaders);
  ASSERT_EQ(scores.size(), 2u);
  EXPECT_EQ(scores[0].date, day);
  EXPECT_EQ(scores[1].date, day.addDays(1));
  EXPECT_EQ(sleepRange, (DateTimeRange{day.addDays(-30), day.addDays(2)}));
  EXPECT_EQ(tsbRange, (DateTimeRange{day, day.addDays(1)}));
  EXPECT_EQ(scores[0].factors.tsb, std::nullopt);
  EXPECT_EQ(scores[0].factors.sleep, 80);
  EXPECT_TRUE(log.contains("ReadinessDataSource: could not fetch TSB range"));

  // The same day at both ends gives nothing; a failing sleep read propagates.
  EXPECT_TRUE(calculateReadinessRange({day, day.add(std::chrono::hours(5))}, loaders).empty());
  loaders.sleeps = [](const DateTime&, const DateTime&) -> std::vector<Sleep> { throw std::runtime_error("locked"); };
  EXPECT_THROW(calculateReadiness(day, loaders), std::runtime_error);

  // The day of the spring change still is one day with its own score.
  loaders.sleeps = [](const DateTime&, const DateTime&) { return std::vector<Sleep>{}; };
  loaders.tsb = nullptr;
  const DateTime change = DateTime::local(2024, 3, 31, 12);
  EXPECT_EQ(calculateReadiness(change, loaders).date, DateTime::local(2024, 3, 31));
}

class ReadinessFromStores : public SleepStoresTest {
 protected:
  void TearDown() override {
    ServiceContainer::instance().remove<KestrunDatabase>();
    ServiceContainer::instance().remove<agent::ReadinessCalculator>();
    ServiceContainer::instance().remove<MetricDomainQueryTable>();
    SleepStoresTest::TearDown();
  }
};

TEST_F(ReadinessFromStores, StoredNightsGiveTheScoreToTheWidgetTheToolAndTheMetrics) {
  // Eight Oura nights 28 Feb..6 Mar (HRV 50, heart rate 52), then 7 March with low HRV and a high heart rate.
  for (int i = 0; i < 9; ++i) {
    const DateTime end = march(7, 7).addDays(i - 8);
    OuraSleep s = ouraSleep("n" + std::to_string(i), end.subtract(std::chrono::hours(8)), end);
    s.day = end.toIso8601String().substr(0, 10);
    s.totalSleepDuration = 27'000;
    s.sleepScore = 82;
    s.averageHrv = i == 8 ? 35 : 50 + (i % 2) * 2;
    s.averageHeartRate = i == 8 ? 60 : 52;
    OuraTables(db()).upsertSleep(s.toCompanion());
  }
  auto shared = std::shared_ptr<KestrunDatabase>(db_.get(), [](KestrunDatabase*) {});
  ServiceContainer::instance().put<KestrunDatabase>(shared);
  registerReadinessServices(ServiceContainer::instance());

  const auto score = calculateReadiness(march(7, 9));
  EXPECT_EQ(score.date, march(7));
  // HRV mean 51, sd 1: z -16 -> 40; heart rate 8 over 52 -> 50; sleep 82; no training load stored.
  EXPECT_EQ(score.factors, (ReadinessFactors{.sleep = 82, .hrv = 40, .restingHr = 50}));
  EXPECT_EQ(score.score, 58);  // (0.3*82 + 0.3*40 + 0.2*50) / 0.8 = 58.25
  EXPECT_DOUBLE_EQ(score.confidence, 0.75);
  EXPECT_EQ(score.insights.front(), "HRV is 31% below your baseline, may indicate fatigue");

  const auto tool = agent::getReadinessText(
      [](const DateTime& at) { return ServiceContainer::instance().find<agent::ReadinessCalculator>()->calculateReadiness(at); },
      march(7, 9));
  EXPECT_EQ(tool.rfind("Readiness: 58/100 (Reduced)\nRecommendation: Easy or recovery session only.", 0), 0u) << tool;

  const auto days = metricDomainQueries().readiness()({march(6), march(8)});
  ASSERT_EQ(days.size(), 2u);
  EXPECT_EQ(days[1].score, 58);
  EXPECT_EQ(days[1].hrv, 40);
}

}  // namespace
}  // namespace kestrun::testing
