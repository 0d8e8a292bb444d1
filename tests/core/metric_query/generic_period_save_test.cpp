#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "../../support/log_capture.h"
#include "../../support/temp_env.h"
#include "core/kernel/errors.h"
#include "core/generic_period/generic_period_save.h"

namespace kestrun {
namespace {

struct Recorded {
  std::vector<std::string> calls;
  std::vector<ContinuousHrData> hr;
  std::vector<MetSample> met;
  std::vector<StepSample> steps;
};

GenericPeriodSampleWriters recordingWriters(Recorded& r) {
  return {[&r](const std::vector<ContinuousHrData>& groups) {
            r.calls.push_back("hr");
            r.hr = groups;
          },
          [&r](const std::vector<MetSample>& rows) {
            r.calls.push_back("met");
            r.met = rows;
          },
          [&r](const std::vector<StepSample>& rows) {
            r.calls.push_back("steps");
            r.steps = rows;
          }};
}

GenericPeriodEntity entity(GenericPeriodType type, double value, int integration, const DateTime& at) {
  return {at, value, type, integration};
}

TEST(MetricQueryGenericPeriod, SortsEachKindIntoItsTable) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  const DateTime morning = DateTime::local(2024, 5, 2, 8);
  const DateTime nextDay = DateTime::local(2024, 5, 3, 8);
  using T = GenericPeriodType;
  Recorded r;
  saveGenericPeriod({entity(T::heartRate, 61.9, 2, morning), entity(T::steps, 12.9, 9, morning),
                     entity(T::heartRate, 70, 2, morning),  // the same time again: the later value stays
                     entity(T::heartRate, 55, 0, nextDay), entity(T::met, 1.25, 1, morning),
                     entity(T::heartRate, 58, 2, nextDay), entity(T::heartRate, 57, 0, morning)},
                    recordingWriters(r));

  EXPECT_EQ(r.calls, (std::vector<std::string>{"hr", "met", "steps"}));
  // Per integration in order of first appearance, then per day.
  ASSERT_EQ(r.hr.size(), 4u);
  EXPECT_EQ(r.hr[0].source, "garmin");
  EXPECT_EQ(r.hr[0].date, DateTime::local(2024, 5, 2));
  EXPECT_EQ(r.hr[0].data, (std::map<DateTime, int>{{morning, 70}}));
  EXPECT_EQ(r.hr[1].source, "garmin");
  EXPECT_EQ(r.hr[1].date, DateTime::local(2024, 5, 3));
  EXPECT_EQ(r.hr[2].source, "polar");
  EXPECT_EQ(r.hr[2].date, DateTime::local(2024, 5, 3));
  EXPECT_EQ(r.hr[3].date, DateTime::local(2024, 5, 2));
  ASSERT_EQ(r.met.size(), 1u);
  EXPECT_EQ(r.met[0].integration, "oura");
  EXPECT_EQ(r.met[0].met, 1.25);
  ASSERT_EQ(r.steps.size(), 1u);
  EXPECT_EQ(r.steps[0].integration, "unknown");
  EXPECT_EQ(r.steps[0].steps, 12.0);
}

TEST(MetricQueryGenericPeriod, CallsOnlyTheWritersWithRows) {
  Recorded r;
  saveGenericPeriod({}, recordingWriters(r));
  EXPECT_TRUE(r.calls.empty());
  saveGenericPeriod({entity(GenericPeriodType::met, 2.5, -1, DateTime::utc(2024, 5, 2))}, recordingWriters(r));
  EXPECT_EQ(r.calls, (std::vector<std::string>{"met"}));
  EXPECT_EQ(r.met[0].integration, "unknown");
}

TEST(MetricQueryGenericPeriod, ANonFiniteWholeValueFailsTheBatchBeforeAnyWrite) {
  using T = GenericPeriodType;
  const DateTime at = DateTime::utc(2024, 5, 2);
  const std::pair<T, double> cases[] = {{T::heartRate, std::nan("")},
                                        {T::steps, std::numeric_limits<double>::infinity()},
                                        {T::heartRate, 1e12}};
  for (const auto& [type, value] : cases) {
    testing::LogCapture logs;
    Recorded r;
    EXPECT_THROW(saveGenericPeriod({entity(T::met, 1.0, 0, at), entity(type, value, 0, at)}, recordingWriters(r)),
                 ArgumentError);
    EXPECT_TRUE(r.calls.empty());
    EXPECT_TRUE(logs.contains("Failed to save generic period samples to DuckDB"));
  }
  // A failing writer's error reaches the caller the same way.
  testing::LogCapture logs;
  GenericPeriodSampleWriters failing;
  failing.hr = [](const std::vector<ContinuousHrData>&) {
    throw StateError("DuckDB is unavailable; HR samples cannot be stored");
  };
  EXPECT_THROW(saveGenericPeriod({entity(T::heartRate, 60, 0, at)}, failing), StateError);
  EXPECT_TRUE(logs.contains("Failed to save generic period samples to DuckDB"));
}

}  // namespace
}  // namespace kestrun
