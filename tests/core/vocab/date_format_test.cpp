#include "core/common/date_format.h"

#include <gtest/gtest.h>

#include "core/common/date_helpers.h"
#include "test_support.h"

namespace kestrun {
namespace {

TEST(DateFormatTest, PatternLanguageInEnglish) {
  const auto friday = DateTime::local(2024, 3, 15, 14, 7, 9, 45);
  const auto morning = DateTime::local(2024, 3, 5, 0, 5);
  struct Case {
    DateTime value;
    const char* pattern;
    const char* expected;
  } cases[] = {
      {friday, "yyyy-MM-dd", "2024-03-15"},
      {friday, "MMM d, yyyy", "Mar 15, 2024"},
      {morning, "MMM d, yyyy", "Mar 5, 2024"},
      {friday, "EEEE", "Friday"},
      {friday, "EEE", "Fri"},
      {friday, "h:mm a", "2:07 PM"},
      {morning, "h:mm a", "12:05 AM"},
      {morning, "HH:mm", "00:05"},
      {friday, "dd.MM.yyyy HH:mm:ss", "15.03.2024 14:07:09"},
      {friday, "MMMM yy", "March 24"},
      {friday, "d/M/y", "15/3/2024"},
      {friday, "HH:mm:ss.SSS", "14:07:09.045"},
      {friday, "'Week of' MMM d", "Week of Mar 15"},
      {friday, "h 'o''clock' a", "2 o'clock PM"},
      {friday, "QQQ yyyy", "Q1 2024"},
      {friday, "D", "75"},
      {friday, "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(DateFormat(c.pattern).format(c.value), c.expected) << c.pattern;
}

TEST(DateFormatTest, FinnishNamesWhenAskedFor) {
  const auto friday = DateTime::local(2024, 3, 15, 14, 7);
  EXPECT_EQ(DateFormat("d.M.yyyy", "fi").format(friday), "15.3.2024");
  EXPECT_EQ(DateFormat("cccc", "fi").format(friday), "perjantai");
  EXPECT_EQ(DateFormat("LLLL", "fi").format(friday), "maaliskuu");
  // An unknown language falls back to English names.
  EXPECT_EQ(DateFormat("EEEE", "xx").format(friday), "Friday");
}

TEST(DateFormatTest, UtcValuesFormatTheirUtcReading) {
  test::ScopedTimeZone tz("Europe/Helsinki");
  const auto t = DateTime::utc(2024, 3, 15, 23, 30);
  EXPECT_EQ(DateFormat("yyyy-MM-dd HH:mm").format(t), "2024-03-15 23:30");
  EXPECT_EQ(DateFormat("yyyy-MM-dd HH:mm Z").format(t.toLocal()), "2024-03-16 01:30 +0200");
}

TEST(DateHelpersTest, FormattingWithTheUserPattern) {
  const auto t = DateTime::local(2024, 3, 5, 14, 7, 33);
  EXPECT_EQ(formatDate(t), "2024-03-05");
  EXPECT_EQ(formatDate(t, ""), "2024-03-05");
  EXPECT_EQ(formatDateTime(t, "dd.MM.yyyy"), "05.03.2024 14:07");
  EXPECT_EQ(formatDateTimeWithSeconds(t, "dd.MM.yyyy"), "05.03.2024 14:07:33");
  EXPECT_EQ(getDateTimeFormatter("MMM d").format(t), "Mar 5 14:07");
  EXPECT_EQ(getDefaultDateFormatter().format(t), "05.03.2024");
  EXPECT_EQ(formatMonthDayYear(t), "Mar 05 2024");
  EXPECT_EQ(formatTime(t), "14:07");
  EXPECT_EQ(getWeekDayString(t), "Tuesday");
}

}  // namespace
}  // namespace kestrun
