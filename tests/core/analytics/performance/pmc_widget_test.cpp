// The load mode's figures: form as of today, 28 calendar days, trends, projections, peak, the presentation
// rules of the tiles, and the controller's one load and its looks.
#include <gtest/gtest.h>

#include "core/features/training/load/performance_widget_texts.h"
#include "core/features/training/load/pmc_data.h"
#include "core/features/training/load/pmc_widget_controller.h"
#include "core/kernel/clock.h"
#include "support/log_capture.h"
#include "support/manual_job_runner.h"
#include "support/temp_env.h"

namespace kestrun {
namespace {

using analytics::FormCategory;

DailyEfforts effortsOf(std::initializer_list<std::pair<DateTime, double>> entries) {
  DailyEfforts e;
  for (const auto& [d, v] : entries) e[d] = v;
  return e;
}

TEST(PmcWidgetData, NoEffortsGiveNoData) { EXPECT_FALSE(computePmcData({}, DateTime::local(2024, 5, 10, 9))); }

TEST(PmcWidgetData, FormIsOfTodayAfterDaysOfRest) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  // One effort of 100 ten days ago: the figures decay through today instead of stopping on that day.
  const auto now = DateTime::local(2024, 5, 10, 9, 30);
  const auto data = computePmcData(effortsOf({{DateTime::local(2024, 4, 30), 100}}), now);
  ASSERT_TRUE(data);
  const double atl = 100 * std::pow(0.75, 10), ctl = 100 * std::pow(41.0 / 43.0, 10);
  EXPECT_NEAR(data->atl, atl, 1e-9);
  EXPECT_NEAR(data->ctl, ctl, 1e-9);
  EXPECT_NEAR(data->tsb, ctl - atl, 1e-9);
  // The last seven days of the series are all rest: the projections decay from today's values.
  EXPECT_NEAR(data->projectedTsb7d, ctl * std::pow(41.0 / 43.0, 7) - atl * std::pow(0.75, 7), 1e-9);
  EXPECT_NEAR(data->projectedTsb14d, ctl * std::pow(41.0 / 43.0, 14) - atl * std::pow(0.75, 14), 1e-9);
  EXPECT_EQ(data->peakCtl, 100);
  EXPECT_EQ(data->peakDate, DateTime::local(2024, 4, 30));
  EXPECT_EQ(data->daysSincePeak(now), 10);
  ASSERT_EQ(data->days.size(), 28u);
  EXPECT_EQ(data->days.back(), DateTime::local(2024, 5, 10));
  EXPECT_EQ(data->dailyLoads[17], 100);  // 30 April is 10 days before the last date
}

TEST(PmcWidgetData, RecentLoadIsTheMeanOfTheLastSevenDaysOfTheSeries) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  // Efforts 70 on each of the last seven days including today: the projection applies 70 a day.
  DailyEfforts e;
  for (int d = 4; d <= 10; ++d) e[DateTime::local(2024, 5, d)] = 70;
  const auto data = computePmcData(e, DateTime::local(2024, 5, 10, 20));
  ASSERT_TRUE(data);
  const auto expected7 = analytics::DailyEffortAggregator::predictTSB(std::vector<double>(7, 70), data->atl, data->ctl);
  EXPECT_NEAR(data->projectedTsb7d, expected7.back(), 1e-9);
  // With fewer than seven days the mean is over the days there are: two days of 30 and 0 (today).
  const auto shortSeries = computePmcData(effortsOf({{DateTime::local(2024, 5, 9), 30}}), DateTime::local(2024, 5, 10, 8));
  ASSERT_TRUE(shortSeries);
  const auto expectedShort = analytics::DailyEffortAggregator::predictTSB(std::vector<double>(7, 15), shortSeries->atl,
                                                                          shortSeries->ctl);
  EXPECT_NEAR(shortSeries->projectedTsb7d, expectedShort.back(), 1e-9);
}

TEST(PmcWidgetData, TrendsAreTrailingMeans) {
  const auto means7 = trailingMeans({7, 0, 14, 0, 0, 0, 0, 21}, 7);
  const std::vector<double> expected{7, 3.5, 7, 5.25, 4.2, 3.5, 3, 5};
  ASSERT_EQ(means7.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(means7[i], expected[i], 1e-12) << i;
  const auto running = trailingMeans({2, 4, 6}, 28);
  EXPECT_NEAR(running[2], 4, 1e-12);
}

TEST(PmcWidgetData, DatesAcrossTheAutumnChangeFindTheirEfforts) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  // 14 October to 10 November 2024 spans the change of 27 October.
  DailyEfforts e;
  for (int n = 0; n < 28; ++n) e[DateTime::local(2024, 10, 14).addDays(n)] = 10 + n;
  const auto data = computePmcData(e, DateTime::local(2024, 11, 10, 12));
  ASSERT_TRUE(data);
  for (int n = 0; n < 28; ++n) {
    EXPECT_EQ(data->days[static_cast<size_t>(n)], DateTime::local(2024, 10, 14).addDays(n));
    EXPECT_EQ(data->dailyLoads[static_cast<size_t>(n)], 10 + n) << "date " << n;
  }
}

TEST(PmcWidgetData, PeakKeepsTheFirstStrictMaximumAndNoneWithoutPositiveFitness) {
  const auto zeros = computePmcData(effortsOf({{DateTime::local(2024, 5, 1), 0}}), DateTime::local(2024, 5, 3, 8));
  ASSERT_TRUE(zeros);
  EXPECT_EQ(zeros->peakCtl, 0);
  EXPECT_FALSE(zeros->peakDate);
  EXPECT_FALSE(zeros->daysSincePeak(DateTime::local(2024, 5, 3)));
  PmcData atPeak;
  atPeak.peakCtl = 52;
  atPeak.ctl = 50;
  EXPECT_TRUE(atPeak.isAtPeak());
  atPeak.ctl = 49.99;
  EXPECT_FALSE(atPeak.isAtPeak());
}

TEST(PmcWidgetFormat, FormTextsAndCategories) {
  const auto en = PmcTexts::forLanguage(false);
  const struct {
    double tsb;
    const char* text;
    const char* label;
  } cases[] = {{15, "+15.0", "Fresh"},         {15.01, "+15.0", "Very fresh"}, {5, "+5.0", "Neutral"},
               {0, "+0.0", "Neutral"},         {-5, "-5.0", "Fatigued"},      {-15, "-15.0", "Very fatigued"},
               {-30, "-30.0", "Overreached"},  {-0.04, "-0.0", "Neutral"}};
  for (const auto& c : cases) {
    EXPECT_EQ(formatPmcForm(c.tsb), c.text) << c.tsb;
    EXPECT_EQ(en.formLabel(analytics::formCategoryFromTsb(c.tsb)), c.label) << c.tsb;
  }
  EXPECT_EQ(formatPmcProjectedForm(-0.4), "-0");
  EXPECT_EQ(en.formLabel(analytics::formCategoryFromTsb(-0.4)), "Neutral");
  EXPECT_EQ(formatPmcProjectedForm(0), "+0");
  EXPECT_EQ(formatPmcProjectedForm(12.5), "+13");
  EXPECT_EQ(formatPmcProjectedForm(-7.5), "-8");
}

TEST(PmcWidgetFormat, TextsInBothLanguages) {
  const auto en = PmcTexts::forLanguage(false), fi = PmcTexts::forLanguage(true);
  EXPECT_EQ(en.projectionPrefix(7), "In 7 d: ");
  EXPECT_EQ(fi.projectionPrefix(14), "14 pv päästä: ");
  EXPECT_EQ(en.atPeak("61"), "At peak fitness (61 CTL)");
  EXPECT_EQ(fi.belowPeak("61") + " · " + fi.daysAgo(12), "Huippukunto: 61 CTL · 12 pv sitten");
  EXPECT_EQ(fi.formLabel(FormCategory::overreached), "Ylikuormittunut");
  EXPECT_EQ(pmcShortLabel("Fitness (CTL)"), "Fitness");
  EXPECT_EQ(pmcShortLabel(" (x)"), " (x)");
  EXPECT_EQ(pmcShortLabel("Form"), "Form");
}

TEST(PmcWidgetLayout, CompactRulesAndChartHeight) {
  const struct {
    double width;
    std::optional<double> height;
    bool peak;
    bool compact;
  } cases[] = {
      {400, 219, false, true},            // low
      {319, 400, false, true},            // narrow with a bounded height
      {320, 220, false, false},
      {300, std::nullopt, false, false},  // unbounded: never compact
      {400, 480, true, false},
  };
  for (const auto& c : cases) {
    const auto l = pmcLayout(c.width, c.height, c.peak);
    EXPECT_EQ(l.compact, c.compact) << c.width;
    EXPECT_EQ(l.padding, c.compact ? 8 : 12);
    EXPECT_EQ(l.gap, c.compact ? 6 : 8);
  }
  EXPECT_DOUBLE_EQ(pmcLayout(400, 219, false).chartHeight, 219 - 16 - 50 - (6 + 46 + 6 + 18) + 20);
  EXPECT_DOUBLE_EQ(pmcLayout(900, std::nullopt, false).chartHeight, 80);  // 240 − 24 − 62 − 80 = 74, clamped up
  EXPECT_DOUBLE_EQ(pmcLayout(400, 480, true).chartHeight, 480 - 24 - 62 - 80 - 26);
  EXPECT_DOUBLE_EQ(pmcLayout(360, 480, false).chartHeight, 480 - 24 - 62 - 80 - 22);
  EXPECT_DOUBLE_EQ(pmcLayout(320, 220, false).chartHeight, 80);
  EXPECT_DOUBLE_EQ(pmcLayout(400, 5000, false).chartHeight, 800);
}

// --- Controller ---

TEST(PmcWidgetController, LoadsOnceOffTheUiThreadAndShowsEachLook) {
  testing::LogCapture log;
  FakeClock clock(DateTime::local(2024, 5, 10, 9));
  test::ManualJobRunner<PmcLoadResult> jobs;
  // Without a sample store: the error result ends in the failure look.
  PmcWidgetController controller(jobs.runner(), PmcWidgetController::sampleStoreLoader(nullptr), &clock);
  int changes = 0;
  QObject::connect(&controller, &PmcWidgetController::changed, [&] { ++changes; });
  EXPECT_EQ(controller.look(), PmcWidgetLook::loading);
  controller.start();
  controller.start();
  EXPECT_EQ(jobs.pending(), 1u);
  EXPECT_EQ(controller.look(), PmcWidgetLook::loading);
  jobs.completeNext();
  EXPECT_EQ(controller.look(), PmcWidgetLook::failure);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(controller.loadedAt(), clock.now());
}

}  // namespace
}  // namespace kestrun
