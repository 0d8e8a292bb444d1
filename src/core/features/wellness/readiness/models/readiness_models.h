#pragma once
// The values of a day's readiness: the inputs read from sleep and training load, the athlete's baselines,
// the four factor scores and the result. All immutable values; nothing is stored.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/date_time.h"

namespace kestrun {

// In this order; labels and colours elsewhere rely on it.
enum class ReadinessLevel { optimal, good, reduced, poor };

std::string_view readinessLevelName(ReadinessLevel level);  // "optimal", ...
std::string toString(ReadinessLevel level);                 // "ReadinessLevel.optimal", ...
// 80 and up optimal, 60 up good, 40 up reduced, else poor.
ReadinessLevel readinessLevelForScore(int score);

// Each 0..100; absent when the factor had no input.
struct ReadinessFactors {
  std::optional<int> sleep{};
  std::optional<int> hrv{};
  std::optional<int> restingHr{};
  std::optional<int> tsb{};
  bool operator==(const ReadinessFactors&) const = default;
};

struct ReadinessCombineResult {
  int score = 50;
  double confidence = 0;
  bool operator==(const ReadinessCombineResult&) const = default;
};

// One day's raw inputs, from its main night and the training load.
struct ReadinessDayInputs {
  std::optional<int> sleepScore{};
  std::optional<int> hrv{};        // the night's average HRV, ms
  std::optional<int> restingHr{};  // the night's average heart rate stands in for it
  std::optional<int> sleepDurationSeconds{};
  std::optional<double> tsb{};
  bool operator==(const ReadinessDayInputs&) const = default;

  static const ReadinessDayInputs& none();  // every field absent
};

struct ReadinessBaselines {
  double hrvMean = 45.0;
  double hrvStdDev = 10.0;
  double restingHrMean = 62.0;
  bool operator==(const ReadinessBaselines&) const = default;

  // Used whenever the history is too thin.
  static ReadinessBaselines defaults() { return {}; }
};

struct ReadinessInputBundle {
  ReadinessDayInputs today;
  ReadinessBaselines baselines;
  bool operator==(const ReadinessInputBundle&) const = default;
};

struct ReadinessScore {
  DateTime date;  // local midnight of the day
  int score = 50;
  ReadinessLevel level = ReadinessLevel::reduced;
  double confidence = 0;  // share of the four factors that had input
  ReadinessFactors factors;
  std::string recommendation;
  std::vector<std::string> insights;  // zero to four sentences
  bool operator==(const ReadinessScore&) const = default;
};

}  // namespace kestrun
