// The phone zone sheets' state: text forms, automatic zones, reading back, initialise-once, removal by row
// identity, and the settings a saved sheet writes (thresholds limited to 1-1000).
#include "core/settings/athlete/zone_notifiers.h"

#include <gtest/gtest.h>

#include "core/kernel/errors.h"
#include "core/settings/athlete/athlete_settings_controller.h"
#include "core/settings/athlete/athlete_settings_repository.h"
#include "core/settings/athlete/athlete_settings_text.h"

namespace kestrun {
namespace {

std::vector<std::vector<std::string>> zoneTexts(const ZoneNotifierBase& n) {
  std::vector<std::vector<std::string>> out;
  for (const auto& r : n.rows()) out.push_back({r.name, r.lower.text, r.upper.text});
  return out;
}

TEST(HeartRateZoneNotifier, AutomaticZonesForTheMaximum) {
  struct Case {
    std::string maxHr;
    std::vector<std::vector<std::string>> expected;
  };
  const Case cases[] = {
      {"190", {{"Zone 1", "0", "114"}, {"Zone 2", "115", "133"}, {"Zone 3", "134", "152"}, {"Zone 4", "153", "171"},
               {"Zone 5", "172", "190"}}},
      {"185", {{"Zone 1", "0", "111"}, {"Zone 2", "112", "130"}, {"Zone 3", "131", "148"}, {"Zone 4", "149", "167"},
               {"Zone 5", "168", "185"}}},
      {"1", {{"Zone 1", "0", "1"}, {"Zone 2", "2", "1"}, {"Zone 3", "2", "1"}, {"Zone 4", "2", "1"}, {"Zone 5", "2", "1"}}},
  };
  for (const auto& c : cases) {
    HeartRateZoneNotifier n;
    n.initialize(180, {{"Old", 1, 2}});
    n.maxHeartRateText = c.maxHr;
    int notified = 0;
    QObject::connect(&n, &ZoneNotifierBase::changed, [&] { ++notified; });
    n.calculateAutomaticZones();
    EXPECT_EQ(zoneTexts(n), c.expected) << c.maxHr;
    EXPECT_EQ(notified, 1);
  }
  HeartRateZoneNotifier bad;
  bad.initialize(180, {{"Kept", 1, 2}});
  bad.maxHeartRateText = "abc";
  EXPECT_THROW(bad.calculateAutomaticZones(), FormatError);
  EXPECT_EQ(zoneTexts(bad), (std::vector<std::vector<std::string>>{{"Kept", "1", "2"}}));
}

TEST(HeartRateZoneNotifier, CanCalculateZonesOnlyForAPositiveWholeNumber) {
  const std::pair<std::string, bool> cases[] = {{"", false},     {"0", false}, {"-5", false}, {"abc", false},
                                                {"180.0", false}, {"1", true},  {"190", true},  {" 190 ", true}};
  for (const auto& [text, expected] : cases) {
    HeartRateZoneNotifier hr;
    hr.maxHeartRateText = text;
    EXPECT_EQ(hr.canCalculateZones(), expected) << text;
    PowerZoneNotifier power;
    power.ftpText = text;
    EXPECT_EQ(power.canCalculateZones(), expected) << text;
  }
}

TEST(PowerZoneNotifier, AutomaticZonesAreTheEightDefaultsWhateverTheFtp) {
  for (const std::string ftp : {"250", "100"}) {
    PowerZoneNotifier n;
    n.initialize(265, {});
    n.ftpText = ftp;
    n.calculateAutomaticZones();
    EXPECT_EQ(n.getZones(), AthleteSettings::getDefaultPowerZones());
    EXPECT_EQ(n.rows().front().lower.text, "0.0");
    EXPECT_EQ(n.rows().front().upper.text, "55.0");
  }
  PowerZoneNotifier zero;
  zero.initialize(0, {{"Kept", 1, 2}});
  try {
    zero.calculateAutomaticZones();
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_STREQ(e.what(), "FTP must be greater than 0");
  }
  EXPECT_EQ(zero.zoneCount(), 1u);
}

TEST(ZoneNotifiers, TextFormsAndReadBack) {
  HeartRateZoneNotifier hr;
  hr.initialize(188, {{"Easy", 0, 118}});
  EXPECT_EQ(hr.maxHeartRateText, "188");
  EXPECT_EQ(zoneTexts(hr), (std::vector<std::vector<std::string>>{{"Easy", "0", "118"}}));
  hr.setUpper(hr.rows()[0].id, "118.0");
  EXPECT_THROW(hr.getZones(), FormatError);  // whole numbers only

  PowerZoneNotifier power;
  power.initialize(265, {{"Tempo", 76, 97.5}});
  EXPECT_EQ(zoneTexts(power), (std::vector<std::vector<std::string>>{{"Tempo", "76.0", "97.5"}}));
  power.setLower(power.rows()[0].id, "118");
  EXPECT_EQ(power.getZones()[0].lowerBound, 118.0);
  power.setLower(power.rows()[0].id, "x");
  try {
    power.getZones();
    FAIL();
  } catch (const FormatError& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid double: x");
  }

  PaceZoneNotifier pace;
  pace.initialize(SpeedUnit::meters, {{"A", 7.47, 3.45}, {"B", 0.1, 8}});
  EXPECT_EQ(zoneTexts(pace), (std::vector<std::vector<std::string>>{{"A", "7:28", "3:27"}, {"B", "0:06", "8:00"}}));
}

TEST(PaceZoneNotifier, ReadsTypedBoundsAndKeepsUneditedStoredValues) {
  struct Case {
    std::string text;
    std::optional<double> value;  // none: "Invalid pace format"
  };
  const Case cases[] = {{"4:75", 5.25}, {"5:3", 5.05}, {"5", std::nullopt}, {"5:30:00", std::nullopt}};
  for (const auto& c : cases) {
    PaceZoneNotifier n;
    n.initialize(SpeedUnit::meters, {{"Z", 7.47, 6.07}});
    n.setLower(n.rows()[0].id, c.text);
    if (c.value) {
      EXPECT_DOUBLE_EQ(n.getZones()[0].lowerBound, *c.value) << c.text;
    } else {
      try {
        n.getZones();
        ADD_FAILURE() << c.text;
      } catch (const FormatError& e) {
        EXPECT_STREQ(e.what(), "Invalid pace format");
      }
    }
  }
  PaceZoneNotifier unedited;
  unedited.initialize(SpeedUnit::meters, {{"Z", 7.47, 6.07}});
  EXPECT_EQ(unedited.getZones()[0].lowerBound, 7.47);
  // Typed back to the very text it showed: still the stored value.
  unedited.setLower(unedited.rows()[0].id, "7:30");
  unedited.setLower(unedited.rows()[0].id, "7:28");
  EXPECT_EQ(unedited.getZones()[0].lowerBound, 7.47);
  unedited.setLower(unedited.rows()[0].id, "x:10");
  EXPECT_THROW(unedited.getZones(), FormatError);
}

TEST(ZoneNotifiers, AddRemoveAndInitialiseOnce) {
  HeartRateZoneNotifier hr;
  hr.initialize(190, {{"First", 1, 2}});
  hr.initialize(150, {{"Second", 3, 4}, {"Third", 5, 6}});
  EXPECT_EQ(hr.maxHeartRateText, "190");
  EXPECT_EQ(zoneTexts(hr), (std::vector<std::vector<std::string>>{{"First", "1", "2"}}));

  hr.addNewZone();
  hr.addNewZone();
  EXPECT_EQ(hr.getZones().back(), (HeartRateZone{"New Zone", 0, 0}));
  // Two rows named "New Zone": removing by identity takes exactly the one asked for.
  const uint64_t second = hr.rows()[2].id;
  hr.setName(hr.rows()[1].id, "New Zone");
  hr.setLower(hr.rows()[1].id, "7");
  hr.removeZoneWithId(second);
  ASSERT_EQ(hr.zoneCount(), 2u);
  EXPECT_EQ(hr.rows()[1].lower.text, "7");
  hr.removeZone(0);
  hr.removeZone(0);
  EXPECT_TRUE(hr.getZones().empty());

  PowerZoneNotifier power;
  power.addNewZone();
  EXPECT_EQ(power.getZones()[0], (PowerZone{"New Zone", 0.0, 100.0}));
  PaceZoneNotifier pace;
  pace.addNewZone();
  EXPECT_EQ(pace.getZones()[0], (PaceZone{"New Zone", 5.0, 6.0}));
}

TEST(ZoneNotifierSheets, ThresholdsOutsideTheDialogRangeAreRefused) {
  AthleteSettings settings = AthleteSettings::defaultSettings();
  for (const std::string bad : {"0", "-5", "1001", "abc"}) {
    HeartRateZoneNotifier hr;
    hr.initialize(188, settings.heartRateZones);
    hr.maxHeartRateText = bad;
    EXPECT_THROW(withHeartRateSheet(settings, hr), FormatError) << bad;
    PowerZoneNotifier power;
    power.initialize(265, settings.powerZones);
    power.ftpText = bad;
    EXPECT_THROW(withPowerSheet(settings, power), FormatError) << bad;
  }
  HeartRateZoneNotifier hr;
  hr.initialize(188, {});
  hr.addNewZone();
  const AthleteSettings saved = withHeartRateSheet(settings, hr);
  EXPECT_EQ(saved.maxHeartRate, 188);
  EXPECT_EQ(saved.heartRateZones, (std::vector<HeartRateZone>{{"New Zone", 0, 0}}));
  EXPECT_EQ(saved.ftp, settings.ftp);
}

TEST(AthleteSettingsText, PhoneThresholdPaceInput) {
  EXPECT_EQ(parsePaceInput("4:30", "Use mm:ss format"), 270);
  EXPECT_EQ(parsePaceInput("4:75", "Use mm:ss format"), 315);
  for (const std::string bad : {"4", "4:30:00", "4:3x", "270"}) {
    try {
      parsePaceInput(bad, "Use mm:ss format");
      ADD_FAILURE() << bad;
    } catch (const FormatError& e) {
      EXPECT_STREQ(e.what(), "Use mm:ss format");
    }
  }
}

class StoredProfile : public AbstractAthleteSettingsRepository {
 public:
  AthleteSettings stored = AthleteSettings::defaultSettings();
  AthleteSettings loadAthleteSettings() override { return stored; }
  void saveAthleteSettings(const AthleteSettings& s) override { stored = s; }
};

TEST(AthleteSettingsController, UneditedPaceBoundsSaveTheirStoredValues) {
  auto repo = std::make_shared<StoredProfile>();
  repo->stored.paceZones = {{"Z1", 7.47, 6.07}, {"Z2", 6.08, 5.02}};
  AthleteSettingsController c(repo);
  c.loadSettings();
  c.paceRows[1].upper = "4:75";  // edited: parsed as typed
  ASSERT_TRUE(c.saveSettings());
  EXPECT_EQ(repo->stored.paceZones[0].lowerBound, 7.47);
  EXPECT_EQ(repo->stored.paceZones[0].upperBound, 6.07);
  EXPECT_EQ(repo->stored.paceZones[1].lowerBound, 6.08);
  EXPECT_DOUBLE_EQ(repo->stored.paceZones[1].upperBound, 5.25);
}

}  // namespace
}  // namespace kestrun
