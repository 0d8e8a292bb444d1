#include <gtest/gtest.h>

#include "core/kernel/errors.h"
#include "core/metric_query/kestrun_variable_string.h"

namespace kestrun {
namespace {

struct ParseCase {
  const char* text;
  const char* type;
  const char* metric;
  std::optional<RollupType> rollupType;
  std::optional<RollupTimeframe> rollupTimeframe;
  std::optional<int64_t> lookback;
  const char* written;  // toString of the parsed value
};

TEST(MetricQueryVariableString, ParsesAndWritesBack) {
  const ParseCase cases[] = {
      {"training.distance", "training", "distance", {}, {}, {}, "training.distance"},
      {"sleep.sleep_score.rollup(avg, 5min)", "sleep", "sleep_score", RollupType::avg, RollupTimeframe::fiveMin, {},
       "sleep.sleep_score.rollup(avg, 5min)"},
      // No blank after the comma reads; writing puts one back.
      {"sleep.sleep_score.rollup(avg,week)", "sleep", "sleep_score", RollupType::avg, RollupTimeframe::week, {},
       "sleep.sleep_score.rollup(avg, week)"},
      {"training.distance.lookback(7)", "training", "distance", {}, {}, 7, "training.distance.lookback(7)"},
      {"training.distance.rollup(sum, week).lookback(30)", "training", "distance", RollupType::sum,
       RollupTimeframe::week, 30, "training.distance.rollup(sum, week).lookback(30)"},
      // The suffixes are searched, not anchored.
      {"wellness.lookback(3).readiness_score", "wellness", "readiness_score", {}, {}, 3,
       "wellness.readiness_score.lookback(3)"},
      {"activity.steps.rollup(count, 5second)", "activity", "steps", RollupType::count, RollupTimeframe::fiveSecond,
       {}, "activity.steps.rollup(count, 5second)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto v = KestrunVariableString::fromString(c.text);
    EXPECT_EQ(v.type(), c.type);
    EXPECT_EQ(v.metric(), c.metric);
    EXPECT_EQ(v.rollupType(), c.rollupType);
    EXPECT_EQ(v.rollupTimeframe(), c.rollupTimeframe);
    EXPECT_EQ(v.lookbackDays(), c.lookback);
    EXPECT_EQ(v.toString(), c.written);
    EXPECT_EQ(KestrunVariableString::fromString(v.toString()), v);
  }
}

TEST(MetricQueryVariableString, RefusesWithTheMessageOfItsRule) {
  const std::string twoParts = "Invalid variable string format. Expected \"type.metric\" (2-part format only)";
  const std::pair<const char*, std::string> cases[] = {
      {"training.distance.rollup(average, week)", "Invalid rollup type: average"},
      {"training.distance.rollup(sum, weekly)", "Invalid rollup timeframe: weekly"},
      // Value names are no text forms.
      {"training.distance.rollup(sum, fiveMin)", "Invalid rollup timeframe: fiveMin"},
      // A negative look-back does not match its pattern and stays in the text.
      {"training.distance.lookback(-7)", twoParts},
      {"training.distance.lookback(99999999999999999999)", "Invalid lookback days: 99999999999999999999"},
      {"garmin.training.hr_average", twoParts},
      {"distance", twoParts},
      {"heart.rate", "Invalid variable string format. Expected valid domain \"type.metric\" where type is one of: "
                     "training, sleep, activity, stress, sensing, custom, body, wellness"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    try {
      KestrunVariableString::fromString(text);
      ADD_FAILURE() << "parsed";
    } catch (const FormatError& e) {
      EXPECT_EQ(e.what(), message);
    }
  }
}

TEST(MetricQueryVariableString, EnumTextsAndHalfRollups) {
  EXPECT_EQ(toString(RollupTimeframe::fiveMin), "5min");
  EXPECT_EQ(toName(RollupTimeframe::fiveMin), "fiveMin");
  EXPECT_EQ(toString(RollupType::avg), "RollupType.avg");
  EXPECT_EQ(rollupTimeframeFromText("5second"), RollupTimeframe::fiveSecond);
  EXPECT_EQ(rollupTimeframeFromText("fiveSecond"), std::nullopt);
  // A roll-up with only one of its fields is not written.
  EXPECT_EQ(KestrunVariableString("training", "distance", RollupType::sum).toString(), "training.distance");
  EXPECT_NE(KestrunVariableString("training", "distance", RollupType::sum),
            KestrunVariableString("training", "distance"));
  EXPECT_EQ(std::hash<KestrunVariableString>()(KestrunVariableString::fromString("sleep.hrv.lookback(3)")),
            std::hash<KestrunVariableString>()(KestrunVariableString("sleep", "hrv", {}, {}, 3)));
}

}  // namespace
}  // namespace kestrun
