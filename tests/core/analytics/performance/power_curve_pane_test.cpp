// The power pane's data and controller over a fake source: sport choice, the one backfill, ranking windows,
// reloads that keep the previous data, and failures that end in the failure look instead of the animation.
#include <gtest/gtest.h>

#include <stdexcept>

#include "core/features/training/power_curve/power_curve_pane_controller.h"
#include "core/kernel/clock.h"
#include "support/log_capture.h"
#include "support/manual_job_runner.h"

namespace kestrun {
namespace {

using analytics::PowerCurvePoint;

PowerCurvePoint effort(int seconds, double watts) {
  PowerCurvePoint p;
  p.durationSeconds = seconds;
  p.avgPowerW = watts;
  return p;
}

struct FakePaneSource : PowerCurvePaneSource {
  std::vector<std::string> sports;
  std::optional<std::string> primary;
  std::optional<int> backfillAnswer = 0;  // none: no sample store
  std::vector<std::string> sportsAfterBackfill;
  bool throwOnCurves = false;
  int backfills = 0;
  std::vector<std::string> curveSports;
  struct RankingCall {
    int duration;
    std::string sport;
    std::optional<DateTime> from, to;
  };
  std::vector<RankingCall> rankingCalls;

  double weightKg() override { return 72; }
  std::vector<std::string> getSportsWithData() override { return sports; }
  std::optional<std::string> getPrimarySportWithData() override { return primary; }
  analytics::PowerCurveComparisonResult getComparisonCurves(const std::string& sport) override {
    if (throwOnCurves) throw std::runtime_error("disk I/O error");
    curveSports.push_back(sport);
    analytics::PowerCurveComparisonResult r;
    if (!sports.empty()) r.allTime.points = {effort(60, 400), effort(300, 320)};
    return r;
  }
  std::vector<analytics::PowerRankingEntry> getRankings(int duration, const std::string& sport,
                                                        std::optional<DateTime> from, std::optional<DateTime> to) override {
    rankingCalls.push_back({duration, sport, from, to});
    return {};
  }
  std::optional<int> backfillBestEfforts() override {
    ++backfills;
    if (backfillAnswer && *backfillAnswer > 0) sports = sportsAfterBackfill;
    return backfillAnswer;
  }
};

TEST(PowerCurvePane, SportChoice) {
  FakePaneSource source;
  source.primary = "running";
  const struct {
    std::string configured;
    std::vector<std::string> sports;
    std::string expected;
  } cases[] = {
      {"running", {"cycling"}, "cycling"},          // configured without data falls back
      {"running", {}, "running"},                   // no data at all keeps the configured one
      {"", {}, "cycling"},
      {"", {"cycling", "running"}, "running"},      // the primary sport
      {"rowing", {"cycling", "rowing"}, "rowing"},
      {"", {"cycling", "rowing"}, "cycling"},       // primary not listed: the first
  };
  for (const auto& c : cases) EXPECT_EQ(resolvePowerCurveSport(c.configured, c.sports, source), c.expected) << c.configured;
}

TEST(PowerCurvePane, DurationLabelsAndRankingWindows) {
  const DateTime newYear = DateTime::utc(2025, 1, 1, 0, 30);
  const auto [from, to] = powerRankingDateRange(PowerRankingRange::previousSeason, newYear);
  EXPECT_EQ(from, DateTime::utc(2024, 1, 1));
  EXPECT_EQ(to, DateTime::utc(2025, 1, 1));
  // Local time just after midnight of 1 January in Helsinki is still 31 December in UTC.
  const auto [f2, t2] = powerRankingDateRange(PowerRankingRange::previousSeason, DateTime::utc(2024, 12, 31, 22, 30));
  EXPECT_EQ(f2, DateTime::utc(2023, 1, 1));
  EXPECT_EQ(t2, DateTime::utc(2024, 1, 1));
  const auto [f3, t3] = powerRankingDateRange(PowerRankingRange::last90Days, newYear);
  EXPECT_EQ(t3->difference(*f3), std::chrono::hours(24 * 90));
  const auto all = powerRankingDateRange(PowerRankingRange::allTime, newYear);
  EXPECT_FALSE(all.first);
  EXPECT_FALSE(all.second);
  EXPECT_EQ(powerRankingRangeLabel(PowerRankingRange::last90Days, true), "Viim. 90 päivää");
}

class PowerCurvePaneControllerTest : public ::testing::Test {
 protected:
  std::unique_ptr<PowerCurvePaneController> make(PowerCurvePaneSettings settings) {
    return std::make_unique<PowerCurvePaneController>(source_, std::move(settings), jobs_.runner(), &clock_);
  }
  std::shared_ptr<FakePaneSource> source_ = std::make_shared<FakePaneSource>();
  test::ManualJobRunner<PowerCurveDashboardData> jobs_;
  FakeClock clock_{DateTime::utc(2025, 1, 1, 8).toLocal()};
  testing::LogCapture log_;
};

TEST_F(PowerCurvePaneControllerTest, NoDataTriesOneBackfillAndShowsNothing) {
  auto pane = make({});
  pane->start();
  EXPECT_EQ(pane->look(), PowerCurvePaneLook::loading);
  jobs_.completeNext();
  EXPECT_EQ(source_->backfills, 1);
  EXPECT_EQ(pane->look(), PowerCurvePaneLook::nothingToShow);
  EXPECT_EQ(pane->data()->sport, "cycling");
  pane->setRankingDuration(60);
  jobs_.completeNext();
  EXPECT_EQ(source_->backfills, 1);  // never again in this pane
  EXPECT_TRUE(pane->backfillAttempted());
}

TEST_F(PowerCurvePaneControllerTest, ASuccessfulBackfillReadsTheSportsAgain) {
  source_->backfillAnswer = 3;
  source_->sportsAfterBackfill = {"cycling"};
  auto pane = make({"", false, false});
  pane->start();
  jobs_.completeNext();
  EXPECT_EQ(pane->look(), PowerCurvePaneLook::curves);
  EXPECT_EQ(source_->curveSports.back(), "cycling");
}

TEST_F(PowerCurvePaneControllerTest, RankingsUseTheChosenDurationAndWindow) {
  source_->sports = {"cycling"};
  auto pane = make({"", false, true});
  pane->start();
  jobs_.completeNext();
  EXPECT_EQ(pane->look(), PowerCurvePaneLook::rankings);
  ASSERT_EQ(source_->rankingCalls.size(), 1u);
  EXPECT_EQ(source_->rankingCalls[0].duration, 300);
  EXPECT_FALSE(source_->rankingCalls[0].from);
  pane->setRankingRange(PowerRankingRange::previousSeason);
  // While the new load runs, the previous data stays.
  EXPECT_TRUE(pane->isLoading());
  EXPECT_EQ(pane->look(), PowerCurvePaneLook::rankings);
  jobs_.completeNext();
  EXPECT_EQ(source_->rankingCalls[1].from, DateTime::utc(2024, 1, 1));
  EXPECT_EQ(source_->rankingCalls[1].to, DateTime::utc(2025, 1, 1));
  // A new unit redraws without a load; a new view loads again.
  pane->setSettings({"", true, true});
  EXPECT_EQ(jobs_.pending(), 0u);
  pane->setSettings({"", true, false});
  EXPECT_EQ(jobs_.pending(), 1u);
}

TEST_F(PowerCurvePaneControllerTest, OnlyTheNewestLoadAnswers) {
  source_->sports = {"cycling", "running"};
  auto pane = make({"cycling", false, false});
  pane->start();
  pane->setSettings({"running", false, false});
  jobs_.completeNext();  // the first load: stale
  EXPECT_EQ(pane->look(), PowerCurvePaneLook::loading);
  jobs_.completeNext();
  EXPECT_EQ(pane->data()->sport, "running");
}

TEST_F(PowerCurvePaneControllerTest, FailedFirstLoadShowsTheFailureAndALaterOneKeepsTheData) {
  source_->sports = {"cycling"};
  source_->throwOnCurves = true;
  auto pane = make({});
  pane->start();
  jobs_.completeNext();
  EXPECT_EQ(pane->look(), PowerCurvePaneLook::failure);
  EXPECT_TRUE(log_.contains("Power curve pane failed to load"));
  EXPECT_TRUE(log_.contains("disk I/O error"));

  source_->throwOnCurves = false;
  pane->setRankingDuration(60);
  jobs_.completeNext();
  EXPECT_EQ(pane->look(), PowerCurvePaneLook::curves);
  source_->throwOnCurves = true;
  log_.clear();
  pane->setRankingDuration(120);
  jobs_.completeNext();
  EXPECT_EQ(pane->look(), PowerCurvePaneLook::curves);
  EXPECT_EQ(pane->data()->comparison.allTime.points.size(), 2u);
  EXPECT_EQ(log_.lines().size(), 1u);
}

struct ThrowingBackfillSource : FakePaneSource {
  std::optional<int> backfillBestEfforts() override {
    ++backfills;
    throw std::runtime_error("store gone");
  }
};

TEST(PowerCurvePane, AFailedBackfillIsLoggedAndTheLoadGoesOn) {
  testing::LogCapture log;
  ThrowingBackfillSource source;
  std::atomic<bool> attempted = false;
  PowerCurvePaneRequest request;
  request.sport = "running";
  const auto data = loadPowerCurveDashboard(source, request, attempted, DateTime::utc(2025, 3, 1));
  EXPECT_EQ(data.sport, "running");
  EXPECT_TRUE(data.hasNothingToShow());
  EXPECT_TRUE(log.contains("Power curve backfill failed in performance widget"));
  EXPECT_EQ(data.weightKg, 72);
}

}  // namespace
}  // namespace kestrun
