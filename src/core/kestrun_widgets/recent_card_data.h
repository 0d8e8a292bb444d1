#pragma once
// The flat records the recent-training and sleep summary cards draw, and the texts the cards make of
// them. Callers build the records; the cards hold no state.
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun {

struct TrainingCardData {
  std::string id;
  DateTime startTime;
  std::string sportType;  // as stored: "running", "trail_running", ...
  Duration duration{};
  std::optional<double> distance;  // metres
  std::optional<int64_t> hrAverage;
  std::optional<int64_t> hrMax;
  std::optional<int64_t> calories;
  std::optional<double> elevationGain;  // metres of ascent
  std::optional<double> avgSpeed;       // no producer fills it yet
  std::optional<double> avgPace;        // no producer fills it yet
  std::optional<std::string> title;
  std::optional<std::vector<std::string>> tags;  // always absent
  std::optional<std::string> integration;        // "garmin", "oura", ...

  // "startTime" in epoch milliseconds, "duration" in whole milliseconds, absent values as null.
  Json toMap() const;
  std::string toJson() const;
  bool operator==(const TrainingCardData&) const = default;
};

struct SleepCardData {
  std::string id;
  DateTime date;  // the start of the night
  Duration duration{};
  std::optional<int64_t> sleepScore;
  std::optional<int64_t> hrAverage;
  std::optional<int64_t> hrvAverage;
  std::optional<double> breathingAverage;  // breaths per minute
  std::string integration;                 // may be empty
  std::optional<double> efficiency;        // no producer fills it yet

  // "date" in epoch milliseconds, "duration" in whole milliseconds, "sleepStages" always null.
  Json toMap() const;
  std::string toJson() const;
  bool operator==(const SleepCardData&) const = default;
};

// One small statistic of a summary card: a label and its value text.
struct SummaryCardStat {
  std::string label;
  std::string value;
  bool operator==(const SummaryCardStat&) const = default;
};

// The icon group of a sport type (compared in lower case).
enum class TrainingCardSportGroup { running, cycling, swimming, walking, strength, other };
TrainingCardSportGroup trainingCardSportGroup(const std::string& sportType);

// "trail_running" -> "Trail Running", "MOUNTAIN_BIKING" -> "Mountain Biking".
std::string formatTrainingCardSportType(const std::string& sportType);
// "garmin" -> "Garmin", "apple_health" -> "Apple_health"; absent for an absent or empty key.
std::optional<std::string> trainingCardSourceName(const std::optional<std::string>& integration);
// Abbreviated month and day in the default locale: "Jan 5".
std::string formatRecentCardDate(const DateTime& date);
// Under an hour "45:05", otherwise "1:02:03".
std::string formatTrainingCardDuration(Duration duration);
// From 1000 m "12.3 km", below "850 m" (truncated); absent for a value that is not finite.
std::optional<std::string> formatTrainingCardDistance(double metres);
// "45m", "8h", "7h 32m".
std::string formatSleepCardDuration(Duration duration);

// The statistics of the sport in display order, absent values left out: running and trail running
// distance, HR, pace, ascent; cycling and mountain biking distance, HR, speed, ascent; swimming distance,
// HR, pace, kcal; any other sport distance, HR, kcal.
std::vector<SummaryCardStat> trainingCardStats(const TrainingCardData& data);
// "Score", "HR", "HRV", "Breaths/min" (one decimal), each only when present.
std::vector<SummaryCardStat> sleepCardStats(const SleepCardData& data);

}  // namespace kestrun
