#pragma once
// Training zones of the athlete's profile. Nothing orders a zone's two bounds: consumers take the smaller
// as the low end (the default kilometre pace zones run from the slower to the faster pace).
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/common/argb_color.h"
#include "core/common/enum_names.h"
#include "core/kernel/json.h"

namespace kestrun {

enum class SpeedUnit { meters, miles };
KESTRUN_ENUM_NAMES(SpeedUnit, "meters", "miles");

enum class AthleteGender { male, female, other };
KESTRUN_ENUM_NAMES(AthleteGender, "male", "female", "other");

inline constexpr ArgbColor kDefaultHeartRateZoneColor = 0xFFF44336u;
inline constexpr ArgbColor kDefaultPaceZoneColor = 0xFF2196F3u;
inline constexpr ArgbColor kDefaultPowerZoneColor = 0xFFFF9800u;

// Whole beats per minute.
struct HeartRateZone {
  std::string name{};
  int64_t lowerBound = 0;
  int64_t upperBound = 0;
  ArgbColor color = kDefaultHeartRateZoneColor;

  // "name" text and both bounds whole numbers are required (TypeError otherwise); "color" defaults.
  static HeartRateZone fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const HeartRateZone&) const = default;
  size_t hash() const;
};

// Decimal minutes per kilometre, or per mile when the profile's unit is miles (5.5 is 5:30).
struct PaceZone {
  std::string name{};
  double lowerBound = 0;
  double upperBound = 0;
  ArgbColor color = kDefaultPaceZoneColor;

  // "name" must be text; missing bounds read 0.0.
  static PaceZone fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const PaceZone&) const = default;
  size_t hash() const;
};

// Percent of FTP.
struct PowerZone {
  std::string name{};
  double lowerBound = 0;
  double upperBound = 0;
  ArgbColor color = kDefaultPowerZoneColor;

  static PowerZone fromMap(const Json& map);
  Json toMap() const;
  bool operator==(const PowerZone&) const = default;
  size_t hash() const;
};

}  // namespace kestrun
