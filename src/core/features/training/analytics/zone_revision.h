#pragma once
// Dated, named sets of zones for one sport and zone type, with the thresholds in force when they were
// made. The revisions of one sport and zone type form a timeline with at most one open revision.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/athlete/athlete_zones.h"
#include "core/kernel/date_time.h"

namespace kestrun {
class Clock;
}

namespace kestrun::analytics {

enum class SportType { running, cycling, swimming, other };
enum class ZoneType { heartRate, power, pace, cadence };
enum class IntensityLevel { low, moderate, high, max };
enum class CapacityType { hrMax, ftp, ftpa };

std::string_view sportTypeName(SportType v);
std::string_view zoneTypeName(ZoneType v);
std::string_view intensityLevelName(IntensityLevel v);
std::string_view capacityTypeName(CapacityType v);

// Stored as the member's position; an unknown position is an error of the stored data.
template <typename E>
E enumFromIndex(int64_t index);

struct ZoneDefinition {
  std::optional<std::string> id{};
  int zoneIndex = 0;  // 1-based
  std::string name{};
  IntensityLevel intensityLevel = IntensityLevel::low;
  double lowerBound = 0;
  double upperBound = 0;
  std::optional<uint32_t> color{};  // ARGB
  bool operator==(const ZoneDefinition&) const = default;
};

struct CapacityValue {
  std::optional<std::string> id;
  CapacityType capacityType = CapacityType::hrMax;
  double value = 0;
  DateTime effectiveDate;
  bool operator==(const CapacityValue&) const = default;
};

struct ZoneRevision {
  std::string id;
  std::string name;
  SportType sport = SportType::running;
  ZoneType zoneType = ZoneType::heartRate;
  DateTime startDate;
  std::optional<DateTime> endDate;
  bool isDefault = false;
  DateTime createdAt;
  std::vector<ZoneDefinition> definitions;
  std::vector<CapacityValue> capacities;

  // `createdAt` takes no part.
  bool operator==(const ZoneRevision& o) const {
    return id == o.id && name == o.name && sport == o.sport && zoneType == o.zoneType && startDate == o.startDate &&
           endDate == o.endDate && isDefault == o.isDefault && definitions == o.definitions &&
           capacities == o.capacities;
  }
};

// Level by position in a list of n zones: x = (i + 1) / n.
IntensityLevel intensityLevelForPosition(size_t index, size_t count);

// The athlete-settings values a snapshot reads: zones as (name, lower, upper).
struct SettingsZone {
  std::string name;
  double lowerBound = 0;
  double upperBound = 0;
};

struct ZoneSettingsSnapshotSource {
  std::vector<SettingsZone> heartRateZones;
  std::vector<SettingsZone> powerZones;
  std::vector<SettingsZone> paceZones;
  int maxHeartRate = 0;
  int ftp = 0;
  std::optional<int> ftpa;
};

class ZoneResolver {
 public:
  static int ftpFrom(const ZoneRevision& revision, int fallback);
  // Empty unless the revision is of that zone type; a definition without colour takes the type's default.
  static std::vector<PowerZone> powerZonesFrom(const ZoneRevision& revision);
  static std::vector<PaceZone> paceZonesFrom(const ZoneRevision& revision);
  // Bounds rounded to whole bpm.
  static std::vector<HeartRateZone> heartRateZonesFrom(const ZoneRevision& revision);
};

// The store behind the service.
class ZoneRevisionRepository {
 public:
  virtual ~ZoneRevisionRepository() = default;
  virtual std::optional<ZoneRevision> getRevision(const std::string& id) = 0;
  virtual std::vector<ZoneRevision> getRevisions(SportType sport, ZoneType zoneType) = 0;
  virtual void saveRevision(const ZoneRevision& revision) = 0;
  virtual void setEndDate(const std::string& id, const DateTime& endDate) = 0;
  virtual void deleteRevision(const std::string& id) = 0;
};

class ZoneRevisionService {
 public:
  explicit ZoneRevisionService(ZoneRevisionRepository& repository, const Clock* clock = nullptr);

  // Stores nothing.
  ZoneRevision snapshotFromAthleteSettings(const std::string& id, const std::string& name,
                                                  const ZoneSettingsSnapshotSource& settings, SportType sport,
                                                  const DateTime& startDate, ZoneType zoneType) const;
  // Closes every other open revision of the timeline at the new start date (whatever its own start), then
  // stores the new one. Two separate writes.
  void createRevision(const ZoneRevision& revision);
  // Throws ArgumentError "Zone revision "<id>" not found" when there is no source.
  ZoneRevision cloneRevision(const std::string& sourceId, const std::string& name, const std::string& newId,
                             const DateTime& startDate);

 private:
  ZoneRevisionRepository& repository_;
  const Clock& clock_;
};

}  // namespace kestrun::analytics
