#include "core/features/training/analytics/zone_revision.h"

#include <cmath>
#include <type_traits>

#include "core/kernel/clock.h"
#include "core/kernel/errors.h"

namespace kestrun::analytics {

std::string_view sportTypeName(SportType v) {
  static constexpr std::string_view kNames[] = {"running", "cycling", "swimming", "other"};
  return kNames[static_cast<int>(v)];
}
std::string_view zoneTypeName(ZoneType v) {
  static constexpr std::string_view kNames[] = {"heartRate", "power", "pace", "cadence"};
  return kNames[static_cast<int>(v)];
}
std::string_view intensityLevelName(IntensityLevel v) {
  static constexpr std::string_view kNames[] = {"low", "moderate", "high", "max"};
  return kNames[static_cast<int>(v)];
}
std::string_view capacityTypeName(CapacityType v) {
  static constexpr std::string_view kNames[] = {"hrMax", "ftp", "ftpa"};
  return kNames[static_cast<int>(v)];
}

namespace {
template <typename E, int Count>
E checkedEnum(int64_t index, std::string_view what) {
  if (index < 0 || index >= Count) {
    throw FormatError("Unknown " + std::string(what) + " index " + std::to_string(index));
  }
  return static_cast<E>(index);
}
}  // namespace

template <>
SportType enumFromIndex<SportType>(int64_t i) { return checkedEnum<SportType, 4>(i, "sport type"); }
template <>
ZoneType enumFromIndex<ZoneType>(int64_t i) { return checkedEnum<ZoneType, 4>(i, "zone type"); }
template <>
IntensityLevel enumFromIndex<IntensityLevel>(int64_t i) { return checkedEnum<IntensityLevel, 4>(i, "intensity level"); }
template <>
CapacityType enumFromIndex<CapacityType>(int64_t i) { return checkedEnum<CapacityType, 3>(i, "capacity type"); }

IntensityLevel intensityLevelForPosition(size_t index, size_t count) {
  const double x = static_cast<double>(index + 1) / static_cast<double>(count);
  if (x <= 0.34) return IntensityLevel::low;
  if (x <= 0.67) return IntensityLevel::moderate;
  if (x <= 0.9) return IntensityLevel::high;
  return IntensityLevel::max;
}

namespace {

std::vector<ZoneDefinition> definitionsFrom(const std::vector<SettingsZone>& zones) {
  std::vector<ZoneDefinition> out;
  for (size_t i = 0; i < zones.size(); ++i) {
    ZoneDefinition d;
    d.zoneIndex = static_cast<int>(i + 1);
    d.name = zones[i].name;
    d.intensityLevel = intensityLevelForPosition(i, zones.size());
    d.lowerBound = zones[i].lowerBound;
    d.upperBound = zones[i].upperBound;
    out.push_back(d);
  }
  return out;
}

template <class Zone>
std::vector<Zone> zonesFrom(const ZoneRevision& revision, ZoneType type, ArgbColor defaultColor) {
  std::vector<Zone> out;
  if (revision.zoneType != type) return out;
  for (const ZoneDefinition& d : revision.definitions) {
    Zone z;
    z.name = d.name;
    if constexpr (std::is_same_v<Zone, HeartRateZone>) {
      z.lowerBound = std::llround(d.lowerBound);
      z.upperBound = std::llround(d.upperBound);
    } else {
      z.lowerBound = d.lowerBound;
      z.upperBound = d.upperBound;
    }
    z.color = d.color.value_or(defaultColor);
    out.push_back(z);
  }
  return out;
}

}  // namespace

int ZoneResolver::ftpFrom(const ZoneRevision& revision, int fallback) {
  for (const CapacityValue& c : revision.capacities) {
    if (c.capacityType == CapacityType::ftp) return static_cast<int>(std::lround(c.value));
  }
  return fallback;
}

std::vector<PowerZone> ZoneResolver::powerZonesFrom(const ZoneRevision& revision) {
  return zonesFrom<PowerZone>(revision, ZoneType::power, kDefaultPowerZoneColor);
}

std::vector<PaceZone> ZoneResolver::paceZonesFrom(const ZoneRevision& revision) {
  return zonesFrom<PaceZone>(revision, ZoneType::pace, kDefaultPaceZoneColor);
}

std::vector<HeartRateZone> ZoneResolver::heartRateZonesFrom(const ZoneRevision& revision) {
  return zonesFrom<HeartRateZone>(revision, ZoneType::heartRate, kDefaultHeartRateZoneColor);
}

ZoneRevisionService::ZoneRevisionService(ZoneRevisionRepository& repository, const Clock* clock)
    : repository_(repository), clock_(clock ? *clock : kestrun::clock()) {}

ZoneRevision ZoneRevisionService::snapshotFromAthleteSettings(const std::string& id, const std::string& name,
                                                              const ZoneSettingsSnapshotSource& settings,
                                                              SportType sport, const DateTime& startDate,
                                                              ZoneType zoneType) const {
  ZoneRevision r;
  r.id = id;
  r.name = name;
  r.sport = sport;
  r.zoneType = zoneType;
  r.startDate = startDate;
  r.isDefault = false;
  r.createdAt = clock_.now();
  auto capacity = [&](CapacityType type, double value) {
    r.capacities.push_back(CapacityValue{std::nullopt, type, value, startDate});
  };
  switch (zoneType) {
    case ZoneType::heartRate:
      r.definitions = definitionsFrom(settings.heartRateZones);
      capacity(CapacityType::hrMax, settings.maxHeartRate);
      break;
    case ZoneType::power:
      r.definitions = definitionsFrom(settings.powerZones);
      capacity(CapacityType::ftp, settings.ftp);
      break;
    case ZoneType::pace:
      r.definitions = definitionsFrom(settings.paceZones);
      if (settings.ftpa) capacity(CapacityType::ftpa, *settings.ftpa);
      break;
    case ZoneType::cadence:
      break;
  }
  return r;
}

void ZoneRevisionService::createRevision(const ZoneRevision& revision) {
  for (const ZoneRevision& existing : repository_.getRevisions(revision.sport, revision.zoneType)) {
    if (existing.id != revision.id && !existing.endDate) repository_.setEndDate(existing.id, revision.startDate);
  }
  repository_.saveRevision(revision);
}

ZoneRevision ZoneRevisionService::cloneRevision(const std::string& sourceId, const std::string& name,
                                                const std::string& newId, const DateTime& startDate) {
  const std::optional<ZoneRevision> source = repository_.getRevision(sourceId);
  if (!source) throw ArgumentError("Zone revision \"" + sourceId + "\" not found");
  ZoneRevision clone;
  clone.id = newId;
  clone.name = name;
  clone.sport = source->sport;
  clone.zoneType = source->zoneType;
  clone.startDate = startDate;
  clone.isDefault = false;
  clone.createdAt = clock_.now();
  for (ZoneDefinition d : source->definitions) {
    d.id.reset();
    clone.definitions.push_back(d);
  }
  for (const CapacityValue& c : source->capacities)
    clone.capacities.push_back({std::nullopt, c.capacityType, c.value, startDate});
  createRevision(clone);
  return clone;
}

}  // namespace kestrun::analytics
