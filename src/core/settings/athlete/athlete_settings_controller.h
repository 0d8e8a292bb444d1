#pragma once
// The logic behind the athlete settings page: the stored profile as editable texts and zone rows, automatic
// zones, the pace unit switch, and the save that parses everything back. Saves go through the shared
// AthleteSettingsNotifier when one is registered, so the rest of the app sees the new zones at once; the
// fields the page does not show (gender, height, resting heart rate, the onboarding flag, the per-sport zone
// sets) are carried over from the loaded profile.
#include <QObject>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/athlete/athlete_settings.h"
#include "core/kernel/service_container.h"
#include "core/settings/user_message.h"

namespace kestrun {

class AbstractAthleteSettingsRepository;

struct ZoneRowText {
  std::string name;
  std::string lower;
  std::string upper;
  // Pace rows filled from the store: the values and the texts they were shown as. A bound whose text is
  // unchanged saves its stored value back, so an unedited 7.47 does not become 7.4667.
  std::optional<double> storedLower{}, storedUpper{};
  std::string filledLower{}, filledUpper{};
  bool operator==(const ZoneRowText& o) const { return name == o.name && lower == o.lower && upper == o.upper; }
};

class AthleteSettingsController : public QObject, public Lifecycle {
  Q_OBJECT
 public:
  // Without a repository, the registered AbstractAthleteSettingsRepository.
  explicit AthleteSettingsController(std::shared_ptr<AbstractAthleteSettingsRepository> repository = nullptr);

  void onInit() override { loadSettings(); }

  const std::optional<AthleteSettings>& settings() const { return settings_; }
  bool isLoading() const { return isLoading_; }
  SpeedUnit speedUnit() const { return speedUnit_; }
  std::optional<std::string> acuteLoadMetric;
  std::optional<std::string> chronicLoadMetric;

  // The single text fields.
  std::string maxHeartRateText, ftpText, weightText, ftpaText, lthrText, vo2maxText, birthYearText;
  // The zone rows of each kind, in display order.
  std::vector<ZoneRowText> heartRateRows, paceRows, powerRows;

  // Refills every field from the stored profile, discarding unsaved edits.
  void loadSettings(const MessageSink& messages = {});

  void addNewZone();
  void removeZone(size_t index);
  void addNewPaceZone();
  void removePaceZone(size_t index);
  void addNewPowerZone();
  void removePowerZone(size_t index);

  // Existing pace rows keep their texts; with none, the unit's default rows are added. A loaded profile is
  // saved at once with the new unit.
  void setSpeedUnit(SpeedUnit unit, const MessageSink& messages = {});

  bool canCalculateZones() const;
  bool canCalculatePowerZones() const;
  // Five heart-rate rows from the maximum heart rate at 60, 70, 80 and 90 percent. Nothing is saved.
  void calculateAutomaticZones(const MessageSink& messages = {});
  // The eight default power rows (percent of FTP). Nothing is saved.
  void calculateAutomaticPowerZones(const MessageSink& messages = {});

  // Parses every field, then saves; any unreadable text fails the whole save and nothing is written.
  bool saveSettings(const MessageSink& messages = {});

 signals:
  void changed();

 private:
  void fillFields(const AthleteSettings& s);
  AthleteSettings buildProfile() const;
  bool persist(const AthleteSettings& profile);

  std::shared_ptr<AbstractAthleteSettingsRepository> repository_;
  std::optional<AthleteSettings> settings_;
  bool isLoading_ = false;
  SpeedUnit speedUnit_ = SpeedUnit::meters;
};

}  // namespace kestrun
