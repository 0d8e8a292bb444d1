#include "core/graph/graph_axis_labels.h"

#include <gtest/gtest.h>

#include "chart_model_support.h"
#include "support/temp_env.h"

namespace kestrun {
namespace {

using chart_model_test::iso;

TEST(GraphAxisLabels, RecordPositionsCountFromOne) {
  struct Case {
    Json value;
    const char* expected;
  };
  const Case cases[] = {{0, "1"},   {2.5, "4"},   {-2.5, "-2"}, {2.4, "3"},
                        {41, "42"}, {"x", "fb"}, {nullptr, "fb"}, {std::numeric_limits<double>::infinity(), "fb"}};
  for (const auto& c : cases)
    EXPECT_EQ(formatGraphXAxisValue(c.value, XAxisType::record, std::nullopt, "fb"), c.expected) << c.value.dump();
}

TEST(GraphAxisLabels, DatesFollowTheAxisAndThePattern) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  const Json march5 = iso(2024, 3, 5, 14, 30);
  struct Case {
    XAxisType axis;
    std::optional<std::string> pattern;
    bool omitYear;
    const char* expected;
  };
  using X = XAxisType;
  const Case cases[] = {
      {X::date, std::nullopt, false, "Mar 5, 2024"},
      {X::date, std::nullopt, true, "Mar 5"},
      {X::date, "yyyy-MM-dd HH:mm", false, "2024-03-05"},
      {X::date, "yyyy-MM-dd HH:mm", true, "03-05"},
      {X::date, "dd.MM.yyyy", true, "05.03"},
      {X::date, "", false, "Mar 5, 2024"},
      {X::minute, std::nullopt, false, "14:30"},
      {X::hour, "dd.MM. HH:mm", false, "05.03. 14:30"},
      {X::intraDay, std::nullopt, true, "14:30"},
      {X::month, "dd.MM.yyyy", false, "Mar"},
      {X::week, std::nullopt, false, "W10"},
      {X::category, std::nullopt, false, "fallback"},
      {X::category, "yyyy/MM/dd", false, "2024/03/05"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(formatGraphXAxisValue(march5, c.axis, c.pattern, "fallback", c.omitYear), c.expected)
        << toName(c.axis) << " " << c.pattern.value_or("none");
  // Integers and reals are epoch milliseconds; other values are not dates.
  const int64_t ms = DateTime::local(2024, 3, 5).millisecondsSinceEpoch();
  EXPECT_EQ(formatGraphXAxisValue(ms, X::date, std::nullopt), "Mar 5, 2024");
  EXPECT_EQ(formatGraphXAxisValue(static_cast<double>(ms) + 0.9, X::date, std::nullopt), "Mar 5, 2024");
  EXPECT_EQ(formatGraphXAxisValue("Mon", X::date, std::nullopt, "Mon"), "Mon");
  EXPECT_EQ(formatGraphXAxisValue(true, X::week, std::nullopt, "-"), "-");
  EXPECT_EQ(formatGraphXAxisValue(std::nan(""), X::month, std::nullopt, "-"), "-");
}

TEST(GraphAxisLabels, WeeksAndMonthsIgnoreTimeOfDayAndLocale) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  // Monday 10 June 2024 is in ISO week 24 at every time of day.
  for (int h : {0, 6, 12, 23}) {
    EXPECT_EQ(formatWeekLabel(DateTime::local(2024, 6, 10, h, 59)), "W24");
    EXPECT_EQ(getWeekNumber(DateTime::local(2024, 6, 10, h)), 24);
  }
  EXPECT_EQ(formatWeekLabel(DateTime::local(2021, 1, 3)), "W53");
  EXPECT_EQ(formatWeekLabel(DateTime::local(2024, 2, 14)), "W7");
  const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  for (int m = 1; m <= 12; ++m) EXPECT_EQ(formatMonthLabel(DateTime::local(2024, m, 15)), months[m - 1]);
}

TEST(GraphAxisLabels, PatternsLoseTheirYearOrTimeParts) {
  struct Case {
    const char* pattern;
    const char* expected;
  };
  for (const auto& c : {Case{"MMM d, yyyy", "MMM d"}, Case{"dd.MM.yyyy", "dd.MM"}, Case{"yyyy", "yyyy"},
                        Case{"yyyy-MM-dd", "MM-dd"}, Case{"d MMM yy", "d MMM"}, Case{"MM/dd/yyyy", "MM/dd"},
                        Case{"EEEE", "EEEE"}, Case{"y. MMMM d.", "MMMM d."}})
    EXPECT_EQ(graph::stripYearFromFormat(c.pattern), c.expected) << c.pattern;
  for (const auto& c : {Case{"dd.MM.yyyy HH:mm", "dd.MM.yyyy"}, Case{"h:mm a", "h:mm a"},
                        Case{"yyyy-MM-dd HH:mm:ss.SSS", "yyyy-MM-dd"}, Case{"MMM d, h:mm a", "MMM d"},
                        Case{"HH:mm dd.MM.yyyy", "dd.MM.yyyy"}, Case{"yyyy-MM-dd", "yyyy-MM-dd"},
                        Case{"EEE d.M. 'klo' HH.mm", "EEE d.M. 'klo'"}})
    EXPECT_EQ(graph::getDateOnlyFormat(c.pattern), c.expected) << c.pattern;
}

}  // namespace
}  // namespace kestrun
