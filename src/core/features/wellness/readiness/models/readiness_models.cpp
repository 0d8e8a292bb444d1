#include "core/features/wellness/readiness/models/readiness_models.h"

namespace kestrun {

std::string_view readinessLevelName(ReadinessLevel level) {
  switch (level) {
    case ReadinessLevel::optimal:
      return "optimal";
    case ReadinessLevel::good:
      return "good";
    case ReadinessLevel::reduced:
      return "reduced";
    case ReadinessLevel::poor:
      return "poor";
  }
  return "reduced";
}

std::string toString(ReadinessLevel level) { return "ReadinessLevel." + std::string(readinessLevelName(level)); }

ReadinessLevel readinessLevelForScore(int score) {
  if (score >= 80) return ReadinessLevel::optimal;
  if (score >= 60) return ReadinessLevel::good;
  if (score >= 40) return ReadinessLevel::reduced;
  return ReadinessLevel::poor;
}

const ReadinessDayInputs& ReadinessDayInputs::none() {
  static const ReadinessDayInputs empty;
  return empty;
}

}  // namespace kestrun
