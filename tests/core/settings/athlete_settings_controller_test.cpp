// The athlete editor's logic: automatic zones, text forms, the unit switch and the save, which keeps what the
// page does not show and reaches the shared notifier.
#include "core/settings/athlete/athlete_settings_controller.h"

#include <gtest/gtest.h>

#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/settings/athlete/athlete_settings_notifier.h"
#include "core/settings/athlete/athlete_settings_repository.h"
#include "core/settings/athlete/athlete_settings_text.h"

namespace kestrun {
namespace {

class MemoryRepository : public AbstractAthleteSettingsRepository {
 public:
  AthleteSettings stored = AthleteSettings::defaultSettings();
  int saves = 0;
  AthleteSettings loadAthleteSettings() override { return stored; }
  void saveAthleteSettings(const AthleteSettings& s) override {
    stored = s;
    ++saves;
  }
};

struct Editor : ::testing::Test {
  std::shared_ptr<MemoryRepository> repo = std::make_shared<MemoryRepository>();
  std::vector<UserMessage> messages;
  MessageSink sink = [this](const UserMessage& m) { messages.push_back(m); };
  std::unique_ptr<AthleteSettingsController> make() {
    auto c = std::make_unique<AthleteSettingsController>(repo);
    c->loadSettings(sink);
    return c;
  }
  void TearDown() override { ServiceContainer::instance().deleteAll(); }
};

std::vector<std::vector<std::string>> rows(const std::vector<ZoneRowText>& r) {
  std::vector<std::vector<std::string>> out;
  for (const auto& z : r) out.push_back({z.name, z.lower, z.upper});
  return out;
}

TEST_F(Editor, AutomaticHeartRateZones) {
  auto c = make();
  struct Case {
    std::string maxHr;
    std::vector<std::vector<std::string>> expected;
  };
  const std::vector<Case> cases{
      {"185",
       {{"Zone 1", "0", "111"}, {"Zone 2", "112", "130"}, {"Zone 3", "131", "148"}, {"Zone 4", "149", "167"},
        {"Zone 5", "168", "185"}}},
      {"175",
       {{"Zone 1", "0", "105"}, {"Zone 2", "106", "122"}, {"Zone 3", "123", "140"}, {"Zone 4", "141", "158"},
        {"Zone 5", "159", "175"}}},
  };
  for (const auto& k : cases) {
    c->maxHeartRateText = k.maxHr;
    EXPECT_TRUE(c->canCalculateZones());
    c->calculateAutomaticZones(sink);
    EXPECT_EQ(rows(c->heartRateRows), k.expected) << k.maxHr;
  }
  const auto before = c->heartRateRows;
  c->maxHeartRateText = "18x";
  EXPECT_FALSE(c->canCalculateZones());
  c->calculateAutomaticZones(sink);
  EXPECT_EQ(messages.back().text, "Please enter a valid maximum heart rate");
  EXPECT_EQ(c->heartRateRows, before);
  EXPECT_EQ(repo->saves, 0);  // nothing is saved
}

TEST_F(Editor, AutomaticPowerZonesAreTheDefaultPercentages) {
  auto c = make();
  c->ftpText = "0";
  EXPECT_FALSE(c->canCalculatePowerZones());
  c->calculateAutomaticPowerZones(sink);
  EXPECT_EQ(messages.back().text, "Please enter a valid FTP");
  c->powerRows.clear();
  c->ftpText = "280";
  c->calculateAutomaticPowerZones(sink);
  ASSERT_EQ(c->powerRows.size(), 8u);
  EXPECT_EQ(c->powerRows.front(), (ZoneRowText{"Z1 Active Recovery", "0.0", "55.0"}));
  EXPECT_EQ(c->powerRows.back(), (ZoneRowText{"SS Sweet Spot", "84.0", "97.0"}));
}

TEST(AthleteSettingsText, PaceAndThresholdForms) {
  EXPECT_EQ(formatPace(7.47), "7:28");
  EXPECT_EQ(formatPace(5.5), "5:30");
  EXPECT_EQ(formatPace(4.995), "5:00");
  EXPECT_DOUBLE_EQ(parsePace("4:75"), 5.25);
  EXPECT_DOUBLE_EQ(parsePace("5:30"), 5.5);
  for (const char* bad : {"4.5", "4:30:00"}) {
    try {
      parsePace(bad);
      ADD_FAILURE() << bad;
    } catch (const FormatError& e) {
      EXPECT_STREQ(e.what(), "Invalid pace format");
    }
  }
  EXPECT_THROW(parsePace("4:3x"), FormatError);
  EXPECT_EQ(formatFtpa(270), "4:30");
  EXPECT_EQ(parseFtpa("4:30"), 270);
  EXPECT_EQ(parseFtpa(" 4:30 "), 270);
  EXPECT_FALSE(parseFtpa("430").has_value());
  EXPECT_FALSE(parseFtpa("4:3x").has_value());
  EXPECT_FALSE(parseFtpa("").has_value());
}

TEST_F(Editor, LoadFillsTheFieldsAndDefaultRows) {
  repo->stored.weightKg = 72.5;
  repo->stored.vo2max = 55.25;
  repo->stored.ftpa = 270;
  repo->stored.paceZones.clear();
  repo->stored.powerZones.clear();
  auto c = make();
  EXPECT_EQ(c->weightText, "72.5");
  EXPECT_EQ(c->vo2maxText, "55.2");
  EXPECT_EQ(c->ftpaText, "4:30");
  EXPECT_EQ(c->lthrText, "");
  EXPECT_EQ(c->paceRows.front(), (ZoneRowText{"Zone 1", "7:28", "6:04"}));
  EXPECT_EQ(c->powerRows.size(), 8u);
  EXPECT_EQ(c->heartRateRows.size(), 5u);
}

TEST_F(Editor, SwitchingTheUnitKeepsRowsOrFillsTheUnitsDefaults) {
  auto c = make();
  const auto paceBefore = c->paceRows;
  c->setSpeedUnit(SpeedUnit::miles, sink);
  EXPECT_EQ(c->paceRows, paceBefore);
  EXPECT_EQ(repo->stored.speedUnit, SpeedUnit::miles);  // saved at once

  c->paceRows.clear();
  c->setSpeedUnit(SpeedUnit::meters, sink);
  c->paceRows.clear();
  c->setSpeedUnit(SpeedUnit::miles, sink);
  EXPECT_EQ(c->paceRows.front(), (ZoneRowText{"Zone 1", "11:15", "12:50"}));
}

TEST_F(Editor, SaveParsesEverythingOrNothing) {
  auto c = make();
  c->paceRows[0].lower = "4:75";
  c->ftpaText = "4:30";
  c->lthrText = "abc";
  c->heartRateRows.clear();
  ASSERT_TRUE(c->saveSettings(sink));
  EXPECT_EQ(messages.back(), (UserMessage{UserMessageType::success, "Settings saved successfully"}));
  EXPECT_DOUBLE_EQ(repo->stored.paceZones[0].lowerBound, 5.25);
  EXPECT_EQ(repo->stored.ftpa, 270);
  EXPECT_FALSE(repo->stored.lthr.has_value());  // unreadable optional thresholds save as absent
  EXPECT_TRUE(repo->stored.heartRateZones.empty());

  const int saves = repo->saves;
  c->powerRows[0].upper = "55x";
  EXPECT_FALSE(c->saveSettings(sink));
  EXPECT_EQ(messages.back().type, UserMessageType::error);
  EXPECT_EQ(messages.back().text.rfind("Failed to save settings: ", 0), 0u);
  EXPECT_NE(messages.back().text.find("55x"), std::string::npos);
  c->powerRows[0].upper = "55";
  c->paceRows[0].upper = "4.5";
  EXPECT_FALSE(c->saveSettings(sink));
  EXPECT_EQ(messages.back().text, "Failed to save settings: Invalid pace format");
  EXPECT_EQ(repo->saves, saves);
}

TEST_F(Editor, SaveKeepsWhatThePageDoesNotShowAndReachesTheSharedNotifier) {
  repo->stored.onboardingCompleted = true;
  repo->stored.gender = AthleteGender::female;
  repo->stored.restingHeartRate = 48;
  repo->stored.sessionSpecificPowerZones.set("cycling", AthleteSettings::getDefaultPowerZones());
  ServiceContainer::instance().put<AbstractAthleteSettingsRepository>(repo);
  auto notifier = ServiceContainer::instance().put<AthleteSettingsNotifier>(
      std::make_shared<AthleteSettingsNotifier>(AthleteSettings::defaultSettings()));
  notifier->initialize();

  auto c = make();
  c->calculateAutomaticZones(sink);
  c->maxHeartRateText = "185";
  c->calculateAutomaticZones(sink);
  ASSERT_TRUE(c->saveSettings(sink));
  EXPECT_TRUE(repo->stored.onboardingCompleted);
  EXPECT_EQ(repo->stored.gender, AthleteGender::female);
  EXPECT_EQ(repo->stored.restingHeartRate, 48);
  EXPECT_EQ(repo->stored.sessionSpecificPowerZones.size(), 1u);
  EXPECT_EQ(notifier->settings().maxHeartRate, 185);  // the rest of the app sees the new zones at once
  EXPECT_EQ(notifier->settings().heartRateZones.back().lowerBound, 168);
}

}  // namespace
}  // namespace kestrun
