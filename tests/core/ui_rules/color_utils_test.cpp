#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/ui_rules/color_utils.h"

using namespace kestrun;

TEST(ParseColor, AcceptsTheTextFormsOfTheTable) {
  struct Case {
    const char* text;
    std::optional<Argb> expected;
  };
  const Case cases[] = {
      {"  #1d4ed8  ", 0xFF1D4ED8}, {"#801D4ED8", 0x801D4ED8}, {"0X801D4ED8", 0x801D4ED8}, {"0x1d4ed8", 0xFF1D4ED8},
      {"1d4ed8", 0xFF1D4ED8},      {"12345678", 0x12345678},  {"4280110808", 0xFF1D4ED8}, {"-1", 0xFFFFFFFF},
      {"#12345", std::nullopt},    {"0x12345", std::nullopt}, {"#12345G", std::nullopt},  {"", std::nullopt},
      {"blue", std::nullopt},      {"#", std::nullopt},       {"12.5", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseColor(c.text), c.expected) << c.text;
}

TEST(ColorToHex, DropsAlphaAndWritesLowerCase) {
  EXPECT_EQ(colorToHex(0xFF1D4ED8), "#1d4ed8");
  EXPECT_EQ(colorToHex(0x801D4ED8), "#1d4ed8");
  EXPECT_EQ(colorToHex(0x00000A0B), "#000a0b");
}

TEST(SeededColor, FollowsTheOneAtATimeHashAndHsl) {
  // Published one-at-a-time vectors, reduced to the low 30 bits.
  EXPECT_EQ(textHash(u"a"), 0xca2e9442u & 0x3FFFFFFFu);
  EXPECT_EQ(textHash(u"The quick brown fox jumps over the lazy dog"), 0x519e91f5u & 0x3FFFFFFFu);
  EXPECT_EQ(textHash(u"abc"), 756227931u);
  EXPECT_EQ(textHash(u""), 1u);  // zero becomes one
  EXPECT_EQ(generateSeededColor("abc"), 0xFFEACE34u);
  EXPECT_EQ(generateSeededColor("abc"), generateSeededColor("abc"));
  EXPECT_EQ(generateSeededColor("x") >> 24, 0xFFu);
}

TEST(ColorForVariable, TakesTheDomainAndTestsSubstringsInOrder) {
  struct Case {
    const char* key;
    Argb light, dark;
  };
  const Case cases[] = {
      {"activity.steps", 0xFF854D0E, 0xFFFDE047},       {"custom.my_metric", 0xFF000000, 0xFFFFFFFF},
      {"continuous_hr.value", 0xFF9A3412, 0xFFFDBA74},  {"garmin.training.hr_average", 0xFFB91C1C, 0xFFFCA5A5},
      {"sleep.duration", 0xFF0E7490, 0xFF67E8F9},       {"biosensing.x", 0xFF6B21A8, 0xFFD8B4FE},
      {"training", 0xFFB91C1C, 0xFFFCA5A5},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(getColorForVariable(c.key, Brightness::light), c.light) << c.key;
    EXPECT_EQ(getColorForVariable(c.key, Brightness::dark), c.dark) << c.key;
  }
  EXPECT_EQ(getTrainingVariableColor("power"), 0xFFBE185Du);
  EXPECT_EQ(getTrainingVariableColor("Power"), 0xFF52525Bu);
}

TEST(AdaptSeriesColor, MovesLightnessToTheNearerBound) {
  EXPECT_EQ(adaptSeriesColorToBrightness(0xFFFFFFFF, Brightness::dark), 0xFFBFBFBFu);
  EXPECT_EQ(adaptSeriesColorToBrightness(0xFF000000, Brightness::light), 0xFF404040u);
  EXPECT_EQ(adaptSeriesColorToBrightness(0xFF808080, Brightness::light), 0xFF808080u);
  EXPECT_EQ(adaptSeriesColorToBrightness(0xFF808080, Brightness::dark), 0xFF808080u);
  const Argb adapted = adaptSeriesColorToBrightness(0x80FF0000, Brightness::dark);  // alpha and hue kept
  EXPECT_EQ(adapted >> 24, 0x80u);
  EXPECT_NEAR(toHsl(adapted).hue, 0.0, 0.5);
}

TEST(ProgressColor, FollowsBothTables) {
  EXPECT_EQ(getProgressColor(LimitType::lessThan, 0.8), 0xFFC2410Cu);
  EXPECT_EQ(getProgressColor(LimitType::moreThan, 0.8), 0xFF16A34Au);
  EXPECT_EQ(getProgressColor(LimitType::lessThan, 1.0), 0xFFDC2626u);
  EXPECT_EQ(getProgressColor(std::nullopt, 0.3), 0xFFC2410Cu);
  EXPECT_EQ(getProgressColor(std::nullopt, 1.2, Brightness::dark), 0xFF4ADE80u);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(getProgressColor(LimitType::lessThan, nan), 0xFF15803Du);
  EXPECT_EQ(getProgressColor(LimitType::moreThan, nan), 0xFFDC2626u);
}
