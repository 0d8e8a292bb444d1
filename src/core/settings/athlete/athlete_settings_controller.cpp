#include "core/settings/athlete/athlete_settings_controller.h"

#include <cmath>

#include "core/common/json_text.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/athlete/athlete_settings_notifier.h"
#include "core/settings/athlete/athlete_settings_repository.h"
#include "core/settings/athlete/athlete_settings_text.h"

namespace kestrun {
namespace {

std::vector<ZoneRowText> paceRowsOf(const std::vector<PaceZone>& zones) {
  std::vector<ZoneRowText> rows;
  for (const auto& z : zones) {
    const std::string lower = formatPace(z.lowerBound), upper = formatPace(z.upperBound);
    rows.push_back({z.name, lower, upper, z.lowerBound, z.upperBound, lower, upper});
  }
  return rows;
}

std::vector<ZoneRowText> powerRowsOf(const std::vector<PowerZone>& zones) {
  std::vector<ZoneRowText> rows;
  for (const auto& z : zones) rows.push_back({z.name, realToText(z.lowerBound), realToText(z.upperBound)});
  return rows;
}

template <class T>
void eraseAt(std::vector<T>& v, size_t index) {
  if (index < v.size()) v.erase(v.begin() + static_cast<std::ptrdiff_t>(index));
}

}  // namespace

AthleteSettingsController::AthleteSettingsController(std::shared_ptr<AbstractAthleteSettingsRepository> repository)
    : repository_(repository ? std::move(repository) : locate<AbstractAthleteSettingsRepository>()) {}

void AthleteSettingsController::loadSettings(const MessageSink& messages) {
  isLoading_ = true;
  emit changed();
  try {
    const AthleteSettings loaded = repository_->loadAthleteSettings();
    settings_ = loaded;
    fillFields(loaded);
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error loading settings: ") + e.what());
    tell(messages, UserMessageType::error, std::string("Error loading settings: ") + e.what());
    settings_ = AthleteSettings::defaultSettings();
  }
  isLoading_ = false;
  emit changed();
}

void AthleteSettingsController::fillFields(const AthleteSettings& s) {
  maxHeartRateText = std::to_string(s.maxHeartRate);
  ftpText = std::to_string(s.ftp);
  weightText = oneDecimal(s.weightKg);
  ftpaText = s.ftpa ? formatFtpa(*s.ftpa) : "";
  lthrText = s.lthr ? std::to_string(*s.lthr) : "";
  birthYearText = s.birthYear ? std::to_string(*s.birthYear) : "";
  vo2maxText = s.vo2max ? oneDecimal(*s.vo2max) : "";

  heartRateRows.clear();
  for (const auto& z : s.heartRateZones)
    heartRateRows.push_back({z.name, std::to_string(z.lowerBound), std::to_string(z.upperBound)});
  speedUnit_ = s.speedUnit;
  acuteLoadMetric = s.acuteLoadMetric;
  chronicLoadMetric = s.chronicLoadMetric;
  paceRows = paceRowsOf(s.paceZones.empty() ? AthleteSettings::getDefaultPaceZones(speedUnit_) : s.paceZones);
  powerRows = powerRowsOf(s.powerZones.empty() ? AthleteSettings::getDefaultPowerZones() : s.powerZones);
}

void AthleteSettingsController::addNewZone() {
  heartRateRows.push_back({"New Zone", "0", "0"});
  emit changed();
}
void AthleteSettingsController::removeZone(size_t index) {
  eraseAt(heartRateRows, index);
  emit changed();
}
void AthleteSettingsController::addNewPaceZone() {
  paceRows.push_back({"New Zone", "5:00", "6:00"});
  emit changed();
}
void AthleteSettingsController::removePaceZone(size_t index) {
  eraseAt(paceRows, index);
  emit changed();
}
void AthleteSettingsController::addNewPowerZone() {
  powerRows.push_back({"New Zone", "0", "100"});
  emit changed();
}
void AthleteSettingsController::removePowerZone(size_t index) {
  eraseAt(powerRows, index);
  emit changed();
}

void AthleteSettingsController::setSpeedUnit(SpeedUnit unit, const MessageSink& messages) {
  if (unit == speedUnit_) return;
  speedUnit_ = unit;
  if (paceRows.empty()) paceRows = paceRowsOf(AthleteSettings::getDefaultPaceZones(unit));
  if (settings_) {
    AthleteSettings::Changes changes;
    changes.speedUnit = unit;
    const AthleteSettings updated = settings_->copyWith(changes);
    if (persist(updated)) {
      settings_ = updated;
    } else {
      tell(messages, UserMessageType::error, "Failed to save settings: the pace unit could not be saved");
    }
  }
  emit changed();
}

bool AthleteSettingsController::canCalculateZones() const {
  const auto v = tryParseWholeNumber(maxHeartRateText);
  return v && *v > 0;
}

bool AthleteSettingsController::canCalculatePowerZones() const {
  const auto v = tryParseWholeNumber(ftpText);
  return v && *v > 0;
}

void AthleteSettingsController::calculateAutomaticZones(const MessageSink& messages) {
  const auto maxHr = tryParseWholeNumber(maxHeartRateText);
  if (!maxHr) {
    tell(messages, UserMessageType::error, "Please enter a valid maximum heart rate");
    return;
  }
  heartRateRows.clear();
  for (const auto& z : automaticHeartRateZones(*maxHr))
    heartRateRows.push_back({z.name, std::to_string(z.lowerBound), std::to_string(z.upperBound)});
  emit changed();
}

void AthleteSettingsController::calculateAutomaticPowerZones(const MessageSink& messages) {
  try {
    if (parseWholeNumber(ftpText) < 1) throw FormatError("FTP must be greater than 0");
  } catch (const std::exception&) {
    tell(messages, UserMessageType::error, "Please enter a valid FTP");
    return;
  }
  powerRows = powerRowsOf(AthleteSettings::getDefaultPowerZones());
  emit changed();
}

AthleteSettings AthleteSettingsController::buildProfile() const {
  AthleteSettings p;
  p.maxHeartRate = parseWholeNumber(maxHeartRateText);
  p.ftp = parseWholeNumber(ftpText);
  p.weightKg = parseRealNumber(weightText);
  for (const auto& r : heartRateRows)
    p.heartRateZones.push_back({r.name, parseWholeNumber(r.lower), parseWholeNumber(r.upper), kDefaultHeartRateZoneColor});
  for (const auto& r : paceRows)
    p.paceZones.push_back({r.name, readPaceBound(r.lower, r.filledLower, r.storedLower),
                           readPaceBound(r.upper, r.filledUpper, r.storedUpper), kDefaultPaceZoneColor});
  for (const auto& r : powerRows)
    p.powerZones.push_back({r.name, parseRealNumber(r.lower), parseRealNumber(r.upper), kDefaultPowerZoneColor});
  p.ftpa = parseFtpa(ftpaText);
  p.lthr = tryParseWholeNumber(lthrText);
  p.birthYear = tryParseWholeNumber(birthYearText);
  p.vo2max = tryParseRealNumber(vo2maxText);
  p.speedUnit = speedUnit_;
  p.acuteLoadMetric = acuteLoadMetric;
  p.chronicLoadMetric = chronicLoadMetric;
  if (settings_) {
    p.gender = settings_->gender;
    p.heightCm = settings_->heightCm;
    p.restingHeartRate = settings_->restingHeartRate;
    // Not shown on this page: kept, so a save never re-runs the first-run wizard or drops per-sport zones.
    p.onboardingCompleted = settings_->onboardingCompleted;
    p.sessionSpecificHeartRateZones = settings_->sessionSpecificHeartRateZones;
    p.sessionSpecificPaceZones = settings_->sessionSpecificPaceZones;
    p.sessionSpecificPowerZones = settings_->sessionSpecificPowerZones;
  }
  return p;
}

bool AthleteSettingsController::persist(const AthleteSettings& profile) {
  // Through the shared state when the app has one, so every view sees the new profile at once.
  if (auto notifier = ServiceContainer::instance().tryFind<AthleteSettingsNotifier>())
    return notifier->updateSettings(profile);
  repository_->saveAthleteSettings(profile);
  return true;
}

bool AthleteSettingsController::saveSettings(const MessageSink& messages) {
  try {
    const AthleteSettings profile = buildProfile();
    if (!persist(profile)) throw StateError("the athlete settings could not be stored");
    settings_ = profile;
    tell(messages, UserMessageType::success, "Settings saved successfully");
    emit changed();
    return true;
  } catch (const std::exception& e) {
    tell(messages, UserMessageType::error, std::string("Failed to save settings: ") + e.what());
    return false;
  }
}

}  // namespace kestrun
