#include "core/common/zone_durations.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "core/common/data_points.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

std::optional<ZoneSample> readEntry(const Json& entry, const std::function<std::optional<double>(const Json&)>& value) {
  if (!entry.is_object()) return std::nullopt;
  auto ts = entry.find("timestamp");
  auto v = entry.find("value");
  if (ts == entry.end() || !ts->is_string() || v == entry.end()) return std::nullopt;
  std::optional<DateTime> time;
  try {
    time = parseZoneSampleTimestamp(ts->get_ref<const std::string&>());
  } catch (const FormatError&) {
    return std::nullopt;
  }
  auto number = value(*v);
  if (!number) return std::nullopt;
  return ZoneSample{*time, *number};
}

template <class Zone>
std::vector<ZoneBoundary> boundariesOf(const std::vector<Zone>& zones) {
  std::vector<ZoneBoundary> out;
  for (size_t i = 0; i < zones.size(); ++i)
    out.push_back({static_cast<int>(i), static_cast<double>(zones[i].lowerBound), static_cast<double>(zones[i].upperBound)});
  return out;
}

std::vector<int64_t> durationsFor(const std::vector<Json>& entries, const std::vector<ZoneBoundary>& boundaries,
                                  const std::function<std::optional<double>(const Json&)>& value) {
  std::vector<ZoneSample> samples;
  for (const auto& e : entries)
    if (auto s = readEntry(e, value)) samples.push_back(*s);
  return ZoneDistribution::toSecondsList(ZoneDistribution::compute(samples, boundaries), boundaries);
}

template <class Zone, class Better>
const Zone& pick(const std::vector<Zone>& zones, Better replaces) {
  if (zones.empty()) throw StateError("No element");
  const Zone* best = &zones.front();
  for (size_t i = 1; i < zones.size(); ++i)
    if (replaces(zones[i], *best)) best = &zones[i];
  return *best;
}

}  // namespace

std::map<int, Duration> ZoneDistribution::compute(const std::vector<ZoneSample>& samples,
                                                  const std::vector<ZoneBoundary>& boundaries) {
  std::map<int, Duration> totals;
  for (const auto& b : boundaries) totals[b.index] = Duration::zero();
  if (boundaries.empty() || samples.size() < 2) return totals;

  const ZoneBoundary* lowest = &boundaries.front();
  const ZoneBoundary* highest = &boundaries.front();
  for (const auto& b : boundaries) {
    if (b.lowerBound <= lowest->lowerBound) lowest = &b;
    if (b.upperBound >= highest->upperBound) highest = &b;
  }
  std::vector<ZoneSample> sorted = samples;
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.time < b.time; });

  for (size_t j = 0; j + 1 < sorted.size(); ++j) {
    const double v = sorted[j].value;
    if (std::isnan(v)) continue;
    const Duration d = sorted[j + 1].time.difference(sorted[j].time);
    const ZoneBoundary* target = nullptr;
    if (v <= lowest->lowerBound) {
      target = lowest;
    } else if (v >= highest->upperBound) {
      target = highest;
    } else {
      for (const auto& b : boundaries) {
        if (v >= std::min(b.lowerBound, b.upperBound) && v <= std::max(b.lowerBound, b.upperBound)) {
          target = &b;
          break;
        }
      }
    }
    if (target) totals[target->index] += d;
  }
  return totals;
}

std::vector<int64_t> ZoneDistribution::toSecondsList(const std::map<int, Duration>& durations,
                                                     const std::vector<ZoneBoundary>& boundaries) {
  std::vector<int64_t> out;
  for (const auto& b : boundaries) {
    auto it = durations.find(b.index);
    out.push_back(it == durations.end() ? 0 : std::chrono::duration_cast<std::chrono::seconds>(it->second).count());
  }
  return out;
}

DateTime parseZoneSampleTimestamp(std::string_view text) {
  if (auto t = DateTime::tryParse(text)) return *t;
  try {
    if (auto t = epochMillisFromDigits(text)) return *t;
  } catch (const std::out_of_range&) {
  }
  throw FormatError("Invalid timestamp format: " + std::string(text));
}

namespace {
// Minutes per km (per mile with `miles`) of a speed in m/s.
double paceOfSpeed(double speed, bool miles) {
  // No speed is no pace: NaN keeps the interval out of every zone.
  if (!(speed > 0) && !std::isnan(speed)) return std::nan("");
  double pace = 1000.0 / speed / 60.0;
  if (miles && pace > 0) pace *= 1.60934;
  return pace;
}
}  // namespace

std::vector<int64_t> calculateHrZoneDurations(const std::vector<Json>& samples, const std::vector<HeartRateZone>& zones) {
  return durationsFor(samples, boundariesOf(zones), [](const Json& v) -> std::optional<double> {
    if (!v.is_number_integer()) return std::nullopt;
    return static_cast<double>(v.get<int64_t>());
  });
}

std::vector<int64_t> calculatePaceZoneDurations(const std::vector<Json>& samples, const std::vector<PaceZone>& zones,
                                                bool miles) {
  return durationsFor(samples, boundariesOf(zones), [miles](const Json& v) -> std::optional<double> {
    if (!v.is_number_float()) return std::nullopt;
    return paceOfSpeed(v.get<double>(), miles);
  });
}

std::optional<DateTime> zoneSampleTime(const DateTime& time) {
  const int64_t ms = time.millisecondsSinceEpoch();
  // Thirteen digits or more never read as an ISO date, so they are the epoch milliseconds they spell.
  if (ms >= 1'000'000'000'000LL) return DateTime::fromMillisecondsSinceEpoch(ms, false);
  try {
    return parseZoneSampleTimestamp(std::to_string(ms));
  } catch (const FormatError&) {
    return std::nullopt;
  }
}

std::vector<int64_t> hrZoneSeconds(const std::vector<ZoneSample>& samples, const std::vector<HeartRateZone>& zones) {
  const auto boundaries = boundariesOf(zones);
  return ZoneDistribution::toSecondsList(ZoneDistribution::compute(samples, boundaries), boundaries);
}

std::vector<int64_t> paceZoneSeconds(std::vector<ZoneSample> speeds, const std::vector<PaceZone>& zones, bool miles) {
  for (ZoneSample& s : speeds) s.value = paceOfSpeed(s.value, miles);
  const auto boundaries = boundariesOf(zones);
  return ZoneDistribution::toSecondsList(ZoneDistribution::compute(speeds, boundaries), boundaries);
}

std::vector<int64_t> calculatePowerZoneDurations(const std::vector<Json>& samples, const std::vector<PowerZone>& zones,
                                                 int64_t ftp) {
  if (ftp <= 0) return std::vector<int64_t>(zones.size(), 0);
  return durationsFor(samples, boundariesOf(zones), [ftp](const Json& v) -> std::optional<double> {
    if (!v.is_number()) return std::nullopt;
    return v.get<double>() / static_cast<double>(ftp) * 100.0;
  });
}

const HeartRateZone& highestBoundaryZone(const std::vector<HeartRateZone>& zones) {
  return pick(zones, [](const auto& z, const auto& best) { return z.upperBound >= best.upperBound; });
}
const HeartRateZone& lowestBoundaryZone(const std::vector<HeartRateZone>& zones) {
  return pick(zones, [](const auto& z, const auto& best) { return z.lowerBound <= best.lowerBound; });
}
// A bound that is not a number lets the later zone win.
const PaceZone& highestBoundaryPaceZone(const std::vector<PaceZone>& zones) {
  return pick(zones, [](const auto& z, const auto& best) { return !(z.upperBound < best.upperBound); });
}
const PaceZone& lowestBoundaryPaceZone(const std::vector<PaceZone>& zones) {
  return pick(zones, [](const auto& z, const auto& best) { return !(z.lowerBound > best.lowerBound); });
}

KestrunVariable createHrZoneAccumulationVariable(bool darkBrightness, int zoneCount) {
  static constexpr ArgbColor kZoneColors[] = {0xFF9AA5B1, 0xFF4A90C2, 0xFF4CAF7A, 0xFFF0A040, 0xFFE0524D};
  auto make = [](std::string key, std::string metric, std::string name, ArgbColor color, int64_t position) {
    KestrunVariable v;
    v.key = std::move(key);
    v.metric = std::move(metric);
    v.name = std::move(name);
    v.color = color;
    v.position = position;
    v.type = GraphType::stackedArea;
    v.calculationType = CalculationType::cumulative;
    v.showAverage = true;
    v.showMin = true;
    v.showMax = true;
    v.showLabel = true;
    v.showLinearTrend = false;
    v.showMovingAverage = false;
    v.valueLabelMode = GraphValueLabelMode::off;
    v.yAxisSide = YAxisSide::left;
    v.xAxisSide = XAxisSide::bottom;
    v.overrideThemeColor = false;
    return v;
  };
  KestrunVariable parent = make("training.kestrun_hr_zone_accumulation", "training.kestrun_hr_zone_accumulation",
                                "HR Zone Accumulation", 0x00000000, 0);
  for (int n = 1; n <= zoneCount; ++n) {
    const ArgbColor color = n <= 5 ? kZoneColors[n - 1] : (darkBrightness ? 0x8AFFFFFFu : 0x8A000000u);
    const std::string number = std::to_string(n);
    parent.children.push_back(
        make("hr_zone_accumulation_zone_" + number, "training.hr_zone_" + number, "Zone " + number, color, n - 1));
  }
  return parent;
}

}  // namespace kestrun
