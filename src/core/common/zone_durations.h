#pragma once
// Time in zone: whole seconds per heart-rate, pace or power zone from timestamped samples, the one
// accumulation behind all three, the extreme-zone pickers and the "HR Zone Accumulation" chart series.
#include <cstdint>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/athlete/athlete_zones.h"
#include "core/kernel/date_time.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_variable.h"

namespace kestrun {

struct ZoneSample {
  DateTime time;
  double value;
};

// Both bounds count as inside the zone; the range runs from the smaller to the larger bound.
struct ZoneBoundary {
  int index;
  double lowerBound;
  double upperBound;
};

class ZoneDistribution {
 public:
  // Each interval between neighbouring samples (sorted by time) counts for the zone of its earlier sample's
  // value: at or below the lowest boundary -> lowest zone, at or above the highest -> highest zone, else the
  // first boundary containing it; values in gaps and NaN count nowhere.
  static std::map<int, Duration> compute(const std::vector<ZoneSample>& samples,
                                         const std::vector<ZoneBoundary>& boundaries);
  // Whole seconds per boundary, in boundary order (truncated).
  static std::vector<int64_t> toSecondsList(const std::map<int, Duration>& durations,
                                            const std::vector<ZoneBoundary>& boundaries);
};

// A sample's time: ISO 8601 text, else decimal epoch milliseconds (local);
// FormatError "Invalid timestamp format: <text>" otherwise.
DateTime parseZoneSampleTimestamp(std::string_view text);

// Sample entries are maps {"timestamp": text, "value": number}; unreadable entries are skipped.
// Heart rate: integer values only.
std::vector<int64_t> calculateHrZoneDurations(const std::vector<Json>& samples, const std::vector<HeartRateZone>& zones);
// Values are speeds in m/s turned into minutes per km (per mile with `miles`). A speed of 0 or less means
// standing still: that time counts in no pace zone, least of all the fastest one.
std::vector<int64_t> calculatePaceZoneDurations(const std::vector<Json>& samples, const std::vector<PaceZone>& zones,
                                                bool miles);
// The same from series already in memory, without the map entries: samples in series order, each with its
// time as zoneSampleTime gives it (skipped when none) and its raw value (beats per minute; speed in m/s).
// Equal to calculateHrZoneDurations and calculatePaceZoneDurations over the entries
// {"timestamp": decimal epoch milliseconds, "value": v} of the same series.
std::optional<DateTime> zoneSampleTime(const DateTime& time);
std::vector<int64_t> hrZoneSeconds(const std::vector<ZoneSample>& samples, const std::vector<HeartRateZone>& zones);
std::vector<int64_t> paceZoneSeconds(std::vector<ZoneSample> speeds, const std::vector<PaceZone>& zones, bool miles);
// Values in watts as percent of FTP; an FTP of 0 or less gives one zero per zone.
std::vector<int64_t> calculatePowerZoneDurations(const std::vector<Json>& samples, const std::vector<PowerZone>& zones,
                                                 int64_t ftp);

// Extremes of a non-empty zone list (StateError when empty); on a tie the later zone wins.
const HeartRateZone& highestBoundaryZone(const std::vector<HeartRateZone>& zones);
const HeartRateZone& lowestBoundaryZone(const std::vector<HeartRateZone>& zones);
const PaceZone& highestBoundaryPaceZone(const std::vector<PaceZone>& zones);
const PaceZone& lowestBoundaryPaceZone(const std::vector<PaceZone>& zones);

// The composite series the graph pickers create for "training.kestrun_hr_zone_accumulation": one cumulative
// stacked-area child per heart-rate zone (5 when no athlete settings are known).
KestrunVariable createHrZoneAccumulationVariable(bool darkBrightness, int zoneCount);

}  // namespace kestrun
