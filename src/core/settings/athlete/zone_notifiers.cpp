#include "core/settings/athlete/zone_notifiers.h"

#include <algorithm>

#include "core/common/json_text.h"
#include "core/kernel/errors.h"
#include "core/settings/athlete/athlete_settings_text.h"

namespace kestrun {
namespace {

ZoneBoundText typed(std::string text) { return {std::move(text), {}, std::nullopt}; }
ZoneBoundText stored(std::string text, double value) { return {text, text, value}; }

void requireThresholdRange(int64_t value, const char* what) {
  if (value < 1 || value > 1000) throw FormatError(std::string(what) + " must be between 1 and 1000");
}

}  // namespace

void ZoneNotifierBase::appendRow(const std::string& name, ZoneBoundText lower, ZoneBoundText upper) {
  rows_.push_back({nextId_++, name, std::move(lower), std::move(upper)});
}

bool ZoneNotifierBase::markInitialized() {
  if (initialized_) return false;
  initialized_ = true;
  return true;
}

ZoneTextRow* ZoneNotifierBase::rowWithId(uint64_t rowId) {
  const auto it = std::find_if(rows_.begin(), rows_.end(), [rowId](const ZoneTextRow& r) { return r.id == rowId; });
  return it == rows_.end() ? nullptr : &*it;
}

void ZoneNotifierBase::setName(uint64_t rowId, const std::string& text) {
  if (auto* r = rowWithId(rowId)) r->name = text;
}
void ZoneNotifierBase::setLower(uint64_t rowId, const std::string& text) {
  if (auto* r = rowWithId(rowId)) r->lower.text = text;
}
void ZoneNotifierBase::setUpper(uint64_t rowId, const std::string& text) {
  if (auto* r = rowWithId(rowId)) r->upper.text = text;
}

void ZoneNotifierBase::removeZone(size_t index) {
  if (index >= rows_.size()) return;
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(index));
  emit changed();
}

void ZoneNotifierBase::removeZoneWithId(uint64_t rowId) {
  const auto it = std::find_if(rows_.begin(), rows_.end(), [rowId](const ZoneTextRow& r) { return r.id == rowId; });
  if (it != rows_.end()) removeZone(static_cast<size_t>(it - rows_.begin()));
}

// Heart rate: whole beats per minute.

void HeartRateZoneNotifier::initialize(int64_t maxHeartRate, const std::vector<HeartRateZone>& zones) {
  if (!markInitialized()) return;
  maxHeartRateText = std::to_string(maxHeartRate);
  fill(zones);
}

void HeartRateZoneNotifier::fill(const std::vector<HeartRateZone>& zones) {
  clearRows();
  for (const auto& z : zones)
    appendRow(z.name, typed(std::to_string(z.lowerBound)), typed(std::to_string(z.upperBound)));
}

void HeartRateZoneNotifier::addNewZone() {
  appendRow("New Zone", typed("0"), typed("0"));
  emit changed();
}

bool HeartRateZoneNotifier::canCalculateZones() const {
  const auto v = tryParseWholeNumber(maxHeartRateText);
  return v && *v > 0;
}

void HeartRateZoneNotifier::calculateAutomaticZones() {
  fill(automaticHeartRateZones(parseWholeNumber(maxHeartRateText)));
  emit changed();
}

int64_t HeartRateZoneNotifier::getMaxHeartRate() const { return parseWholeNumber(maxHeartRateText); }

std::vector<HeartRateZone> HeartRateZoneNotifier::getZones() const {
  std::vector<HeartRateZone> zones;
  for (const auto& r : rows())
    zones.push_back({r.name, parseWholeNumber(r.lower.text), parseWholeNumber(r.upper.text), kDefaultHeartRateZoneColor});
  return zones;
}

// Power: percent of FTP.

void PowerZoneNotifier::initialize(int64_t ftp, const std::vector<PowerZone>& zones) {
  if (!markInitialized()) return;
  ftpText = std::to_string(ftp);
  fill(zones);
}

void PowerZoneNotifier::fill(const std::vector<PowerZone>& zones) {
  clearRows();
  for (const auto& z : zones) appendRow(z.name, typed(realToText(z.lowerBound)), typed(realToText(z.upperBound)));
}

void PowerZoneNotifier::addNewZone() {
  appendRow("New Zone", typed("0"), typed("100"));
  emit changed();
}

bool PowerZoneNotifier::canCalculateZones() const {
  const auto v = tryParseWholeNumber(ftpText);
  return v && *v > 0;
}

void PowerZoneNotifier::calculateAutomaticZones() {
  if (parseWholeNumber(ftpText) < 1) throw FormatError("FTP must be greater than 0");
  fill(AthleteSettings::getDefaultPowerZones());
  emit changed();
}

int64_t PowerZoneNotifier::getFtp() const { return parseWholeNumber(ftpText); }

std::vector<PowerZone> PowerZoneNotifier::getZones() const {
  std::vector<PowerZone> zones;
  for (const auto& r : rows())
    zones.push_back({r.name, parseRealNumber(r.lower.text), parseRealNumber(r.upper.text), kDefaultPowerZoneColor});
  return zones;
}

// Pace: decimal minutes, shown as m:ss.

void PaceZoneNotifier::initialize(SpeedUnit, const std::vector<PaceZone>& zones) {
  if (!markInitialized()) return;
  for (const auto& z : zones)
    appendRow(z.name, stored(formatPace(z.lowerBound), z.lowerBound), stored(formatPace(z.upperBound), z.upperBound));
}

void PaceZoneNotifier::addNewZone() {
  appendRow("New Zone", typed("5:00"), typed("6:00"));
  emit changed();
}

std::vector<PaceZone> PaceZoneNotifier::getZones() const {
  std::vector<PaceZone> zones;
  for (const auto& r : rows())
    zones.push_back({r.name, readPaceBound(r.lower.text, r.lower.filledText, r.lower.filledValue),
                     readPaceBound(r.upper.text, r.upper.filledText, r.upper.filledValue), kDefaultPaceZoneColor});
  return zones;
}

AthleteSettings withHeartRateSheet(const AthleteSettings& settings, const HeartRateZoneNotifier& notifier) {
  AthleteSettings::Changes c;
  c.maxHeartRate = notifier.getMaxHeartRate();
  requireThresholdRange(*c.maxHeartRate, "Max heart rate");
  c.heartRateZones = notifier.getZones();
  return settings.copyWith(c);
}

AthleteSettings withPowerSheet(const AthleteSettings& settings, const PowerZoneNotifier& notifier) {
  AthleteSettings::Changes c;
  c.ftp = notifier.getFtp();
  requireThresholdRange(*c.ftp, "FTP");
  c.powerZones = notifier.getZones();
  return settings.copyWith(c);
}

AthleteSettings withPaceSheet(const AthleteSettings& settings, const PaceZoneNotifier& notifier) {
  AthleteSettings::Changes c;
  c.paceZones = notifier.getZones();
  return settings.copyWith(c);
}

}  // namespace kestrun
