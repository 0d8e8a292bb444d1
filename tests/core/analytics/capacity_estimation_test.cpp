// Threshold pace, LTHR and VO2max estimates, and threshold-change detection.
#include "core/features/training/analytics/capacity_estimation.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include "series_builders.h"

namespace kestrun::analytics {
namespace {

using namespace test;

TEST(CapacityEstimation, ThresholdPaceIsFivePercentSlowerThanTheFastestTwentyMinutes) {
  // 10 min easy at 330 s/km, then 21 min at 255 s/km.
  const TimedSeries pace = series(0, 1860, 1, [](double t) { return t < 600 ? 330 : 255; });
  EXPECT_EQ(FtpaEstimator::estimate(pace), 268);
}

TEST(CapacityEstimation, ThresholdPaceNeedsSixteenMinutesOfOneSecondSamples) {
  EXPECT_FALSE(FtpaEstimator::estimate(constant(0, 900, 1, 250)));
  EXPECT_EQ(FtpaEstimator::estimate(constant(0, 960, 1, 250)), 263);  // 262.5 rounds away from zero
  EXPECT_FALSE(FtpaEstimator::estimate({{at(0), 250}}));
  EXPECT_FALSE(FtpaEstimator::estimate(constant(0, 2000, 1, 0)));  // non-positive paces are dropped
}

TEST(CapacityEstimation, LthrIsTheMeanOfTheSecondHalfOfALongSession) {
  const TimedSeries hr = series(0, 7200, 10, [](double t) { return t < 3600 ? 140 : 161; });
  EXPECT_EQ(LthrEstimator::estimateFromSession(hr, std::chrono::hours(2)), 161);
  EXPECT_FALSE(LthrEstimator::estimateFromSession(hr, std::chrono::minutes(25)));
  EXPECT_FALSE(LthrEstimator::estimateFromSession(constant(0, 3600, 20, 150), std::chrono::hours(1)));  // 181 samples
  // Mean 150.5 rounds away from zero.
  const TimedSeries alternating = series(0, 3599, 1, [](double t) { return std::fmod(t, 2) == 0 ? 150 : 151; });
  EXPECT_EQ(LthrEstimator::estimateFromSession(alternating, std::chrono::hours(1)), 151);
}

TEST(CapacityEstimation, Vo2MaxFromRecentSessionsIsTheMedianOfTheLastTen) {
  EXPECT_FALSE(Vo2MaxEstimator::estimateFromRecentSessions({}));
  EXPECT_DOUBLE_EQ(*Vo2MaxEstimator::estimateFromRecentSessions({50}), 50);
  EXPECT_DOUBLE_EQ(*Vo2MaxEstimator::estimateFromRecentSessions({52, 48, 50, 60}), 51);
  EXPECT_DOUBLE_EQ(*Vo2MaxEstimator::estimateFromRecentSessions({1, 1, 1, 40, 41, 42, 43, 44, 45, 46, 47, 48}), 43.5);
}

TEST(CapacityEstimation, Vo2FromThresholdPace) {
  EXPECT_NEAR(*Vo2MaxEstimator::estimateFromFtpa(240), 47.4645, 1e-4);
  EXPECT_FALSE(Vo2MaxEstimator::estimateFromFtpa(0));
}

TEST(CapacityEstimation, ChangesOfFivePercentOrMoreAreDetectedInOrder) {
  struct Case {
    CapacityThresholds settings;
    CapacityEstimationResult result;
    std::vector<ThresholdKind> expected;
  };
  const std::vector<Case> cases{
      {{0, std::nullopt, std::nullopt}, {270, 170, 50}, {ThresholdKind::ftpa}},   // from 0: 100 %
      {{200, 170, 50}, {210, 161, 47.5}, {ThresholdKind::ftpa, ThresholdKind::lthr, ThresholdKind::vo2max}},
      {{10000, 170, 50}, {10499, 170, 50}, {}},                                    // 4.99 %
      {{10000, 170, 50}, {9500, std::nullopt, std::nullopt}, {ThresholdKind::ftpa}},  // a 5 % drop
      {{0, std::nullopt, std::nullopt}, {0, 170, std::nullopt}, {}},
  };
  for (const Case& c : cases) {
    std::vector<ThresholdKind> kinds;
    for (const auto& change : ThresholdChangeDetector::detect(c.settings, c.result)) kinds.push_back(change.kind);
    EXPECT_EQ(kinds, c.expected);
  }
  const auto changes = ThresholdChangeDetector::detect({0, std::nullopt, std::nullopt}, {270, {}, {}});
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(changes[0].changePercent, 100);
  EXPECT_EQ(changes[0].newValue, 270);
}

TEST(CapacityEstimation, NotifierAppendsNonEmptyListsAndNotifies) {
  ThresholdChangeNotifier notifier;
  int calls = 0;
  const int id = notifier.addListener([&] { ++calls; });
  notifier.addChanges({});
  EXPECT_EQ(calls, 0);
  notifier.addChanges({{ThresholdKind::lthr, 160, 170, 6.25}});
  notifier.addChanges({{ThresholdKind::ftpa, 250, 270, 8}});
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(notifier.changes().size(), 2u);
  EXPECT_EQ(notifier.changes()[1].kind, ThresholdKind::ftpa);
  notifier.removeListener(id);
  notifier.addChanges({{ThresholdKind::ftpa, 250, 270, 8}});
  EXPECT_EQ(calls, 2);
}

TEST(CapacityEstimation, AViewHearsOfChangesOnItsOwnThreadWhenASaveOnAWorkerAddsThem) {
  ThresholdChangeNotifier notifier;
  QObject view;  // stands for a widget made on the UI thread
  QThread* heardOn = nullptr;
  size_t seen = 0;
  QEventLoop loop;
  QObject::connect(&notifier, &ThresholdChangeNotifier::changed, &view, [&] {
    heardOn = QThread::currentThread();
    seen = notifier.changes().size();
    loop.quit();
  });
  QThread* workerThread = nullptr;
  QFuture<void> save = QtConcurrent::run([&] {
    workerThread = QThread::currentThread();
    notifier.addChanges({{ThresholdKind::lthr, 160, 170, 6.25}});
  });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  loop.exec();
  save.waitForFinished();
  EXPECT_EQ(heardOn, QThread::currentThread());
  EXPECT_NE(heardOn, workerThread);
  EXPECT_EQ(seen, 1u);
}

}  // namespace
}  // namespace kestrun::analytics
