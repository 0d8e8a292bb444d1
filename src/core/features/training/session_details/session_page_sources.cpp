#include "core/features/training/session_details/session_page_sources.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace kestrun {

std::string formatSectionDuration(const std::optional<double>& seconds) {
  if (!seconds || !(*seconds > 0)) return "-";
  const auto s = static_cast<int64_t>(*seconds);
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return buf;
}

std::string formatSectionPace(const std::optional<double>& secondsPerKm) {
  if (!secondsPerKm || !std::isfinite(*secondsPerKm) || !(*secondsPerKm > 0)) return "-";
  const auto s = static_cast<int64_t>(std::llround(*secondsPerKm));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%lld:%02lld/km", static_cast<long long>(s / 60), static_cast<long long>(s % 60));
  return buf;
}

uint32_t sectionColor(size_t position) {
  static constexpr std::array<uint32_t, 6> kColors = {0xFFF97316, 0xFF06B6D4, 0xFFA855F7,
                                                      0xFFEAB308, 0xFF22C55E, 0xFFEC4899};
  return kColors[position % kColors.size()];
}

}  // namespace kestrun
