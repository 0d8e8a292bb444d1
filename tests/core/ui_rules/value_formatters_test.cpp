#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cstdlib>

#include "core/common/date_format.h"
#include "core/ui_rules/value_formatters.h"

using namespace kestrun;
using namespace std::chrono;

namespace {
struct TzGuard {
  explicit TzGuard(const char* tz) {
    const char* old = std::getenv("TZ");
    saved = old ? old : "";
    had = old != nullptr;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TzGuard() {
    if (had) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  std::string saved;
  bool had;
};
}  // namespace

TEST(AttemptToFormatVariableData, FormatsByFieldName) {
  TzGuard tz("UTC");
  struct Case {
    const char* key;
    Json value;
    bool imperial;
    const char* expected;
  };
  const Case cases[] = {
      {"sleep.duration", 27000, false, "07:30:00"},
      {"garmin.training.speed_max", 5.0, false, "18.0 km/h"},
      {"garmin.training.speed_max", 5.0, true, "11.2 mph"},
      {"training.distance", 950.4, false, "950 m"},
      {"training.distance", 950.4, true, "3118 ft"},
      {"training.distance", 12345.6, false, "12.3 km"},
      {"garmin.training.distance.sum", 12345.6, false, "12.3 km"},
      {"training.distance", 3000, true, "1.9 mi"},
      {"training.tss", 87.256, false, "87.26"},
      {"training.tss", 87, false, "87"},
      {"training.tss", "text", false, "text"},
      {"sleep.start_time", "not a number", false, "not a number"},
      {"sleep.start_time", 0, false, "00:00"},
      {"sleep.start_time", "3600000", false, "01:00"},
      {"sleep.start_time_from_midnight_hours", 25.25, false, "01:15"},
      {"sleep.start_time_from_midnight_hours", 7.999, false, "08:00"},
      {"sleep.start_time_from_midnight_hours", -1.5, false, "23:30"},
      {"sleep.end_time_from_midnight_minutes", 450.9, false, "07:30"},
      {"sleep.end_time_from_midnight_seconds", 27015, false, "07:30"},
      {"sleep.latency", 5400, false, "1h 30m"},
      {"sleep.recovery_high", 2700, false, "0h 45m"},
      {"stress.stress_high", 90, false, "1h 30m"},
      {"training.hr_zone_3", 5400.7, false, "01:30:00"},
      {"training.distance", "far", false, "far"},
      {"training.distance", nullptr, false, "null"},
      {"training.tss", true, false, "true"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(attemptToFormatVariableData(c.key, c.value, c.imperial), c.expected) << c.key << " " << c.value.dump();
  EXPECT_EQ(attemptToFormatVariableData("x", Duration(seconds(27 * 3600 + 5 * 60 + 9))), "27:05:09");
  // A roll-up suffix adds a dot part, which then names the field: the default text applies.
  EXPECT_EQ(attemptToFormatVariableData("training.distance.rollup(week)", 12345.6), "12345.60");
}

TEST(DurationTexts, PrintPrettyAndShortForms) {
  EXPECT_EQ(printDuration(seconds(5400)), "01:30:00");
  EXPECT_EQ(printDuration(seconds(-5400)), "-01:30:00");
  EXPECT_EQ(printDuration(hours(100)), "100:00:00");
  EXPECT_EQ(prettyFormat(milliseconds(3725600)), "01:02:05");
  EXPECT_EQ(prettyFormat(hours(100)), "100:00:00");
  EXPECT_EQ(prettyFormat(-minutes(62)), "-1:02:00");
  EXPECT_EQ(formatDuration(minutes(59) + seconds(59)), "59m");
  EXPECT_EQ(formatDuration(hours(1)), "1h 0m");
  EXPECT_EQ(formatDuration(seconds(45)), "45s");
  EXPECT_EQ(formatDuration(seconds(0)), "0s");
}

TEST(Labels, HumanizeFieldKeys) {
  EXPECT_EQ(humanizeFieldKey("hr_average"), "HR average");
  EXPECT_EQ(humanizeFieldKey("sleepScore"), "Sleep score");
  EXPECT_EQ(humanizeFieldKey("tsb"), "TSB");
  EXPECT_EQ(humanizeFieldKey("___"), "___");
  EXPECT_EQ(getVariableFieldName("garmin.training.avg_power"), "Avg power");
  EXPECT_EQ(getVariableFieldName("steps"), "Steps");
}

TEST(ProgressTexts, FormatValuesPairsAndPercentages) {
  EXPECT_EQ(formatProgressValue(999.95), "1000.0");
  EXPECT_EQ(formatProgressValue(1000), "1.0k");
  EXPECT_EQ(formatProgressValue(15000), "15.0k");
  EXPECT_EQ(formatProgressValue(42), "42");
  EXPECT_EQ(formatProgressValue(-1500), "-1500");
  EXPECT_EQ(formatProgressValue(42.5), "42.5");
  EXPECT_EQ(formatProgressPair(3.5, 10), "3.5 / 10");
  EXPECT_EQ(formatPercentage(0.456), "46%");
  EXPECT_EQ(formatDistance(850), "850 m");
  EXPECT_EQ(formatDistance(12345), "12.3 km");
}

TEST(SportIcons, LowerCaseExactNames) {
  EXPECT_EQ(getSportIcon("Running"), 0xE3B9U);
  EXPECT_EQ(getSportIcon("RUN"), 0xE3B9U);
  EXPECT_EQ(getSportIcon("rowing"), 0xE038U);
  EXPECT_EQ(getSportIcon("climb"), 0xE231U);
  EXPECT_EQ(getSportIcon("indoor_cycling"), 0xE1D2U);
}

TEST(Weeks, MondaysAcrossBordersAndDaylightSaving) {
  TzGuard tz("Europe/Helsinki");
  EXPECT_EQ(weekOnly(DateTime::local(2025, 3, 2, 15, 0)), DateTime::local(2025, 2, 24));
  EXPECT_EQ(getMondayOfIsoWeek(1, 2025), DateTime::local(2024, 12, 30));
  EXPECT_EQ(getMondayOfIsoWeek(14, 2024), DateTime::local(2024, 4, 1));  // after the spring change
  EXPECT_EQ(getMondayOfIsoWeek(53, 2020), DateTime::local(2020, 12, 28));
  EXPECT_EQ(getMondayOfIsoWeek(54, 2020), DateTime::local(2021, 1, 4));
}

TEST(QuickSelections, LabelsAndTypeOnlyRanges) {
  using QuickSelection = KestrunTimeRangeQuickSelection;
  EXPECT_EQ(getKestrunWidgetTimeRangeQuickSelectionDisplayText(QuickSelection::currentCalendarYearToDate), "Year to date");
  EXPECT_EQ(getKestrunWidgetTimeRangeQuickSelectionDisplayText(QuickSelection::previousYearPastRolling6Months),
            "Previous Year - Last 6 Months");
  EXPECT_EQ(getKestrunWidgetTimeRangeQuickSelectionDisplayText(QuickSelection::custom), "Custom");
  const auto r = kestrunWidgetTimeRangeFromQuickSelection(QuickSelection::allTime);
  EXPECT_FALSE(r.start);
  EXPECT_FALSE(r.end);
  EXPECT_EQ(r.type, QuickSelection::allTime);
}

