#include "core/features/training/analytics/split_analysis.h"

#include <cmath>
#include <cstdio>

namespace kestrun::analytics {

std::string_view splitTypeName(SplitType type) {
  switch (type) {
    case SplitType::negative: return "negative";
    case SplitType::positive: return "positive";
    case SplitType::even: return "even";
  }
  return "even";
}

std::string SplitAnalysis::formattedDifference() const {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%.1f%%", differencePercent >= 0 ? "+" : "-", std::fabs(differencePercent));
  return buf;
}

namespace {
std::string durationText(Duration d) {
  // h:mm:ss.micros, the readable form of a duration.
  const int64_t us = d.count();
  const int64_t abs = us < 0 ? -us : us;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%lld:%02lld:%02lld.%06lld", us < 0 ? "-" : "",
                static_cast<long long>(abs / 3'600'000'000LL), static_cast<long long>(abs / 60'000'000 % 60),
                static_cast<long long>(abs / 1'000'000 % 60), static_cast<long long>(abs % 1'000'000));
  return buf;
}
}  // namespace

std::string SplitAnalysis::toString() const {
  char pct[64];
  std::snprintf(pct, sizeof pct, "%g", differencePercent);
  return "SplitAnalysis(sessionId: " + sessionId + ", splitType: SplitType." + std::string(splitTypeName(splitType)) +
         ", differencePercent: " + pct + ", firstHalfDuration: " + durationText(firstHalfDuration) +
         ", secondHalfDuration: " + durationText(secondHalfDuration) + ")";
}

std::optional<SplitAnalysis> splitAnalysisFromHalves(const std::string& sessionId,
                                                     std::optional<double> firstHalfSpeed,
                                                     std::optional<double> secondHalfSpeed,
                                                     std::optional<double> firstHalfSeconds,
                                                     std::optional<double> secondHalfSeconds) {
  const double first = firstHalfSeconds.value_or(0);
  const double second = secondHalfSeconds.value_or(0);
  if (first <= 0 || second <= 0) return std::nullopt;
  SplitAnalysis a;
  a.sessionId = sessionId;
  if (second < 0.99 * first) {
    a.splitType = SplitType::negative;
  } else if (second > 1.01 * first) {
    a.splitType = SplitType::positive;
  } else {
    a.splitType = SplitType::even;
  }
  a.firstHalfDuration = std::chrono::milliseconds(std::llround(first * 1000));
  a.secondHalfDuration = std::chrono::milliseconds(std::llround(second * 1000));
  a.differencePercent = (second - first) / first * 100;
  a.firstHalfSpeed = firstHalfSpeed;
  a.secondHalfSpeed = secondHalfSpeed;
  return a;
}

}  // namespace kestrun::analytics
