// The app-side value formatter: key matching, every row of its table with the worked values, the
// fallbacks for values that have no whole number, and the shared fixed-decimal rounding it relies on.
#include "core/ui_rules/metric_value_format.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

#include "core/kernel/date_time.h"
#include "core/ui_rules/value_formatters.h"
#include "support/temp_env.h"

namespace kestrun {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

struct MetricTextCase {
  const char* key;
  double value;
  const char* expected;
};

TEST(MetricValueFormatTest, FormsByMatchingKey) {
  test::ScopedTimeZone tz("Europe/Helsinki");
  const MetricTextCase cases[] = {
      // distances: the bare "distance" row keeps the value; a 2-part key is compared whole
      {"distance", 12345.678, "12345.68"},
      {"training.distance", 12345.678, "12345.68"},
      {"distance", 0.05, "0.05"},
      {"training.distance", 0.05, "0.0500"},
      {"training.total_distance", 0.05, "0.05"},
      {"garmin.training.distance", 42195, "42195.00"},
      // fallback row
      {"training.hr_average", 0, "0.00"},
      {"training.hr_average", 0.1, "0.10"},
      {"training.hr_average", -0.0123, "-0.0123"},
      {"training.hr_average", 99.999, "100.00"},
      {"x", 0.125, "0.13"},
      // durations: 3-part keys match their third part, 2-part keys only whole
      {"garmin.training.hr_zone_2", 3725, "01:02:05"},
      {"training.hr_zone_2", 3725, "3725.00"},
      {"polar.training.power_zone_7", 61, "00:01:01"},
      {"training.duration", 45, "00:00:45"},
      {"training.duration", 360000, "100:00:00"},
      {"training.duration", -3725, "-01:02:05"},
      {"a.b.hr_zone_1.average", 59.9, "00:00:59"},
      // sleep
      {"sleep.duration", 27000, "07:30:00"},
      {"sleep.duration", 3599.9, "00:59:59"},
      {"sleep.duration", kNaN, "0"},
      {"oura.sleep.duration", 27000, "07:30:00"},
      // 4- and 5-part keys
      {"a.b.distance.average", 1.5, "1.50"},
      {"a.b.distance.sum", 0.05, "0.05"},
      {"a.b.distance.avg", 0.05, "0.0500"},
      {"a.b.distance.x.average", 0.05, "0.05"},
      {"a.b.distance.x.sum", 0.05, "0.0500"},
      // spans of hours and minutes
      {"recovery_high", 5400, "1h 30m"},
      {"latency", 600, "0h 10m"},
      {"stress_high", 95, "1h 35m"},
      {"stress_high", -90, "-1h 30m"},
      // speeds
      {"speed_max", 5, "18.00 km/h"},
      {"speed_max", 3.3333, "12.00 km/h"},
      {"garmin.training.speed_avg", 2.5, "9.00 km/h"},
      // times of day after midnight
      {"start_time_from_midnight_hours", 22.75, "22:45"},
      {"start_time_from_midnight_hours", 7.999, "08:00"},
      {"start_time_from_midnight_hours", 25.5, "01:30"},
      {"end_time_from_midnight_minutes", 450, "07:30"},
      {"end_time_from_midnight_minutes", 1440, "00:00"},
      {"start_time_from_midnight_seconds", 3600, "01:00"},
      // values without a whole number come back in their plain text form
      {"training.duration", kInf, "Infinity"},
      {"training.duration", kNaN, "NaN"},
      {"sleep.duration", kInf, "Infinity"},
      {"start_time", kNaN, "NaN"},
      {"stress_high", -kInf, "-Infinity"},
      {"start_time_from_midnight_hours", kNaN, "NaN"},
      {"training.hr_average", kNaN, "NaN"},
      {"distance", kInf, "Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(app::attemptToFormatVariableData(c.key, c.value), c.expected) << c.key << " " << c.value;
  // An instant beyond the date range has no clock text either.
  EXPECT_EQ(app::attemptToFormatVariableData("start_time", 9e15), plainText(Json(9e15)));
}

TEST(MetricValueFormatTest, EpochTimesShowTheLocalClock) {
  test::ScopedTimeZone tz("Europe/Helsinki");
  // 2024-06-01 05:07:30 UTC is 08:07 in Helsinki (summer time).
  const double millis = static_cast<double>(DateTime::utc(2024, 6, 1, 5, 7, 30).millisecondsSinceEpoch()) + 0.9;
  for (const char* key : {"start_time", "end_time", "sleep.start_time", "sleep.end_time", "oura.sleep.start_time"})
    EXPECT_EQ(app::attemptToFormatVariableData(key, millis), "08:07") << key;
}

TEST(MetricValueFormatTest, MatchingKeyByPartCount) {
  const std::pair<const char*, const char*> cases[] = {
      {"garmin.training.distance", "distance"}, {"training.distance", "training.distance"},
      {"a.b.c.min", "c"},                       {"a.b.c.median", "a.b.c.median"},
      {"a.b.c.d.average", "c"},                 {"a.b.c.d.e.average", "a.b.c.d.e.average"},
      {"distance", "distance"},                 {"", ""},
  };
  for (const auto& [key, matching] : cases) EXPECT_EQ(app::metricFormatMatchingKey(key), matching) << key;
}

// The library formatter keeps its own table: it converts units where the app one does not.
TEST(MetricValueFormatTest, LibraryFormatterStaysSeparate) {
  EXPECT_EQ(attemptToFormatVariableData("training.distance", Json(12345.678)), "12.3 km");
  EXPECT_EQ(app::attemptToFormatVariableData("training.distance", 12345.678), "12345.68");
}

TEST(MetricValueFormatTest, FixedDecimalsRoundExactTiesAwayFromZero) {
  const struct {
    double value;
    int decimals;
    const char* expected;
  } cases[] = {
      {0.125, 2, "0.13"},  {-0.125, 2, "-0.13"}, {2.5, 0, "3"},     {-2.5, 0, "-3"},  {0.5, 0, "1"},
      {9.95, 1, "9.9"},    // 9.95 is stored just below the tie
      {1.005, 2, "1.00"},  // and 1.005 too
      {9.5, 0, "10"},      {99.995, 2, "100.00"}  /* stored just above */, {0.375, 2, "0.38"}, {1.25, 1, "1.3"}, {12345.0, 0, "12345"},
      {kNaN, 2, "NaN"},    {kInf, 1, "Infinity"},
  };
  for (const auto& c : cases) EXPECT_EQ(fixedDecimals(c.value, c.decimals), c.expected) << c.value;
}

}  // namespace
}  // namespace kestrun
