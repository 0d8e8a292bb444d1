// Capacity estimates written after a save, and the optimal heart-rate zone read from stored sessions.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "analytics_store_fixture.h"
#include "core/features/training/analytics/stores/capacity_repository.h"
#include "core/features/training/analytics/stores/efficiency_zone_analyzer.h"
#include "core/features/training/model/training_session.h"
#include "core/kernel/clock.h"
#include "core/kernel/service_container.h"

namespace kestrun::analytics {
namespace {

class CapacityStore : public test::AnalyticsStoreTest {
 protected:
  void SetUp() override {
    AnalyticsStoreTest::SetUp();
    ServiceContainer::instance().put<UuidGenerator>(std::make_shared<test::CountingUuids>());
  }
  void TearDown() override {
    ServiceContainer::instance().remove<UuidGenerator>();
    AnalyticsStoreTest::TearDown();
  }
  // A session with heart rate and pace every second for the given minutes.
  TrainingSession session(const std::string& id, const std::string& type, int minutes, double pace = 255) {
    const DateTime start = DateTime::local(2025, 3, 1, 8);
    TrainingSession s(id, type, "kestrun", start, start, start.add(std::chrono::minutes(minutes)),
                      std::chrono::minutes(minutes));
    TrainingSubSession seg("seg", s.startTime, s.endTime, s.duration);
    Lap lap("lap", s.startTime, s.endTime, s.duration);
    for (int t = 0; t <= minutes * 60; ++t) {
      const DateTime at = start.add(std::chrono::seconds(t));
      lap.hrSamples.insert(at, t < minutes * 30 ? 140 : 160);
      lap.paceSamples.insert(at, pace);
    }
    seg.laps = {lap};
    s.sessions = {seg};
    addSession({id, type, start});
    return s;
  }
  std::vector<std::string> rows() {
    std::vector<std::string> out;
    for (const auto& r : db_->select("SELECT metric_type, source, value FROM capacity_estimates ORDER BY rowid")) {
      out.push_back(*r.readText("metric_type") + "/" + *r.readText("source") + "=" +
                    std::to_string(static_cast<int>(std::lround(*r.readReal("value") * 10))));
    }
    return out;
  }
  FakeClock clock_{DateTime::local(2025, 3, 1, 12)};
};

TEST_F(CapacityStore, RunWritesThresholdPaceLthrAndVo2FromThePace) {
  const auto result = CapacityEstimationService::estimateForSession({}, *db_, session("run", "treadmill_running", 40), &clock_);
  EXPECT_EQ(result.ftpa, 268);
  EXPECT_EQ(result.lthr, 160);
  ASSERT_TRUE(result.vo2max);
  EXPECT_EQ(rows(), (std::vector<std::string>{"ftpa/estimated_20min=2680", "lthr/session_hr=1600",
                                              "vo2max/ftpa_formula=" + std::to_string(static_cast<int>(std::lround(*result.vo2max * 10)))}));
}

TEST_F(CapacityStore, RideWritesNoThresholdPaceAndShortSessionsNoLthr) {
  const auto result = CapacityEstimationService::estimateForSession({}, *db_, session("ride", "cycling", 25), &clock_);
  EXPECT_FALSE(result.ftpa);
  EXPECT_FALSE(result.lthr);
  EXPECT_FALSE(result.vo2max);  // no stored VO2max, no threshold pace anywhere
  EXPECT_TRUE(rows().empty());
}

TEST_F(CapacityStore, StoredSessionVo2MaxValuesWinOverThePaceFormula) {
  addSession({"old1", "running", DateTime::local(2025, 1, 1), {}, {}, {}, 50});
  addSession({"old2", "running", DateTime::local(2025, 1, 2), {}, {}, {}, 54});
  const auto result = CapacityEstimationService::estimateForSession({}, *db_, session("run", "running", 20), &clock_);
  EXPECT_EQ(result.vo2max, 52);
  EXPECT_EQ(rows().back(), "vo2max/session_vo2max=520");
}

TEST_F(CapacityStore, WithoutAUuidGeneratorNothingIsWritten) {
  ServiceContainer::instance().remove<UuidGenerator>();
  const auto result = CapacityEstimationService::estimateForSession({270, 170, 50}, *db_, session("run", "running", 40), &clock_);
  EXPECT_TRUE(result.isEmpty());
  EXPECT_TRUE(rows().empty());
}

class OptimalZoneStore : public test::AnalyticsStoreTest {
 protected:
  void band(const std::string& prefix, const std::string& type, int hr, int n, std::optional<double> pace,
            std::optional<double> power, DateTime start = DateTime::local(2024, 6, 1)) {
    for (int i = 0; i < n; ++i) {
      addSession({prefix + std::to_string(i), type, start.addDays(i), hr, pace, power});
    }
  }
};

TEST_F(OptimalZoneStore, BandsNeedFiveSessionsAndPaceFactorsWin) {
  band("a", "Running", 141, 4, 2.0, std::nullopt);
  EXPECT_FALSE(EfficiencyZoneAnalyzer(*db_).getOptimalZone("run"));
  band("b", "trail_run", 149, 1, 2.0, std::nullopt);  // 149 is in 140–150
  band("c", "running", 155, 6, std::nullopt, 9.0);
  EfficiencyZoneAnalyzer analyzer(*db_);
  const auto zone = analyzer.getOptimalZone("run");
  ASSERT_TRUE(zone);
  EXPECT_EQ(zone->zoneMinBpm, 140);
  EXPECT_EQ(zone->dataPointCount, 5);
  const auto distribution = analyzer.getZoneDistribution(140, "run");
  ASSERT_EQ(distribution.size(), 2u);
  EXPECT_TRUE(distribution[0].isOptimal);
  EXPECT_EQ(distribution[1].zoneMinBpm, 150);
}

TEST_F(OptimalZoneStore, DateRangeAndMetricRows) {
  band("a", "cycling", 131, 5, std::nullopt, 1.5, DateTime::local(2024, 1, 1));
  band("b", "cycling", 152, 5, std::nullopt, 1.9, DateTime::local(2025, 2, 1));
  const auto rows = getOptimalHrZoneForSport(*db_, "cycling", DateTime::local(2024, 1, 1), DateTime::local(2024, 12, 31));
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0]["training.kestrun_optimal_hr_zone_min"], 130);
  EXPECT_EQ(rows[0]["domainType"], "training");
  EXPECT_TRUE(getOptimalHrZoneForSport(*db_, "rowing", DateTime::local(2024, 1, 1), DateTime::local(2025, 12, 31)).empty());
  {
    std::shared_ptr<KestrunDatabase> shared(db_.get(), [](KestrunDatabase*) {});
    ServiceContainer::instance().put<KestrunDatabase>(shared);
    const auto registered = getOptimalHrZoneForSport("cycling", DateTime::local(2025, 1, 1), DateTime::local(2025, 12, 31));
    ServiceContainer::instance().remove<KestrunDatabase>();
    ASSERT_EQ(registered.size(), 1u);
    EXPECT_EQ(registered[0]["training.kestrun_optimal_hr_zone_max"], 160);
    EXPECT_EQ(registered[0]["date"], DateTime::local(2025, 1, 1).toIso8601String());
  }

  FakeClock clock(DateTime::local(2025, 3, 1));
  const auto comparison = EfficiencyZoneAnalyzer(*db_, &clock).compareRecentVsAllTime("cycling");
  EXPECT_EQ(comparison.allTime->zoneMinBpm, 150);
  EXPECT_EQ(comparison.recent->zoneMinBpm, 150);
}

TEST_F(OptimalZoneStore, WildcardsInTheSportTextMatchLiterally) {
  band("a", "running", 141, 5, 2.0, std::nullopt);
  EfficiencyZoneAnalyzer analyzer(*db_);
  EXPECT_FALSE(analyzer.getOptimalZone("%"));
  EXPECT_FALSE(analyzer.getOptimalZone("r_nning"));
  EXPECT_TRUE(analyzer.getOptimalZone("RUN"));
}

}  // namespace
}  // namespace kestrun::analytics
