#include "core/kernel/date_time.h"

#include <gtest/gtest.h>

#include "core/kernel/errors.h"
#include "support/temp_env.h"

using kestrun::DateTime;
using kestrun::test::ScopedTimeZone;

TEST(DateTime, IsoTextOfLocalAndUtcValues) {
  ScopedTimeZone tz("Europe/Helsinki");
  struct Case {
    DateTime value;
    const char* iso;
  } cases[] = {
      {DateTime::utc(2024, 3, 15, 10, 0, 0), "2024-03-15T10:00:00.000Z"},
      {DateTime::local(2024, 3, 15, 10, 0, 0, 5), "2024-03-15T10:00:00.005"},
      {DateTime::utc(2024, 3, 15, 10, 0, 0, 5, 7), "2024-03-15T10:00:00.005007Z"},
      {DateTime::utc(2024, 13, 1), "2025-01-01T00:00:00.000Z"},  // month overflow normalises
      {DateTime::utc(-1, 1, 1), "-000001-01-01T00:00:00.000Z"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.value.toIso8601String(), c.iso);
  EXPECT_EQ(DateTime::local(2024, 3, 15, 10).toString(), "2024-03-15 10:00:00.000");
}

TEST(DateTime, ParsesTheIsoFormsStoredTextUses) {
  ScopedTimeZone tz("Europe/Helsinki");
  struct Case {
    const char* text;
    DateTime expected;
  } cases[] = {
      {"2024-03-15", DateTime::local(2024, 3, 15)},
      {"2024-03-15 13:27", DateTime::local(2024, 3, 15, 13, 27)},
      {"2024-03-15T13:27:05.123456", DateTime::local(2024, 3, 15, 13, 27, 5, 123, 456)},
      {"2024-03-15T13:27:05Z", DateTime::utc(2024, 3, 15, 13, 27, 5)},
      {"2024-03-15T13:27:05.5z", DateTime::utc(2024, 3, 15, 13, 27, 5, 500)},
      {"2024-03-15T13:27:05+02:00", DateTime::utc(2024, 3, 15, 11, 27, 5)},
      {"2024-03-15T13:27:05-0530", DateTime::utc(2024, 3, 15, 18, 57, 5)},
      {"20240315T132705", DateTime::local(2024, 3, 15, 13, 27, 5)},
      {"2024-03-15T13:27:05.1234567Z", DateTime::utc(2024, 3, 15, 13, 27, 5, 123, 456)},
  };
  for (const auto& c : cases) {
    auto parsed = DateTime::tryParse(c.text);
    ASSERT_TRUE(parsed) << c.text;
    EXPECT_EQ(*parsed, c.expected) << c.text;
  }
  // Six-digit years parse up to 100,000,000 days from the epoch either way, and not beyond.
  EXPECT_EQ(DateTime::tryParse("+275760-09-13T00:00:00Z"), DateTime::fromMillisecondsSinceEpoch(8'640'000'000'000'000, true));
  EXPECT_EQ(DateTime::tryParse("-271821-04-20T00:00:00Z"), DateTime::fromMillisecondsSinceEpoch(-8'640'000'000'000'000, true));
  for (const char* bad : {"", "2024", "2024-13-01", "2024-03-15X", "15.03.2024", "2024-03-15T25:00",
                          "+275760-09-13T00:00:00.001Z", "-271821-04-19T23:59:59Z", "+999999-01-01T00:00:00Z",
                          "-999999-01-01T00:00:00Z"})
    EXPECT_FALSE(DateTime::tryParse(bad)) << bad;
  EXPECT_THROW(DateTime::parse("nope"), kestrun::FormatError);
}

TEST(DateTime, EqualityComparesInstantAndKind) {
  const DateTime u = DateTime::utc(2024, 1, 1);
  EXPECT_EQ(u, u.toUtc());
  EXPECT_NE(u, u.toLocal());
  EXPECT_TRUE(u.isAtSameMomentAs(u.toLocal()));
  EXPECT_FALSE(u < u.toLocal());
  EXPECT_EQ(DateTime::fromMillisecondsSinceEpoch(-1500).secondsSinceEpoch(), -1);  // truncated toward zero
}

TEST(DateTime, CalendarDaysAcrossDaylightSavingKeepWallClock) {
  ScopedTimeZone tz("Europe/Helsinki");
  // 2024-03-31 is 23 hours long and 2024-10-27 is 25 hours long in Helsinki.
  const DateTime before = DateTime::local(2024, 3, 30, 12);
  const DateTime after = before.addDays(1);
  EXPECT_EQ(after, DateTime::local(2024, 3, 31, 12));
  EXPECT_EQ(after.difference(before), std::chrono::hours(23));
  const DateTime autumn = DateTime::local(2024, 10, 27).addDays(1);
  EXPECT_EQ(autumn.hour(), 0);
  EXPECT_EQ(autumn.difference(DateTime::local(2024, 10, 27)), std::chrono::hours(25));
  EXPECT_EQ(DateTime::local(2024, 10, 27, 15).startOfDay(), DateTime::local(2024, 10, 27));
  EXPECT_EQ(DateTime::local(2024, 1, 31).addMonths(1), DateTime::local(2024, 2, 29));
  EXPECT_EQ(DateTime::local(2024, 3, 15).weekday(), 5);  // Friday
  EXPECT_EQ(DateTime::local(2024, 7, 1).timeZoneOffsetSeconds(), 3 * 3600);
}

TEST(DateTime, WallTimeInTheSpringGapMovesForward) {
  ScopedTimeZone tz("Europe/Helsinki");
  const DateTime inGap = DateTime::local(2024, 3, 31, 3, 30);  // 03:00-04:00 does not exist
  EXPECT_EQ(inGap.hour(), 4);
  EXPECT_EQ(inGap.minute(), 30);
}
