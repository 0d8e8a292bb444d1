#include "core/graph/chart_time_texts.h"

#include <gtest/gtest.h>

#include "support/temp_env.h"

namespace kestrun {
namespace {

TEST(ChartTimeTexts, ReadsWhatTheParserReadsAndKnowsWhenTheTextIsItsOwn) {
  test::ScopedTimeZone zone("Europe/Helsinki");
  struct Case {
    const char* text;
    bool textIsIso;
  };
  const Case cases[] = {
      {"2024-03-31T02:30:00.000", true},
      {"2024-03-31T03:30:00.000", false},  // skipped by the spring change: read as 04:30
      {"2024-03-31T04:30:00.000", true},
      {"2024-10-27T03:30:00.000", true},  // repeated by the autumn change: the earlier one
      {"2024-10-27T04:30:00.000", true},
      {"2024-02-29T10:00:00.000", true},
      {"2023-02-29T10:00:00.000", false},  // no such day: the first of March
      {"2024-03-05T10:00:00Z", false},
      {"2024-03-05", false},
  };
  // In order, twice (the second time from what the first kept), then backwards.
  for (int pass = 0; pass < 3; ++pass) {
    ChartTimeTexts times;
    for (size_t n = 0; n < std::size(cases); ++n) {
      const Case& c = pass == 2 ? cases[std::size(cases) - 1 - n] : cases[n];
      const auto reading = times.read(c.text);
      ASSERT_TRUE(reading) << c.text;
      EXPECT_EQ(reading->instant, *DateTime::tryParse(c.text)) << c.text;
      EXPECT_EQ(reading->textIsIso, c.textIsIso) << c.text;
      if (c.textIsIso) {
        EXPECT_EQ(reading->instant.toIso8601String(), c.text);
      }
      if (pass == 1) {
        EXPECT_EQ(times.read(c.text)->instant, reading->instant);
      }
    }
  }
  ChartTimeTexts times;
  EXPECT_FALSE(times.read("soon"));
  EXPECT_FALSE(times.read("2024-13-01T00:00:00.000"));
}

}  // namespace
}  // namespace kestrun
