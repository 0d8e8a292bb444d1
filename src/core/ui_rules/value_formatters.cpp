#include "core/ui_rules/value_formatters.h"

#include <nlohmann/json.hpp>

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <regex>
#include <set>
#include <vector>

#include "core/kernel/errors.h"

namespace kestrun {
namespace {

using namespace std::chrono;

std::vector<std::string_view> splitDots(std::string_view key) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  while (true) {
    const size_t dot = key.find('.', start);
    parts.push_back(key.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
    if (dot == std::string_view::npos) return parts;
    start = dot + 1;
  }
}

bool endsWith(std::string_view s, std::string_view suffix) {
  return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

std::string fieldNameOf(std::string_view k) {
  const auto parts = splitDots(k);
  switch (parts.size()) {
    case 2: return std::string(parts[1]);
    case 3: return std::string(parts[2]);
    case 4:
      if (endsWith(k, ".average") || endsWith(k, ".sum") || endsWith(k, ".max") || endsWith(k, ".min"))
        return std::string(parts[2]);
      return std::string(k);
    case 5: return endsWith(k, ".average") ? std::string(parts[2]) : std::string(k);
    default: return std::string(k);
  }
}

std::string two(int64_t v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld", static_cast<long long>(v));
  return buf;
}

struct Unreadable {};

// Whole number from a numeric value, truncated; anything else is unreadable.
int64_t truncatedNumber(const Json& v) {
  if (v.is_number_integer()) return v.get<int64_t>();
  if (v.is_number_float()) {
    const double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 9.2e18) throw Unreadable{};
    return static_cast<int64_t>(std::trunc(d));
  }
  throw Unreadable{};
}

double realNumber(const Json& v) {
  if (v.is_number()) return v.get<double>();
  throw Unreadable{};
}

std::string clockOfOffset(Duration offset) {
  const DateTime t = DateTime::local(2024, 1, 1).add(offset);
  return two(t.hour()) + ":" + two(t.minute());
}

std::string distanceText(double metres, bool imperial) {
  if (!std::isfinite(metres)) throw Unreadable{};
  if (imperial) {
    const double miles = metres * 0.000621371;
    if (miles >= 1) return fixedDecimals(miles, 1) + " mi";
    return std::to_string(static_cast<int64_t>(std::round(metres * 3.28084))) + " ft";
  }
  if (metres >= 1000) return fixedDecimals(metres / 1000.0, 1) + " km";
  return std::to_string(static_cast<int64_t>(std::round(metres))) + " m";
}

std::string hourMinuteText(int64_t totalMinutes) {
  return std::to_string(totalMinutes / 60) + "h " + std::to_string(totalMinutes % 60) + "m";
}

bool isOneOf(const std::string& f, std::initializer_list<std::string_view> names) {
  for (auto n : names)
    if (f == n) return true;
  return false;
}

std::string dartDouble(double d) {
  if (std::isnan(d)) return "NaN";
  if (std::isinf(d)) return d > 0 ? "Infinity" : "-Infinity";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, d);
  std::string s(buf, res.ptr);
  if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
  return s;
}

}  // namespace

std::string fixedDecimals(double value, int decimals) {
  if (!std::isfinite(value)) return dartDouble(value);
  char buf[400];
  // printf rounds exact ties to even. A double is an exact tie at `decimals` places only when its binary
  // fraction has exactly decimals + 1 digits (its decimal expansion then ends in that 5); printed at that
  // precision the text is exact, and the 5 is rounded away from zero by hand.
  const bool tie = decimals >= 0 && decimals < 300 && std::ldexp(value, decimals + 1) == std::trunc(std::ldexp(value, decimals + 1)) &&
                   std::ldexp(value, decimals) != std::trunc(std::ldexp(value, decimals));
  if (!tie) {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
    return buf;
  }
  std::snprintf(buf, sizeof buf, "%.*f", decimals + 1, value);
  std::string s(buf);
  s.pop_back();  // the final 5
  if (s.back() == '.') s.pop_back();
  size_t i = s.size();
  while (i > 0) {
    char& c = s[--i];
    if (c == '.') continue;
    if (c == '-') break;
    if (c == '9') {
      c = '0';
      continue;
    }
    ++c;
    return s;
  }
  s.insert(s[0] == '-' ? 1 : 0, 1, '1');
  return s;
}

std::string formatTimeOfDay(TimeUnit unit, double value) {
  if (!std::isfinite(value)) throw ArgumentError("Time of day of a value that is not finite");
  const double whole = std::trunc(value);
  double minutes = 0, seconds = 0;
  switch (unit) {
    case TimeUnit::hours: {
      double frac = std::fmod(value, 1.0);
      if (frac < 0) frac += 1.0;
      minutes = whole * 60 + std::round(frac * 60.0);
      break;
    }
    case TimeUnit::minutes: minutes = whole; break;
    case TimeUnit::seconds: seconds = whole; break;
  }
  const double micros = (minutes * 60 + seconds) * 1e6;
  // Beyond the date range (±8.64e15 ms from the epoch) there is no time of day.
  if (std::fabs(micros) > 8.6e18) throw ArgumentError("Time of day out of range");
  return clockOfOffset(Duration(static_cast<int64_t>(micros)));
}

std::string plainText(const Json& value) {
  if (value.is_string()) return value.get<std::string>();
  if (value.is_null()) return "null";
  if (value.is_number_float()) return dartDouble(value.get<double>());
  return value.dump();
}

std::string printDuration(Duration d) {
  const bool negative = d.count() < 0;
  const int64_t total = std::llabs(duration_cast<seconds>(d).count());
  return (negative ? "-" : "") + two(total / 3600) + ":" + two((total / 60) % 60) + ":" + two(total % 60);
}

std::string prettyFormat(Duration d) {
  const bool negative = d.count() < 0;
  const int64_t total = std::llabs(duration_cast<seconds>(d).count());
  std::string s = (negative ? "-" : "") + std::to_string(total / 3600) + ":" + two((total / 60) % 60) + ":" + two(total % 60);
  while (s.size() < 8) s.insert(s.begin(), '0');
  return s;
}

std::string attemptToFormatVariableData(std::string_view, Duration value, bool) {
  const bool negative = value.count() < 0;
  const int64_t total = std::llabs(duration_cast<seconds>(value).count());
  return (negative ? "-" : "") + std::to_string(total / 3600) + ":" + two((total / 60) % 60) + ":" + two(total % 60);
}

std::string attemptToFormatVariableData(std::string_view metricKey, const DateTime& value, bool) {
  const std::string f = fieldNameOf(metricKey);
  if (f == "start_time" || f == "end_time") {
    const DateTime local = value.toLocal();
    return two(local.hour()) + ":" + two(local.minute());
  }
  return value.toString();
}

std::string attemptToFormatVariableData(std::string_view metricKey, const Json& v, bool imperial) {
  const std::string f = fieldNameOf(metricKey);
  try {
    if (f == "distance" || f == "total_distance") return distanceText(realNumber(v), imperial);
    if (f == "start_time" || f == "end_time") {
      int64_t millis;
      if (v.is_string()) {
        const std::string s = v.get<std::string>();
        const char* b = s.data();
        const char* e = b + s.size();
        if (b != e && *b == '+') ++b;
        auto [ptr, ec] = std::from_chars(b, e, millis);
        if (ec != std::errc() || ptr != e) throw Unreadable{};
      } else {
        millis = truncatedNumber(v);
      }
      const DateTime t = DateTime::fromMillisecondsSinceEpoch(millis);
      return two(t.hour()) + ":" + two(t.minute());
    }
    if (f == "start_time_from_midnight_hours" || f == "end_time_from_midnight_hours")
      return formatTimeOfDay(TimeUnit::hours, realNumber(v));
    if (f == "start_time_from_midnight_minutes" || f == "end_time_from_midnight_minutes")
      return formatTimeOfDay(TimeUnit::minutes, static_cast<double>(truncatedNumber(v)));
    if (f == "start_time_from_midnight_seconds" || f == "end_time_from_midnight_seconds")
      return formatTimeOfDay(TimeUnit::seconds, static_cast<double>(truncatedNumber(v)));
    static const std::set<std::string> durationFields = {
        "hr_zone_1", "hr_zone_2", "hr_zone_3", "hr_zone_4", "hr_zone_5", "hr_zone_6", "hr_zone_7", "hr_zone_8",
        "pace_zone_1", "pace_zone_2", "pace_zone_3", "pace_zone_4", "pace_zone_5", "duration", "awake_duration",
        "deep_sleep_duration", "light_sleep_duration", "rem_sleep_duration", "medium_activity_time",
        "high_activity_time", "low_activity_time", "sedentary_time", "non_wear_time"};
    if (durationFields.count(f)) return printDuration(std::chrono::seconds(truncatedNumber(v)));
    if (isOneOf(f, {"recovery_high", "latency"})) return hourMinuteText(truncatedNumber(v) / 60);
    if (f == "stress_high") return hourMinuteText(truncatedNumber(v));
    if (isOneOf(f, {"speed_avg", "speed_average", "speed_max"})) {
      const double mps = realNumber(v);
      if (!std::isfinite(mps)) throw Unreadable{};
      return imperial ? fixedDecimals(mps * 2.23694, 1) + " mph" : fixedDecimals(mps * 3.6, 1) + " km/h";
    }
    if (v.is_number_float()) return fixedDecimals(v.get<double>(), 2);
    return plainText(v);
  } catch (...) {
    return plainText(v);
  }
}

std::string getVariableFieldName(std::string_view metricKey) {
  const auto parts = splitDots(metricKey);
  std::string_view f = parts.size() == 1 ? metricKey : (parts.size() == 2 ? parts[1] : parts[2]);
  return humanizeFieldKey(f);
}

std::string humanizeFieldKey(std::string_view key) {
  std::string s = std::regex_replace(std::string(key), std::regex("([a-z0-9])([A-Z])"), "$1 $2");
  s = std::regex_replace(s, std::regex("[_\\-]+"), " ");
  const auto first = s.find_first_not_of(" \t\n\r");
  if (first == std::string::npos) return std::string(key);
  s = s.substr(first, s.find_last_not_of(" \t\n\r") - first + 1);
  static const std::set<std::string> upper = {"hr", "hrv", "rhr", "tsb", "ctl", "atl", "rpe", "id"};
  std::vector<std::string> words;
  size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    size_t j = i;
    while (j < s.size() && !std::isspace(static_cast<unsigned char>(s[j]))) ++j;
    if (j > i) {
      std::string w = s.substr(i, j - i);
      for (char& c : w) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (upper.count(w))
        for (char& c : w) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      words.push_back(w);
    }
    i = j;
  }
  std::string out;
  for (size_t w = 0; w < words.size(); ++w) out += (w ? " " : "") + words[w];
  if (!out.empty()) out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
  return out;
}

std::string formatDuration(Duration d) {
  const int64_t total = duration_cast<seconds>(d).count();
  const int64_t h = total / 3600, m = (total / 60) % 60, s = total % 60;
  if (h >= 1) return std::to_string(h) + "h " + std::to_string(m) + "m";
  if (m >= 1) return std::to_string(m) + "m";
  return std::to_string(s) + "s";
}

std::string formatDistance(double metres) {
  if (metres >= 1000) return fixedDecimals(metres / 1000.0, 1) + " km";
  return std::to_string(static_cast<int64_t>(std::round(metres))) + " m";
}

std::string formatProgressValue(double x) {
  if (x >= 1000) return fixedDecimals(x / 1000.0, 1) + "k";
  if (std::isfinite(x) && x == std::round(x)) return std::to_string(static_cast<int64_t>(x));
  return fixedDecimals(x, 1);
}

std::string formatProgressPair(double current, double target) {
  return formatProgressValue(current) + " / " + formatProgressValue(target);
}

std::string formatPercentage(double fraction) {
  return std::to_string(static_cast<int64_t>(std::round(fraction * 100.0))) + "%";
}

char32_t getSportIcon(std::string_view sportName) {
  std::string n(sportName);
  for (char& c : n) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  struct Row {
    std::initializer_list<std::string_view> names;
    char32_t glyph;
  };
  static const Row rows[] = {
      {{"running", "run", "trail_running", "track_running"}, 0xE3B9},
      {{"cycling", "bike", "biking", "mountain_biking", "indoor_cycling"}, 0xE1D2},
      {{"swimming", "swim", "open_water_swimming"}, 0xE283},
      {{"walking", "walk", "hiking", "skiing", "ski", "cross_country_skiing", "climbing", "climb"}, 0xE231},
      {{"strength", "weight", "gym", "functional_fitness"}, 0xE3A1},
      {{"yoga", "pilates"}, 0xE2D3},
  };
  for (const Row& row : rows)
    for (auto name : row.names)
      if (n == name) return row.glyph;
  return 0xE038;
}

DateTime weekOnly(const DateTime& date) {
  return DateTime::local(date.year(), date.month(), date.day() - date.weekday() + 1);
}

DateTime getMondayOfIsoWeek(int week, int year) {
  const DateTime jan4 = DateTime::local(year, 1, 4);
  return DateTime::local(year, 1, 4 - (jan4.weekday() - 1) + (week - 1) * 7);
}

KestrunTimeRange kestrunWidgetTimeRangeFromQuickSelection(KestrunTimeRangeQuickSelection selection) {
  return {std::nullopt, std::nullopt, selection};
}

std::string getKestrunWidgetTimeRangeQuickSelectionDisplayText(KestrunTimeRangeQuickSelection selection) {
  static constexpr std::array<const char*, 17> labels = {
      "Current Week", "Previous Week", "Previous Year - Current Week", "Last 7 Days", "Current Month",
      "Previous Month", "Previous Year - Current Month", "Last 28 Days", "Last 6 Months",
      "Previous Year - Last 6 Months", "Current Year", "Year to date", "Previous Year", "Last 365 Days", "All Time",
      "Custom (Dynamic)", "Custom"};
  return labels[static_cast<size_t>(selection)];
}

}  // namespace kestrun
