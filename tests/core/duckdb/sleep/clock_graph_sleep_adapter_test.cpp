// One night as clock-graph items.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "core/features/sleep/widgets/clock_graph_sleep_adapter.h"
#include "core/widget_spec/calendar_presentations.h"
#include "support/temp_env.h"

namespace kestrun::testing {
namespace {

using P = SleepPhase;
using Mode = ClockGraphViewMode;

DateTime clockAt(int day, int hour, int minute) { return DateTime::local(2024, 3, day, hour, minute); }

Sleep nightWith(std::map<DateTime, SleepPhase> hypnogram) {
  Sleep s;
  s.startTime = clockAt(6, 23, 0);
  s.endTime = clockAt(7, 7, 0);
  s.hypnogram = std::move(hypnogram);
  return s;
}

ClockGraphRange range(const DateTime& from, const DateTime& to, bool wraps, ArgbColor color, const char* label) {
  return {from, to, wraps, std::nullopt, color, label};
}

class ClockGraphSleepAdapterTest : public ::testing::Test {
 protected:
  test::ScopedTimeZone zone_{"Europe/Helsinki"};
};

TEST_F(ClockGraphSleepAdapterTest, StartAndEndPoints) {
  const auto night = nightWith({{clockAt(6, 23, 0), P::deep}});
  const ClockGraphPoint start{clockAt(6, 23, 0), 0xFF2196F3, "Start"};
  const ClockGraphPoint end{clockAt(7, 7, 0), 0xFFFF9800, "End"};
  EXPECT_EQ(ClockGraphSleepAdapter::fromSleep(night, Mode::sleepStartTime), std::vector<ClockGraphData>{start});
  EXPECT_EQ(ClockGraphSleepAdapter::fromSleep(night, Mode::sleepEndTime), std::vector<ClockGraphData>{end});
  EXPECT_EQ(ClockGraphSleepAdapter::fromSleep(night, Mode::sleepStartAndEnd),
            (std::vector<ClockGraphData>{start, end}));
  EXPECT_EQ(start.toMap(), Json::parse(R"({"type": "point", "time": "2024-03-06T23:00:00.000",
                                          "color": 4280391411, "label": "Start"})"));
}

TEST_F(ClockGraphSleepAdapterTest, StageRunsBecomeRanges) {
  struct Case {
    const char* name;
    std::map<DateTime, SleepPhase> hypnogram;
    Mode mode;
    std::vector<ClockGraphData> items;
  };
  const std::vector<Case> cases = {
      {"a REM run across midnight wraps",
       {{clockAt(6, 23, 40), P::rem}, {clockAt(7, 0, 0), P::rem}, {clockAt(7, 0, 20), P::light}},
       Mode::remSleep,
       {range(clockAt(6, 23, 40), clockAt(7, 0, 20), true, 0xFF7C3AED, "REM Sleep")}},
      {"a run within one day does not",
       {{clockAt(7, 1, 0), P::deep}, {clockAt(7, 1, 30), P::awake}},
       Mode::sleepPhases,
       {range(clockAt(7, 1, 0), clockAt(7, 1, 30), false, 0xFF1E40AF, "Deep Sleep"),
        range(clockAt(7, 1, 30), clockAt(7, 1, 35), false, 0xFFEF4444, "Awake")}},
      {"one entry lasts five minutes",
       {{clockAt(7, 2, 0), P::light}},
       Mode::lightSleep,
       {range(clockAt(7, 2, 0), clockAt(7, 2, 5), false, 0xFF10B981, "Light Sleep")}},
      {"other phases end a kept run",
       {{clockAt(7, 1, 0), P::deep}, {clockAt(7, 1, 5), P::deep}, {clockAt(7, 1, 10), P::light},
        {clockAt(7, 1, 15), P::deep}},
       Mode::deepSleep,
       {range(clockAt(7, 1, 0), clockAt(7, 1, 10), false, 0xFF1E40AF, "Deep Sleep"),
        range(clockAt(7, 1, 15), clockAt(7, 1, 20), false, 0xFF1E40AF, "Deep Sleep")}},
      {"no awake runs, no disruptions", {{clockAt(7, 1, 0), P::deep}}, Mode::sleepDisruptions, {}},
      {"no hypnogram, no ranges", {}, Mode::sleepPhases, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ClockGraphSleepAdapter::fromSleep(nightWith(c.hypnogram), c.mode), c.items) << c.name;
}

TEST_F(ClockGraphSleepAdapterTest, ARangeOfTwelveHoursOrMoreDoesNotWrap) {
  const auto items = ClockGraphSleepAdapter::fromSleep(
      nightWith({{clockAt(6, 18, 0), P::light}, {clockAt(7, 6, 0), P::awake}}), Mode::lightSleep);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_FALSE(std::get<ClockGraphRange>(items[0]).wrapsAround);
  EXPECT_EQ(std::get<ClockGraphRange>(items[0]).toMap()["intensity"], nullptr);
}

}  // namespace
}  // namespace kestrun::testing
