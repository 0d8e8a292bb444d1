#pragma once
// The assistant's "get_readiness" tool: today's readiness score with its level, advice, factors and
// insights as one block of text. The readiness calculation belongs to the daily-activity side; it reaches
// this tool through ReadinessCalculator, registered in the service container once it exists.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/date_time.h"
#include "core/kernel/json.h"

namespace kestrun::agent {

// What the tool reads of a day's readiness score.
struct ReadinessReading {
  enum class Level { optimal, good, reduced, poor };
  int score = 0;  // 0 to 100
  Level level = Level::good;
  std::optional<int> sleep;
  std::optional<int> hrv;
  std::optional<int> restingHeartRate;
  std::optional<int> tsb;
  std::string advice;
  std::vector<std::string> insights;
};

// The readiness of the calendar day of `at`; throws when the day has no readiness inputs.
class ReadinessCalculator {
 public:
  virtual ~ReadinessCalculator() = default;
  virtual ReadinessReading calculateReadiness(const DateTime& at) = 0;
};

// "Readiness: 72/100 (Good)", the advice, the four factors and the insights; never throws: a failure
// answers "Error retrieving readiness score: " + its text.
std::string getReadinessText(const std::function<ReadinessReading(const DateTime&)>& calculate, const DateTime& now);
// Over the registered calculator and the app clock; arguments are ignored.
Json getReadinessTool(const Json& arguments);

}  // namespace kestrun::agent
