#include "core/settings/athlete/athlete_settings_text.h"

#include "core/common/text.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/kernel/errors.h"

namespace kestrun {
std::optional<int64_t> tryParseWholeNumber(const std::string& text) {
  const std::string t = trimmed(text);
  if (t.empty()) return std::nullopt;
  size_t i = (t[0] == '-' || t[0] == '+') ? 1 : 0;
  if (i == t.size()) return std::nullopt;
  for (size_t j = i; j < t.size(); ++j)
    if (t[j] < '0' || t[j] > '9') return std::nullopt;
  errno = 0;
  const long long v = std::strtoll(t.c_str(), nullptr, 10);
  if (errno == ERANGE) return std::nullopt;
  return v;
}

std::optional<double> tryParseRealNumber(const std::string& text) {
  const std::string t = trimmed(text);
  if (t.empty()) return std::nullopt;
  char* end = nullptr;
  const double v = std::strtod(t.c_str(), &end);
  if (end != t.c_str() + t.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

int64_t parseWholeNumber(const std::string& text) {
  if (auto v = tryParseWholeNumber(text)) return *v;
  throw FormatError("Invalid number: " + text);
}

double parseRealNumber(const std::string& text) {
  if (auto v = tryParseRealNumber(text)) return *v;
  throw FormatError("Invalid double: " + text);
}

std::string formatPace(double minutes) {
  int64_t m = static_cast<int64_t>(std::floor(minutes));
  int64_t s = std::llround((minutes - static_cast<double>(m)) * 60.0);
  if (s == 60) {
    ++m;
    s = 0;
  }
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(m), static_cast<long long>(s));
  return buf;
}

double parsePace(const std::string& text) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos)
    throw FormatError("Invalid pace format");
  const int64_t minutes = parseWholeNumber(text.substr(0, colon));
  const int64_t seconds = parseWholeNumber(text.substr(colon + 1));
  return static_cast<double>(minutes) + static_cast<double>(seconds) / 60.0;
}

std::string formatFtpa(int64_t seconds) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%lld:%02lld", static_cast<long long>(seconds / 60), static_cast<long long>(seconds % 60));
  return buf;
}

std::optional<int64_t> parseFtpa(const std::string& text) {
  const std::string t = trimmed(text);
  if (t.empty()) return std::nullopt;
  const auto colon = t.find(':');
  if (colon == std::string::npos || t.find(':', colon + 1) != std::string::npos) return std::nullopt;
  const auto m = tryParseWholeNumber(t.substr(0, colon));
  const auto s = tryParseWholeNumber(t.substr(colon + 1));
  if (!m || !s) return std::nullopt;
  return *m * 60 + *s;
}

int64_t parsePaceInput(const std::string& text, const std::string& errorMessage) {
  const auto colon = text.find(':');
  if (colon == std::string::npos || text.find(':', colon + 1) != std::string::npos) throw FormatError(errorMessage);
  const auto minutes = tryParseWholeNumber(text.substr(0, colon));
  const auto seconds = tryParseWholeNumber(text.substr(colon + 1));
  if (!minutes || !seconds) throw FormatError(errorMessage);
  return *minutes * 60 + *seconds;
}

double readPaceBound(const std::string& text, const std::string& filledText, std::optional<double> filledValue) {
  if (filledValue && text == filledText) return *filledValue;
  return parsePace(text);
}

std::vector<HeartRateZone> automaticHeartRateZones(int64_t m) {
  // Rounded half away from zero, in double precision (0.7 × 175 is just below 122.5).
  auto at = [m](double share) { return static_cast<int64_t>(std::llround(share * static_cast<double>(m))); };
  const int64_t b1 = at(0.6), b2 = at(0.7), b3 = at(0.8), b4 = at(0.9);
  return {
      {"Zone 1", 0, b1, kDefaultHeartRateZoneColor},      {"Zone 2", b1 + 1, b2, kDefaultHeartRateZoneColor},
      {"Zone 3", b2 + 1, b3, kDefaultHeartRateZoneColor}, {"Zone 4", b3 + 1, b4, kDefaultHeartRateZoneColor},
      {"Zone 5", b4 + 1, m, kDefaultHeartRateZoneColor},
  };
}

}  // namespace kestrun
