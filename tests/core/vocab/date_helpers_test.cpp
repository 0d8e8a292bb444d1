#include "core/common/date_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "test_support.h"

namespace kestrun {
namespace {

using namespace std::chrono;

TEST(DateHelpersTest, CalendarDays) {
  EXPECT_FALSE(isSameDate(DateTime::local(2024, 3, 1, 23, 59), DateTime::local(2024, 3, 2, 0, 1)));
  EXPECT_TRUE(isSameDate(DateTime::local(2024, 3, 1, 0, 0), DateTime::local(2024, 3, 1, 23, 59)));
  EXPECT_EQ(midnightOffsets(DateTime::local(2024, 3, 1, 7, 30, 15)), (MidnightOffsets{7, 450, 27015}));
  test::ScopedTimeZone tz("Europe/Helsinki");
  // A UTC value's day is the day of its UTC reading.
  EXPECT_EQ(dateOnly(DateTime::utc(2024, 3, 1, 23, 30)), DateTime::local(2024, 3, 1));
  EXPECT_EQ(dateOnly(DateTime::local(2024, 3, 31, 12)), DateTime::local(2024, 3, 31));
}

TEST(DateHelpersTest, DayRangesStepByCalendarDays) {
  test::ScopedTimeZone tz("Europe/Helsinki");
  struct Case {
    DateTime start, end;
    int count;
  } cases[] = {
      {DateTime::local(2024, 3, 1), DateTime::local(2024, 3, 1, 23), 1},
      {DateTime::local(2024, 3, 1), DateTime::local(2024, 3, 3), 3},
      {DateTime::local(2024, 3, 1, 12), DateTime::local(2024, 3, 2, 6), 1},
      // Spring change on 31 March: three calendar days although only 47 hours pass.
      {DateTime::local(2024, 3, 30), DateTime::local(2024, 4, 1), 3},
      // Autumn change on 27 October: 49 hours, still three days.
      {DateTime::local(2024, 10, 26), DateTime::local(2024, 10, 28), 3},
      {DateTime::local(2024, 3, 3), DateTime::local(2024, 3, 1), -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.start.toIso8601String() + " " + c.end.toIso8601String());
    EXPECT_EQ(countOfDaysInRange({c.start, c.end}), c.count);
  }
  const auto autumn = daysInRange({DateTime::local(2024, 10, 26), DateTime::local(2024, 10, 28)});
  ASSERT_EQ(autumn.size(), 3u);
  EXPECT_EQ(autumn[1], DateTime::local(2024, 10, 27));
  EXPECT_EQ(autumn[2], DateTime::local(2024, 10, 28));
  EXPECT_TRUE(daysInRange({DateTime::local(2024, 3, 3), DateTime::local(2024, 3, 1)}).empty());
}

TEST(DateHelpersTest, IsoDurations) {
  struct Case {
    const char* text;
    Duration expected;
  } cases[] = {
      {"", Duration::zero()},
      {"PT1H30M", minutes(90)},
      {"-PT45.5S", -milliseconds(45500)},
      {"PT0.0005S", milliseconds(1)},
      {"P1D", hours(24)},
      {"P2W", hours(24 * 14)},
      {"P1DT12H", hours(36)},
      {"PT2M", minutes(2)},
      {"PT1,5S", milliseconds(1500)},
      {"PT0S", Duration::zero()},
  };
  for (const auto& c : cases) EXPECT_EQ(parseDuration(c.text), c.expected) << c.text;
  // Calendar years and months have no fixed length; anything else is not an ISO duration.
  for (const char* bad : {"P1M", "P1Y", "P1Y2M", "1H30M", "PT", "P", "PT1.5H", "PT1H2H", "PT5", "P1DT", "abc", "PT-1S"})
    EXPECT_THROW(parseDuration(bad), FormatError) << bad;
}

TEST(DateHelpersTest, SleepDurationText) {
  const std::pair<double, const char*> cases[] = {
      {3725, "01:02:05"}, {59, "00:00:59"},        {90000, "25:00:00"},
      {59.9, "00:00:59"}, {std::nan(""), "0"},     {std::numeric_limits<double>::infinity(), "0"},
      {0, "00:00:00"},    {360000, "100:00:00"},
  };
  for (const auto& [seconds, text] : cases) EXPECT_EQ(sleepDurationInReadableFormat(seconds), text) << seconds;
}

TEST(DateHelpersTest, NamesAndFieldNames) {
  EXPECT_EQ(utilities::getVariableFieldName("training.distance"), "distance");
  EXPECT_EQ(utilities::getVariableFieldName("distance"), "distance");
  const std::string message = "Metric name must contain only alphanumeric characters, hyphens, and underscores";
  EXPECT_EQ(NameValidation::getUrlSafeNameValidationError("my metric", "Metric name"), message);
  EXPECT_EQ(NameValidation::getUrlSafeNameValidationError("my_metric-2", "Metric name"), std::nullopt);
  EXPECT_EQ(NameValidation::getUrlSafeNameValidationError("", "Metric name"), message);
  EXPECT_FALSE(NameValidation::isUrlSafeName("ä"));
  try {
    NameValidation::validateUrlSafeName("a/b", "Script name");
    ADD_FAILURE();
  } catch (const ArgumentError& e) {
    EXPECT_EQ(std::string(e.what()), "Script name must contain only alphanumeric characters, hyphens, and underscores");
  }
}

}  // namespace
}  // namespace kestrun
