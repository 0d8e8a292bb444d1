#include "core/features/training/analytics/sport_classes.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>

namespace kestrun::analytics {

namespace {
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

template <size_t N>
bool containsAny(std::string_view type, const std::array<std::string_view, N>& words) {
  const std::string text = lower(type);
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return text.find(w) != std::string::npos; });
}
}  // namespace

bool isCyclingSport(std::string_view type) {
  static constexpr std::array<std::string_view, 11> kWords{
      "bike", "biking", "cycling", "ride", "bicycle", "mtb", "spin", "mountain biking", "road cycling",
      "indoor cycling", "virtual cycling"};
  return containsAny(type, kWords);
}

bool isRunningSport(std::string_view type) {
  static constexpr std::array<std::string_view, 4> kWords{"run", "jog", "trail", "treadmill"};
  return containsAny(type, kWords);
}

}  // namespace kestrun::analytics
