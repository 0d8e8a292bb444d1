// The recent-training and sleep cards' records and texts, and the record made from a stored session.
#include "core/kestrun_widgets/recent_card_data.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <limits>

#include "core/features/training/components/recent_training.h"
#include "core/features/training/model/training_session.h"

namespace kestrun {
namespace {

using std::chrono::hours;
using std::chrono::minutes;
using std::chrono::seconds;

TrainingCardData cardOf(const std::string& sport) {
  TrainingCardData d;
  d.id = "s1";
  d.startTime = DateTime::local(2025, 1, 5, 7, 30);
  d.sportType = sport;
  d.duration = hours(1) + minutes(2) + seconds(3);
  return d;
}

TEST(RecentCardTest, StatisticsPerSportLeaveOutAbsentValues) {
  TrainingCardData ride = cardOf("cycling");
  ride.distance = 42195.0;
  ride.hrAverage = 141;
  ride.elevationGain = 312.5;
  EXPECT_EQ(trainingCardStats(ride),
            (std::vector<SummaryCardStat>{{"Distance", "42.2 km"}, {"HR", "141"}, {"Ascent", "312.5 m"}}));
  ride.avgSpeed = 28.44;
  EXPECT_EQ(trainingCardStats(ride)[2], (SummaryCardStat{"Speed", "28.4 km/h"}));

  TrainingCardData run = cardOf("Trail_Running");
  run.distance = 850.9;
  run.avgPace = 305;
  run.elevationGain = 120;
  run.calories = 600;
  EXPECT_EQ(trainingCardStats(run),
            (std::vector<SummaryCardStat>{{"Distance", "850 m"}, {"Pace", "5:05"}, {"Ascent", "120.0 m"}}));

  TrainingCardData swim = cardOf("swimming");
  swim.calories = 420;
  swim.hrAverage = 128;
  EXPECT_EQ(trainingCardStats(swim), (std::vector<SummaryCardStat>{{"HR", "128"}, {"kcal", "420"}}));

  TrainingCardData yoga = cardOf("yoga");
  yoga.distance = 1000;
  yoga.hrAverage = 96;
  yoga.calories = 180;
  yoga.elevationGain = 10;
  EXPECT_EQ(trainingCardStats(yoga),
            (std::vector<SummaryCardStat>{{"Distance", "1.0 km"}, {"HR", "96"}, {"kcal", "180"}}));
  EXPECT_EQ(trainingCardSportGroup("yoga"), TrainingCardSportGroup::other);
  EXPECT_EQ(trainingCardSportGroup("MOUNTAIN_BIKING"), TrainingCardSportGroup::cycling);
  EXPECT_EQ(trainingCardSportGroup("hiking"), TrainingCardSportGroup::walking);

  // A distance that is not a finite number is left out.
  yoga.distance = std::numeric_limits<double>::infinity();
  EXPECT_EQ(trainingCardStats(yoga).front().label, "HR");
}

TEST(RecentCardTest, Texts) {
  EXPECT_EQ(formatTrainingCardSportType("trail_running"), "Trail Running");
  EXPECT_EQ(formatTrainingCardSportType("MOUNTAIN_BIKING"), "Mountain Biking");
  EXPECT_EQ(formatTrainingCardSportType("a__b"), "A  B");
  EXPECT_EQ(trainingCardSourceName(std::string("garmin")), "Garmin");
  EXPECT_EQ(trainingCardSourceName(std::string("apple_health")), "Apple_health");
  EXPECT_EQ(trainingCardSourceName(std::string()), std::nullopt);
  EXPECT_EQ(trainingCardSourceName(std::nullopt), std::nullopt);
  EXPECT_EQ(formatRecentCardDate(DateTime::local(2025, 1, 5, 23, 59)), "Jan 5");

  EXPECT_EQ(formatTrainingCardDuration(minutes(59) + seconds(59)), "59:59");
  EXPECT_EQ(formatTrainingCardDuration(hours(1)), "1:00:00");
  EXPECT_EQ(formatTrainingCardDuration(minutes(45) + seconds(5)), "45:05");
  EXPECT_EQ(formatTrainingCardDistance(999.9), "999 m");
  EXPECT_EQ(formatTrainingCardDistance(1000), "1.0 km");
  EXPECT_EQ(formatTrainingCardDistance(std::nan("")), std::nullopt);

  EXPECT_EQ(formatSleepCardDuration(hours(8)), "8h");
  EXPECT_EQ(formatSleepCardDuration(minutes(45)), "45m");
  EXPECT_EQ(formatSleepCardDuration(hours(7) + minutes(5)), "7h 5m");
  EXPECT_EQ(formatSleepCardDuration(hours(7) + minutes(32) + seconds(59)), "7h 32m");
}

TEST(RecentCardTest, SleepStatistics) {
  SleepCardData night;
  night.sleepScore = 82;
  night.hrvAverage = 54;
  night.breathingAverage = 14.26;
  EXPECT_EQ(sleepCardStats(night),
            (std::vector<SummaryCardStat>{{"Score", "82"}, {"HRV", "54"}, {"Breaths/min", "14.3"}}));
  EXPECT_TRUE(sleepCardStats(SleepCardData{}).empty());
}

TEST(RecentCardTest, MapFormsWriteEveryKeyInOrder) {
  TrainingCardData d = cardOf("running");
  d.startTime = DateTime::fromMillisecondsSinceEpoch(1736062200000);
  d.distance = 5200.0;
  d.integration = "garmin";
  EXPECT_EQ(d.toJson(),
            R"({"id":"s1","startTime":1736062200000,"sportType":"running","duration":3723000,"distance":5200.0,)"
            R"("hrAverage":null,"hrMax":null,"calories":null,"elevationGain":null,"avgSpeed":null,"avgPace":null,)"
            R"("title":null,"tags":null,"integration":"garmin"})");
  SleepCardData s;
  s.id = "n1";
  s.date = DateTime::fromMillisecondsSinceEpoch(1736035200000);
  s.duration = hours(7) + std::chrono::milliseconds(1500);
  s.breathingAverage = 14.5;
  EXPECT_EQ(s.toJson(),
            R"({"id":"n1","date":1736035200000,"duration":25201500,"sleepScore":null,"hrAverage":null,)"
            R"("hrvAverage":null,"breathingAverage":14.5,"integration":"","sleepStages":null,"efficiency":null})");
}

TEST(RecentCardTest, RecordFromASession) {
  TrainingSession s("s9", "running", "", DateTime::local(2025, 1, 5, 7), DateTime::local(2025, 1, 5, 7),
                    DateTime::local(2025, 1, 5, 8), hours(1));
  struct {
    double distance;
    const char* unit;
    std::optional<double> metres;
  } distances[] = {// As the store reads them back: metres in kilometre mode, metres × 0.621371 in miles mode.
                   {8149.2, "km", 8149.2}, {3106.855, "mi", 5000.0}, {812, "m", 812.0}, {0, "km", std::nullopt},
                   {-1, "m", std::nullopt}};
  for (const auto& c : distances) {
    s.totalDistance = c.distance;
    s.distanceUnits = c.unit;
    const auto d = trainingCardDataFromSession(s);
    ASSERT_EQ(d.distance.has_value(), c.metres.has_value()) << c.distance;
    if (c.metres) {
      EXPECT_NEAR(*d.distance, *c.metres, 1e-3);
    }
  }
  auto d = trainingCardDataFromSession(s);
  EXPECT_EQ(d.hrAverage, std::nullopt);
  EXPECT_EQ(d.calories, std::nullopt);
  EXPECT_EQ(d.integration, std::nullopt);
  EXPECT_EQ(d.elevationGain, std::nullopt);
  s.hrAverage = 150;
  s.hrMax = 181;
  s.caloriesTotal = 700;
  s.ascentTotal = 88;
  s.integration = "polar";
  d = trainingCardDataFromSession(s);
  EXPECT_EQ(d.id, "s9");
  EXPECT_EQ(d.sportType, "running");
  EXPECT_EQ(d.duration, hours(1));
  EXPECT_EQ(d.hrAverage, 150);
  EXPECT_EQ(d.hrMax, 181);
  EXPECT_EQ(d.calories, 700);
  EXPECT_EQ(d.elevationGain, 88.0);
  EXPECT_EQ(d.integration, "polar");
  EXPECT_EQ(d.avgSpeed, std::nullopt);
  EXPECT_EQ(d.title, std::nullopt);
}

}  // namespace
}  // namespace kestrun
