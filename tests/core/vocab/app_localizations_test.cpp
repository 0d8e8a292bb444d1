#include "core/l10n/app_localizations.h"

#include <gtest/gtest.h>

#include <chrono>

#include "core/kernel/errors.h"

namespace kestrun {
namespace {

using namespace std::chrono;

TEST(AppLocalizationsTest, PastRelativeTimeInBothLanguages) {
  const FakeClock clock(DateTime::local(2024, 3, 15, 12));
  const auto& en = lookupAppLocalizations("en");
  const auto& fi = lookupAppLocalizations("fi_FI");
  struct Case {
    Duration ago;
    const char* english;
    const char* finnish;
  } cases[] = {
      {seconds(59), "just now", "juuri nyt"},
      {seconds(60), "1 minute ago", "minuutti sitten"},
      {minutes(2), "2 minutes ago", "2 minuuttia sitten"},
      {minutes(59) + seconds(59), "59 minutes ago", "59 minuuttia sitten"},
      {hours(1), "1 hour ago", "tunti sitten"},
      {hours(23) + minutes(59), "23 hours ago", "23 tuntia sitten"},
      {hours(24), "1 day ago", "päivä sitten"},
      {hours(6 * 24 + 23), "6 days ago", "6 päivää sitten"},
      {hours(7 * 24), "More than a week ago", "Yli viikko sitten"},
      {-hours(1), "just now", "juuri nyt"},
  };
  for (const auto& c : cases) {
    const auto time = clock.now().subtract(c.ago);
    EXPECT_EQ(formatPastRelativeTime(en, time, clock), c.english);
    EXPECT_EQ(formatPastRelativeTime(fi, time, clock), c.finnish);
  }
}

TEST(AppLocalizationsTest, CountedAndParameterisedTexts) {
  const auto& en = lookupAppLocalizations("en_US");
  const auto& fi = lookupAppLocalizations("fi");
  EXPECT_EQ(en.similarSessionsAssignSummary(1, 3), "Assign 1 tag to 3 sessions");
  EXPECT_EQ(en.similarSessionsAssignSummary(0, 1), "Assign 0 tags to 1 session");
  EXPECT_EQ(fi.similarSessionsAssignSummary(1, 3), "Määritä 1 tunniste kohteeseen 3 harjoitusta");
  EXPECT_EQ(en.raceResultsIndicatorDetected("10K"), "Possible 10K race, tap session to add");
  EXPECT_EQ(fi.raceResultsIndicatorDetected("10K"), "Mahdollinen 10K-kilpailu, lisää avaamalla sessio");
  EXPECT_EQ(en.close(), "Close");
  EXPECT_EQ(fi.close(), "Sulje");
  EXPECT_EQ(fi.text(TextKey::premadeMetricNameHrPowerFactor), "Syke–tehosuhde");
  EXPECT_EQ(en.localeName(), "en");
  EXPECT_EQ(fi.localeName(), "fi");
}

TEST(AppLocalizationsTest, EveryKeyHasBothLanguages) {
  const auto& en = lookupAppLocalizations("en");
  const auto& fi = lookupAppLocalizations("fi");
  for (size_t i = 0; i < kTextKeyCount; ++i) {
    const auto key = static_cast<TextKey>(i);
    EXPECT_FALSE(en.plural(key, 2).empty()) << AppLocalizations::keyName(key);
    EXPECT_FALSE(fi.plural(key, 2).empty()) << AppLocalizations::keyName(key);
  }
}

TEST(AppLocalizationsTest, LocaleResolution) {
  struct Case {
    std::optional<std::string> preference;
    const char* system;
    const char* expected;
  } cases[] = {
      {std::nullopt, "fi_FI", "fi"}, {std::nullopt, "sv_FI", "en"}, {"fi", "en_US", "fi"},
      {"", "fi_FI", "fi"},           {std::nullopt, "de_DE", "en"}, {std::nullopt, "C", "en"},
      {"en", "fi_FI", "en"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolveAppLocale(c.preference, c.system), c.expected) << c.system;
  EXPECT_TRUE(isSupportedLocale("fi-FI"));
  EXPECT_FALSE(isSupportedLocale("de"));
  try {
    lookupAppLocalizations("de");
    ADD_FAILURE();
  } catch (const StateError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("AppLocalizations.delegate failed to load unsupported locale \"de\".", 0), 0u);
  }
}

}  // namespace
}  // namespace kestrun
