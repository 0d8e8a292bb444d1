#include "core/widget_spec/kestrun_time_range.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kestrun {
namespace {

using test::localIso;
using Q = KestrunTimeRangeQuickSelection;

struct QuickCase {
  const char* now;
  const char* selection;
  const char* start;
  const char* end;
};

// Computed independently (Python zoneinfo) from the definitions: "N days" is N × 24 h from an instant,
// midnight carries day 0 / month 13 into neighbouring months, and the current week starts Monday 00:00.
constexpr QuickCase kHelsinkiCases[] = {
    {"2024-03-15T10:30:00.000", "currentCalendarWeek", "2024-03-11T00:00:00.000", "2024-03-15T10:30:00.000"},
    {"2024-03-15T10:30:00.000", "previousCalendarWeek", "2024-03-08T10:30:00.000", "2024-03-14T10:30:00.000"},
    {"2024-03-15T10:30:00.000", "previousYearCurrentCalendarWeek", "2023-03-13T00:00:00.000", "2023-03-19T00:00:00.000"},
    {"2024-03-15T10:30:00.000", "pastRolling7Days", "2024-03-08T10:30:00.000", "2024-03-15T10:30:00.000"},
    {"2024-03-15T10:30:00.000", "currentCalendarMonth", "2024-03-01T00:00:00.000", "2024-03-15T10:30:00.000"},
    {"2024-03-15T10:30:00.000", "previousCalendarMonth", "2024-02-01T00:00:00.000", "2024-02-29T00:00:00.000"},
    {"2024-03-15T10:30:00.000", "previousYearCurrentCalendarMonth", "2023-03-01T00:00:00.000", "2023-03-31T00:00:00.000"},
    {"2024-03-15T10:30:00.000", "pastRolling28Days", "2024-02-16T10:30:00.000", "2024-03-15T10:30:00.000"},
    {"2024-03-15T10:30:00.000", "pastRolling6Months", "2023-09-17T11:30:00.000", "2024-03-15T10:30:00.000"},
    {"2024-03-15T10:30:00.000", "previousYearPastRolling6Months", "2022-09-16T01:00:00.000", "2023-03-15T00:00:00.000"},
    {"2024-03-15T10:30:00.000", "currentCalendarYear", "2024-01-01T00:00:00.000", "2024-12-31T00:00:00.000"},
    {"2024-03-15T10:30:00.000", "currentCalendarYearToDate", "2024-01-01T00:00:00.000", "2024-03-15T10:30:00.000"},
    {"2024-03-15T10:30:00.000", "previousCalendarYear", "2023-01-01T00:00:00.000", "2023-12-31T00:00:00.000"},
    {"2024-03-15T10:30:00.000", "pastRolling365Days", "2023-03-16T10:30:00.000", "2024-03-15T10:30:00.000"},
    {"2024-03-15T10:30:00.000", "allTime", "2004-03-20T10:30:00.000", "2024-03-15T10:30:00.000"},
    {"2024-03-15T10:30:00.000", "customDynamicFromCurrentDate", "2024-02-14T10:30:00.000", "2024-03-15T10:30:00.000"},
    {"2024-03-15T10:30:00.000", "custom", "2024-02-14T10:30:00.000", "2024-03-15T10:30:00.000"},
    {"2024-10-27T12:00:00.000", "currentCalendarWeek", "2024-10-21T00:00:00.000", "2024-10-27T12:00:00.000"},
    {"2024-10-27T12:00:00.000", "previousCalendarWeek", "2024-10-20T13:00:00.000", "2024-10-26T13:00:00.000"},
    {"2024-10-27T12:00:00.000", "previousYearCurrentCalendarWeek", "2023-10-23T00:00:00.000", "2023-10-29T00:00:00.000"},
    {"2024-10-27T12:00:00.000", "pastRolling7Days", "2024-10-20T13:00:00.000", "2024-10-27T12:00:00.000"},
    {"2024-10-27T12:00:00.000", "currentCalendarMonth", "2024-10-01T00:00:00.000", "2024-10-27T12:00:00.000"},
    {"2024-10-27T12:00:00.000", "previousCalendarMonth", "2024-09-01T00:00:00.000", "2024-09-30T00:00:00.000"},
    {"2024-10-27T12:00:00.000", "previousYearCurrentCalendarMonth", "2023-10-01T00:00:00.000", "2023-10-31T00:00:00.000"},
    {"2024-10-27T12:00:00.000", "pastRolling28Days", "2024-09-29T13:00:00.000", "2024-10-27T12:00:00.000"},
    {"2024-10-27T12:00:00.000", "pastRolling6Months", "2024-04-30T13:00:00.000", "2024-10-27T12:00:00.000"},
    {"2024-10-27T12:00:00.000", "previousYearPastRolling6Months", "2023-04-30T00:00:00.000", "2023-10-27T00:00:00.000"},
    {"2024-10-27T12:00:00.000", "currentCalendarYear", "2024-01-01T00:00:00.000", "2024-12-31T00:00:00.000"},
    {"2024-10-27T12:00:00.000", "currentCalendarYearToDate", "2024-01-01T00:00:00.000", "2024-10-27T12:00:00.000"},
    {"2024-10-27T12:00:00.000", "previousCalendarYear", "2023-01-01T00:00:00.000", "2023-12-31T00:00:00.000"},
    {"2024-10-27T12:00:00.000", "pastRolling365Days", "2023-10-28T13:00:00.000", "2024-10-27T12:00:00.000"},
    {"2024-10-27T12:00:00.000", "allTime", "2004-11-01T12:00:00.000", "2024-10-27T12:00:00.000"},
    {"2024-10-27T12:00:00.000", "customDynamicFromCurrentDate", "2024-09-27T13:00:00.000", "2024-10-27T12:00:00.000"},
    {"2024-10-27T12:00:00.000", "custom", "2024-09-27T13:00:00.000", "2024-10-27T12:00:00.000"},
};

TEST(KestrunTimeRangeTest, QuickSelectionsInHelsinkiMatchIndependentTable) {
  test::ScopedTimeZone tz("Europe/Helsinki");
  for (const auto& c : kHelsinkiCases) {
    SCOPED_TRACE(std::string(c.now) + " " + c.selection);
    FakeClock clock(localIso(c.now));
    // Stored dates are ignored by every selection but the custom ones; without dates they use the last 30 days.
    const KestrunTimeRange range{std::nullopt, std::nullopt, fromName<Q>(c.selection)};
    const auto r = range.toDateTimeRange(false, clock);
    EXPECT_EQ(r.start.toIso8601String(), c.start);
    EXPECT_EQ(r.end.toIso8601String(), c.end);
  }
}

TEST(KestrunTimeRangeTest, CalendarEdgesOfTheSelections) {
  test::ScopedTimeZone tz("Europe/Helsinki");
  struct Case {
    const char* now;
    Q selection;
    const char* start;
    const char* end;
  } cases[] = {
      // On a Monday the week starts at that Monday's midnight, not at the current clock time.
      {"2024-03-11T15:00:00", Q::currentCalendarWeek, "2024-03-11T00:00:00.000", "2024-03-11T15:00:00.000"},
      {"2024-03-17T15:00:00", Q::currentCalendarWeek, "2024-03-11T00:00:00.000", "2024-03-17T15:00:00.000"},
      {"2024-01-10T08:00:00", Q::previousCalendarMonth, "2023-12-01T00:00:00.000", "2023-12-31T00:00:00.000"},
      {"2024-12-10T08:00:00", Q::previousYearCurrentCalendarMonth, "2023-12-01T00:00:00.000", "2023-12-31T00:00:00.000"},
      // 29 February anchors the previous year on 1 March (180 × 24 h back crosses a clock change).
      {"2024-02-29T08:00:00", Q::previousYearPastRolling6Months, "2022-09-02T01:00:00.000", "2023-03-01T00:00:00.000"},
      {"2024-02-29T08:00:00", Q::previousYearCurrentCalendarWeek, "2023-02-27T00:00:00.000", "2023-03-05T00:00:00.000"},
      // A year ago was Wednesday 2 August 2023: the Monday is day 0 of August.
      {"2024-08-02T08:00:00", Q::previousYearCurrentCalendarWeek, "2023-07-31T00:00:00.000", "2023-08-06T00:00:00.000"},
      // Rolling windows are counted in 24-hour days, so across a clock change the clock time moves.
      {"2024-10-27T01:30:00", Q::pastRolling7Days, "2024-10-20T01:30:00.000", "2024-10-27T01:30:00.000"},
      {"2024-03-31T05:00:00", Q::previousCalendarWeek, "2024-03-24T04:00:00.000", "2024-03-30T04:00:00.000"},
      {"2024-04-01T10:00:00", Q::previousCalendarMonth, "2024-03-01T00:00:00.000", "2024-03-30T23:00:00.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.now);
    FakeClock clock(localIso(c.now));
    const auto r = KestrunTimeRange{std::nullopt, std::nullopt, c.selection}.toDateTimeRange(false, clock);
    EXPECT_EQ(r.start.toIso8601String(), c.start);
    EXPECT_EQ(r.end.toIso8601String(), c.end);
  }
}

TEST(KestrunTimeRangeTest, CustomRuleSwapsAndFillsMissingDates) {
  test::ScopedTimeZone tz("Europe/Helsinki");
  FakeClock clock(localIso("2024-03-15T10:30:00"));
  const auto a = localIso("2024-03-10T00:00:00"), b = localIso("2024-03-01T00:00:00");
  const auto swapped = KestrunTimeRange{a, b, Q::custom}.toDateTimeRange(false, clock);
  EXPECT_EQ(swapped.start, b);
  EXPECT_EQ(swapped.end, a);
  // isDynamic uses the stored dates whatever the type.
  const auto dynamic = KestrunTimeRange{b, a, Q::allTime}.toDateTimeRange(true, clock);
  EXPECT_EQ(dynamic.start, b);
  const auto empty = KestrunTimeRange{}.toDateTimeRange(false, clock);
  EXPECT_EQ(empty.start.toIso8601String(), "2024-02-14T10:30:00.000");
  EXPECT_EQ(empty.end, clock.now());
}

TEST(KestrunTimeRangeTest, ReadingIsLenientAboutDatesAndTypes) {
  test::ScopedTimeZone tz("Europe/Helsinki");
  FakeClock clock(localIso("2024-03-15T10:30:00"));
  const std::string thirtyDaysAgo = "2024-02-14T10:30:00.000";
  struct Case {
    const char* map;
    std::optional<std::string> start;
    std::optional<std::string> end;
    std::optional<Q> type;
  } cases[] = {
      {R"({"type":"pastRolling7Days"})", std::nullopt, std::nullopt, Q::pastRolling7Days},
      {R"({})", thirtyDaysAgo, std::nullopt, Q::customDynamicFromCurrentDate},
      {R"({"type":"noSuchRange","start":null})", thirtyDaysAgo, std::nullopt, std::nullopt},
      {R"({"type":"custom","start":1705269600000})", "2024-01-15T00:00:00.000", std::nullopt, Q::custom},
      {R"({"type":"custom","start":"2024-01-15T00:00:00"})", "2024-01-15T00:00:00.000", std::nullopt, Q::custom},
      {R"({"type":"custom","start":"2024-01-14T22:00:00Z"})", "2024-01-15T00:00:00.000", std::nullopt, Q::custom},
      {R"({"type":"custom","start":"15.1.2024"})", "2024-01-15T00:00:00.000", std::nullopt, Q::custom},
      {R"({"type":"custom","start":"15/1/2024","end":"x.y.z"})", thirtyDaysAgo, "2024-03-15T10:30:00.000", Q::custom},
      {R"({"type":"KestrunTimeRangeQuickSelection.allTime","start":1.5,"end":true})", thirtyDaysAgo,
       "2024-03-15T10:30:00.000", Q::allTime},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.map);
    const auto r = KestrunTimeRange::fromMap(test::json(c.map), clock);
    EXPECT_EQ(r.type, c.type);
    EXPECT_EQ(r.start ? std::optional(r.start->toIso8601String()) : std::nullopt, c.start);
    EXPECT_EQ(r.end ? std::optional(r.end->toIso8601String()) : std::nullopt, c.end);
  }
}

TEST(KestrunTimeRangeTest, MapFormRoundTripsExactly) {
  test::ScopedTimeZone tz("Europe/Helsinki");
  FakeClock clock(localIso("2024-03-15T10:30:00"));
  const KestrunTimeRange typed{std::nullopt, std::nullopt, Q::pastRolling7Days};
  EXPECT_EQ(typed.toJson(), R"({"start":null,"end":null,"type":"pastRolling7Days"})");
  EXPECT_EQ(KestrunTimeRange::fromMap(typed.toMap(), clock), typed);

  const auto custom = KestrunTimeRange::fromDateTimeRange({localIso("2024-01-01T00:00:00"), localIso("2024-02-01T12:00:00")});
  EXPECT_EQ(custom.toMap()["type"], "custom");
  const auto back = KestrunTimeRange::fromMap(Json::parse(custom.toJson()), clock);
  EXPECT_EQ(back, custom);
  EXPECT_EQ(back.hash(), custom.hash());

  // An unknown type is written back as null.
  EXPECT_TRUE(KestrunTimeRange::fromMap(test::json(R"({"type":"bogus"})"), clock).toMap()["type"].is_null());
  EXPECT_THROW(KestrunTimeRange::fromMap(test::json("[1]"), clock), TypeError);
}

TEST(KestrunTimeRangeTest, DefaultIsTheLastThirtyDaysFollowingToday) {
  FakeClock clock(DateTime::local(2024, 3, 15, 10, 30));
  const auto r = KestrunTimeRange::defaultTimeRange(clock);
  EXPECT_EQ(r.type, Q::customDynamicFromCurrentDate);
  EXPECT_EQ(r.end, clock.now());
  EXPECT_EQ(r.end->difference(*r.start), std::chrono::hours(24 * 30));
}

}  // namespace
}  // namespace kestrun
