#include "core/features/training/analytics/athlete_settings_adapters.h"

#include "core/athlete/athlete_settings.h"

namespace kestrun::analytics {

namespace {
std::optional<int> narrow(std::optional<int64_t> v) {
  return v ? std::optional<int>(static_cast<int>(*v)) : std::nullopt;
}

template <class Zone>
std::vector<SettingsZone> settingsZones(const std::vector<Zone>& zones) {
  std::vector<SettingsZone> out;
  for (const Zone& z : zones) {
    out.push_back({z.name, static_cast<double>(z.lowerBound), static_cast<double>(z.upperBound)});
  }
  return out;
}
}  // namespace

EffortSettings effortSettingsFrom(const AthleteSettings& s) {
  EffortSettings e;
  e.ftp = static_cast<int>(s.ftp);
  e.ftpa = narrow(s.ftpa);
  e.maxHeartRate = static_cast<int>(s.maxHeartRate);
  e.restingHeartRate = narrow(s.restingHeartRate);
  switch (s.gender) {
    case AthleteGender::male: e.trimp = TrimpCoefficients::male(); break;
    case AthleteGender::female: e.trimp = TrimpCoefficients::female(); break;
    case AthleteGender::other: e.trimp = TrimpCoefficients::other(); break;
  }
  return e;
}

CapacityThresholds capacityThresholdsFrom(const AthleteSettings& s) {
  return {narrow(s.ftpa), narrow(s.lthr), s.vo2max};
}

ZoneSettingsSnapshotSource zoneSnapshotSourceFrom(const AthleteSettings& s) {
  ZoneSettingsSnapshotSource out;
  out.heartRateZones = settingsZones(s.heartRateZones);
  out.powerZones = settingsZones(s.powerZones);
  out.paceZones = settingsZones(s.paceZones);
  out.maxHeartRate = static_cast<int>(s.maxHeartRate);
  out.ftp = static_cast<int>(s.ftp);
  out.ftpa = narrow(s.ftpa);
  return out;
}

}  // namespace kestrun::analytics
