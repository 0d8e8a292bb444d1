#include "core/common/numeric_helpers.h"

#include <algorithm>
#include <array>
#include <string>

#include "core/common/text.h"

namespace kestrun {
namespace {

template <size_t N>
bool containsAny(std::string_view type, const std::array<std::string_view, N>& keywords) {
  const std::string t = asciiLower(type);
  return std::any_of(keywords.begin(), keywords.end(),
                     [&](std::string_view k) { return t.find(k) != std::string::npos; });
}

int64_t gapMillis(const DateTime& a, const DateTime& b) {
  return b.millisecondsSinceEpoch() - a.millisecondsSinceEpoch();
}

}  // namespace

std::vector<int64_t> buildBadGapPrefix(const std::vector<DateTime>& times) {
  std::vector<int64_t> prefix(times.size(), 0);
  for (size_t i = 0; i + 1 < times.size(); ++i)
    prefix[i + 1] = prefix[i] + (static_cast<double>(gapMillis(times[i], times[i + 1])) / 1000.0 > 2.0 ? 1 : 0);
  return prefix;
}

std::vector<double> buildPrefixSums(const std::vector<double>& values) {
  std::vector<double> prefix(values.size() + 1, 0.0);
  for (size_t i = 0; i < values.size(); ++i) prefix[i + 1] = prefix[i] + values[i];
  return prefix;
}

double estimateSamplingInterval(const std::vector<DateTime>& times) {
  if (times.size() < 2) return 1.0;
  std::vector<double> gaps;
  for (size_t i = 0; i + 1 < times.size(); ++i) {
    const double g = static_cast<double>(gapMillis(times[i], times[i + 1])) / 1000.0;
    if (g > 0 && g <= 10) gaps.push_back(g);
  }
  if (gaps.empty()) return 1.0;
  std::sort(gaps.begin(), gaps.end());
  const size_t n = gaps.size();
  const double median = n % 2 ? gaps[n / 2] : (gaps[n / 2 - 1] + gaps[n / 2]) / 2.0;
  return std::min(5.0, std::max(0.5, median));
}

bool SportClassifier::isRunningType(std::string_view type) {
  static constexpr std::array<std::string_view, 4> kKeywords{"run", "jog", "trail", "treadmill"};
  return containsAny(type, kKeywords);
}

bool SportClassifier::isCyclingType(std::string_view type) {
  static constexpr std::array<std::string_view, 11> kKeywords{
      "bike", "biking", "cycling", "ride", "bicycle", "mtb", "spin", "mountain biking", "road cycling",
      "indoor cycling", "virtual cycling"};
  return containsAny(type, kKeywords);
}

}  // namespace kestrun
