// The vendors' stage texts into hypnograms, and the choice between stored series and a row's own stages.
#include <gtest/gtest.h>

#include <string>

#include "core/features/sleep/domain/mappers/sleep_sample_hydration.h"
#include "core/features/sleep/domain/utils/hypnogram_parser.h"
#include "support/log_capture.h"
#include "support/temp_env.h"

namespace kestrun::testing {
namespace {

using P = SleepPhase;

DateTime at(int day, int hour, int minute, int second = 0) { return DateTime::local(2024, 3, day, hour, minute, second); }

class SleepParsers : public ::testing::Test {
 protected:
  size_t warnings(const std::string& text) const {
    size_t n = 0;
    for (const auto& line : log_.lines())
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }
  test::ScopedTimeZone zone_{"Europe/Helsinki"};
  LogCapture log_;
};

TEST_F(SleepParsers, OuraDigitsAreFiveMinuteSlotsFromBedtime) {
  EXPECT_EQ(parseOuraHypnogram("442310", at(6, 23, 0)),
            (Hypnogram{{at(6, 23, 0), P::deep},
                       {at(6, 23, 5), P::deep},
                       {at(6, 23, 10), P::light},
                       {at(6, 23, 15), P::light},
                       {at(6, 23, 20), P::rem},
                       {at(6, 23, 25), P::awake}}));
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(SleepParsers, OuraUnknownCharactersAreAwakeWithOneWarningEach) {
  const auto h = parseOuraHypnogram("05x", at(7, 1, 0));
  EXPECT_EQ(h, (Hypnogram{{at(7, 1, 0), P::awake}, {at(7, 1, 5), P::awake}, {at(7, 1, 10), P::awake}}));
  EXPECT_EQ(warnings("Invalid Oura phase at position "), 2u);
  EXPECT_TRUE(log_.contains("Invalid Oura phase at position 2: \"x\" (code 120), defaulting to awake"));
}

TEST_F(SleepParsers, OuraLengthLimit) {
  EXPECT_EQ(parseOuraHypnogram(std::string(kMaxOuraHypnogramLength, '2'), at(6, 22, 0)).size(),
            kMaxOuraHypnogramLength);
  EXPECT_TRUE(parseOuraHypnogram(std::string(kMaxOuraHypnogramLength + 1, '2'), at(6, 22, 0)).empty());
  EXPECT_TRUE(log_.contains("Oura hypnogram too long: 10001 chars, max is 10000"));
}

TEST_F(SleepParsers, EmptyInputGivesNothingAndSaysNothing) {
  for (const char* text : {"", "   ", "null"}) {
    EXPECT_TRUE(parseOuraHypnogram(text, at(6, 22, 0)).empty()) << text;
    EXPECT_TRUE(parseGarminHypnogram(text, at(6, 22, 0)).empty()) << text;
    EXPECT_TRUE(parsePolarHypnogram(text, at(7, 0, 0)).empty()) << text;
  }
  EXPECT_TRUE(log_.lines().empty());
}

TEST_F(SleepParsers, GarminOffsetsFromZeroTo86400AreKept) {
  const auto h = parseGarminHypnogram(
      R"({"0": "light", "600": "DEEP ", "86400": "rem", "86401": "deep", "-1": "deep", "12a": "deep",
          "1200": "unmeasurable"})",
      at(6, 23, 0));
  EXPECT_EQ(h, (Hypnogram{{at(6, 23, 0), P::light},
                          {at(6, 23, 10), P::deep},
                          {at(6, 23, 20), P::awake},
                          {at(7, 23, 0), P::rem}}));
  EXPECT_EQ(warnings("Invalid Garmin timestamp offset: "), 3u);
  EXPECT_TRUE(log_.contains("Invalid Garmin timestamp offset: \"86401\" (must be 0-86400 seconds), skipping"));
  EXPECT_TRUE(log_.contains("Unknown Garmin sleep level: \"unmeasurable\", defaulting to awake"));
}

TEST_F(SleepParsers, JsonThatIsNoObjectOrNoJsonIsRefusedWhole) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : {Case{R"(["light"])", "Garmin hypnogram: Expected Map<String,dynamic>, got List<dynamic>"},
                        Case{"{not json", "Garmin hypnogram: Invalid JSON - "}}) {
    log_.clear();
    EXPECT_TRUE(parseGarminHypnogram(c.text, at(6, 23, 0)).empty()) << c.text;
    EXPECT_TRUE(log_.contains(c.message)) << c.text;
    EXPECT_EQ(log_.lines().size(), 1u) << c.text;
  }
  log_.clear();
  EXPECT_TRUE(parsePolarHypnogram(std::string(kMaxHypnogramJsonLength + 1, ' ') + "{}", at(7, 0, 0)).empty());
  EXPECT_TRUE(log_.contains("Polar hypnogram: Input too large (100003 chars), max is 100000"));
}

TEST_F(SleepParsers, PolarEveningTimesFallOnTheDayBeforeTheReference) {
  EXPECT_EQ(parsePolarHypnogram(R"({"23:30": 1, "01:15": 3})", at(7, 12, 0)),
            (Hypnogram{{at(6, 23, 30), P::light}, {at(7, 1, 15), P::rem}}));
  // Without early hours every time is on the reference day.
  EXPECT_EQ(parsePolarHypnogram(R"({"22:00": 2, "23:00": 0})", at(7, 12, 0)),
            (Hypnogram{{at(7, 22, 0), P::deep}, {at(7, 23, 0), P::awake}}));
}

TEST_F(SleepParsers, PolarBadTimesAndCodes) {
  const auto h = parsePolarHypnogram(
      R"({"7:5": "2", "24:00": 1, "12:60": 1, "12:00:00": 1, "08:00": 2.0, "09:00": 7})", at(7, 0, 0));
  EXPECT_EQ(h, (Hypnogram{{at(7, 7, 5), P::deep}, {at(7, 8, 0), P::awake}, {at(7, 9, 0), P::awake}}));
  EXPECT_TRUE(log_.contains("Invalid Polar time: \"24:00\", skipping"));
  EXPECT_TRUE(log_.contains("Invalid Polar time: \"12:60\", skipping"));
  EXPECT_TRUE(log_.contains("Invalid Polar time format: \"12:00:00\", skipping"));
  EXPECT_TRUE(log_.contains("Invalid Polar phase value: \"2.0\", defaulting to awake"));
  EXPECT_EQ(warnings("Invalid Polar phase value"), 1u);  // 7 is an integer: awake without a warning
}

TEST(SleepHydration, StoredSeriesWinOnlyWhenAnyIsNotEmpty) {
  int fallbacks = 0;
  const auto fallback = [&] {
    ++fallbacks;
    HydratedSleepSamples f;
    f.sleepPhaseSamples[DateTime::local(2024, 3, 7)] = SleepPhase::deep;
    return f;
  };
  EXPECT_EQ(hydrateSleepSamples(std::nullopt, fallback).sleepPhaseSamples.size(), 1u);
  EXPECT_EQ(hydrateSleepSamples(SleepSamplesData{}, fallback).sleepPhaseSamples.size(), 1u);
  EXPECT_EQ(fallbacks, 2);

  SleepSamplesData heartRateOnly;
  heartRateOnly.hrSamples[DateTime::local(2024, 3, 7, 1)] = 55;
  const auto hydrated = hydrateSleepSamples(heartRateOnly, fallback);
  EXPECT_EQ(fallbacks, 2);
  EXPECT_EQ(hydrated.hrSamples.size(), 1u);
  EXPECT_TRUE(hydrated.sleepPhaseSamples.empty());  // the stored (empty) stages, not the fallback's
}

}  // namespace
}  // namespace kestrun::testing
