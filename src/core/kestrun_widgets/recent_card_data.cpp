#include "core/kestrun_widgets/recent_card_data.h"

#include <nlohmann/json.hpp>

#include "core/common/optional_json.h"

#include <cmath>

#include "core/common/date_format.h"
#include "core/common/text.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {
namespace {

int64_t wholeMilliseconds(Duration d) { return std::chrono::duration_cast<std::chrono::milliseconds>(d).count(); }

char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string twoDigitText(int64_t v) { return (v < 10 ? "0" : "") + std::to_string(v); }

struct TrainingStatRule {
  const char* label;
  const char* unit;  // empty: none
  std::optional<std::string> (*value)(const TrainingCardData&);
};

std::optional<std::string> distanceStat(const TrainingCardData& d) {
  return d.distance ? formatTrainingCardDistance(*d.distance) : std::nullopt;
}
std::optional<std::string> hrStat(const TrainingCardData& d) {
  return d.hrAverage ? std::optional(std::to_string(*d.hrAverage)) : std::nullopt;
}
// Seconds per kilometre as "m:ss".
std::optional<std::string> paceStat(const TrainingCardData& d) {
  if (!d.avgPace || !std::isfinite(*d.avgPace) || *d.avgPace <= 0) return std::nullopt;
  const auto seconds = static_cast<int64_t>(std::llround(*d.avgPace));
  return std::to_string(seconds / 60) + ":" + twoDigitText(seconds % 60);
}
std::optional<std::string> speedStat(const TrainingCardData& d) {
  if (!d.avgSpeed || !std::isfinite(*d.avgSpeed)) return std::nullopt;
  return fixedDecimals(*d.avgSpeed, 1);
}
std::optional<std::string> elevationStat(const TrainingCardData& d) {
  return d.elevationGain ? std::optional(plainText(Json(*d.elevationGain))) : std::nullopt;
}
std::optional<std::string> caloriesStat(const TrainingCardData& d) {
  return d.calories ? std::optional(std::to_string(*d.calories)) : std::nullopt;
}

const TrainingStatRule kDistanceRule{"Distance", "", distanceStat};
const TrainingStatRule kHrRule{"HR", "", hrStat};
const TrainingStatRule kPaceRule{"Pace", "", paceStat};
const TrainingStatRule kSpeedRule{"Speed", "km/h", speedStat};
const TrainingStatRule kElevationRule{"Ascent", "m", elevationStat};
const TrainingStatRule kCaloriesRule{"kcal", "", caloriesStat};

std::vector<const TrainingStatRule*> statRulesForSport(const std::string& sportType) {
  const std::string sport = asciiLower(sportType);
  if (sport == "running" || sport == "trail_running") return {&kDistanceRule, &kHrRule, &kPaceRule, &kElevationRule};
  if (sport == "cycling" || sport == "mountain_biking") return {&kDistanceRule, &kHrRule, &kSpeedRule, &kElevationRule};
  if (sport == "swimming") return {&kDistanceRule, &kHrRule, &kPaceRule, &kCaloriesRule};
  return {&kDistanceRule, &kHrRule, &kCaloriesRule};
}

}  // namespace

Json TrainingCardData::toMap() const {
  Json m = Json::object();
  m["id"] = id;
  m["startTime"] = startTime.millisecondsSinceEpoch();
  m["sportType"] = sportType;
  m["duration"] = wholeMilliseconds(duration);
  m["distance"] = orNull(distance);
  m["hrAverage"] = orNull(hrAverage);
  m["hrMax"] = orNull(hrMax);
  m["calories"] = orNull(calories);
  m["elevationGain"] = orNull(elevationGain);
  m["avgSpeed"] = orNull(avgSpeed);
  m["avgPace"] = orNull(avgPace);
  m["title"] = orNull(title);
  m["tags"] = nullptr;
  m["integration"] = orNull(integration);
  return m;
}

std::string TrainingCardData::toJson() const { return toMap().dump(); }

Json SleepCardData::toMap() const {
  Json m = Json::object();
  m["id"] = id;
  m["date"] = date.millisecondsSinceEpoch();
  m["duration"] = wholeMilliseconds(duration);
  m["sleepScore"] = orNull(sleepScore);
  m["hrAverage"] = orNull(hrAverage);
  m["hrvAverage"] = orNull(hrvAverage);
  m["breathingAverage"] = orNull(breathingAverage);
  m["integration"] = integration;
  m["sleepStages"] = nullptr;
  m["efficiency"] = orNull(efficiency);
  return m;
}

std::string SleepCardData::toJson() const { return toMap().dump(); }

TrainingCardSportGroup trainingCardSportGroup(const std::string& sportType) {
  const std::string sport = asciiLower(sportType);
  if (sport == "running" || sport == "trail_running") return TrainingCardSportGroup::running;
  if (sport == "cycling" || sport == "mountain_biking") return TrainingCardSportGroup::cycling;
  if (sport == "swimming") return TrainingCardSportGroup::swimming;
  if (sport == "walking" || sport == "hiking") return TrainingCardSportGroup::walking;
  if (sport == "strength" || sport == "gym") return TrainingCardSportGroup::strength;
  return TrainingCardSportGroup::other;
}

std::string formatTrainingCardSportType(const std::string& sportType) {
  std::string out;
  size_t start = 0;
  while (true) {
    const size_t end = sportType.find('_', start);
    std::string part = asciiLower(std::string_view(sportType).substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (!part.empty()) part[0] = upperAscii(part[0]);
    if (start > 0) out += ' ';
    out += part;
    if (end == std::string::npos) return out;
    start = end + 1;
  }
}

std::optional<std::string> trainingCardSourceName(const std::optional<std::string>& integration) {
  if (!integration || integration->empty()) return std::nullopt;
  std::string name = *integration;
  name[0] = upperAscii(name[0]);
  return name;
}

std::string formatRecentCardDate(const DateTime& date) { return formatDateTimePattern(date, "MMM d"); }

std::string formatTrainingCardDuration(Duration duration) {
  const int64_t total = std::llabs(std::chrono::duration_cast<std::chrono::seconds>(duration).count());
  const int64_t hours = total / 3600, minutes = total / 60 % 60, seconds = total % 60;
  if (hours == 0) return std::to_string(minutes) + ":" + twoDigitText(seconds);
  return std::to_string(hours) + ":" + twoDigitText(minutes) + ":" + twoDigitText(seconds);
}

std::optional<std::string> formatTrainingCardDistance(double metres) {
  if (!std::isfinite(metres)) return std::nullopt;
  if (metres >= 1000) return fixedDecimals(metres / 1000.0, 1) + " km";
  return std::to_string(static_cast<int64_t>(std::trunc(metres))) + " m";
}

std::string formatSleepCardDuration(Duration duration) {
  const int64_t totalMinutes = std::chrono::duration_cast<std::chrono::minutes>(duration).count();
  const int64_t hours = totalMinutes / 60, minutes = totalMinutes % 60;
  if (hours == 0) return std::to_string(minutes) + "m";
  if (minutes == 0) return std::to_string(hours) + "h";
  return std::to_string(hours) + "h " + std::to_string(minutes) + "m";
}

std::vector<SummaryCardStat> trainingCardStats(const TrainingCardData& data) {
  std::vector<SummaryCardStat> stats;
  for (const TrainingStatRule* rule : statRulesForSport(data.sportType)) {
    auto value = rule->value(data);
    if (!value) continue;
    if (*rule->unit) *value += std::string(" ") + rule->unit;
    stats.push_back({rule->label, *value});
  }
  return stats;
}

std::vector<SummaryCardStat> sleepCardStats(const SleepCardData& data) {
  std::vector<SummaryCardStat> stats;
  if (data.sleepScore) stats.push_back({"Score", std::to_string(*data.sleepScore)});
  if (data.hrAverage) stats.push_back({"HR", std::to_string(*data.hrAverage)});
  if (data.hrvAverage) stats.push_back({"HRV", std::to_string(*data.hrvAverage)});
  if (data.breathingAverage && std::isfinite(*data.breathingAverage))
    stats.push_back({"Breaths/min", fixedDecimals(*data.breathingAverage, 1)});
  return stats;
}

}  // namespace kestrun
