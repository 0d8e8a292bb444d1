#include "core/widget_spec/kestrun_time_range.h"

#include <charconv>
#include <chrono>
#include <nlohmann/json.hpp>
#include <vector>

#include "core/common/json_text.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

using std::chrono::hours;

// "N days" of the quick selections is N × 24 hours taken from an instant.
DateTime minusDays(const DateTime& t, int days) { return t.subtract(hours(24 * days)); }

// Midnight of a local date; out-of-range days and months carry into neighbouring months and years.
DateTime midnight(int year, int month, int day) { return DateTime::local(year, month, day); }

std::optional<int> parseWholeInt(std::string_view s) {
  if (!s.empty() && s.front() == '+') s.remove_prefix(1);
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

DateTime convertStoredDate(const Json& value, const DateTime& fallback) {
  if (value.is_number_integer()) return DateTime::fromMillisecondsSinceEpoch(value.get<int64_t>());
  if (!value.is_string()) return fallback;
  const auto& text = value.get_ref<const std::string&>();
  if (auto parsed = DateTime::tryParse(text)) return parsed->toLocal();
  // Day-first dotted form "15.1.2024".
  std::vector<std::string_view> parts;
  std::string_view rest(text);
  while (true) {
    const auto dot = rest.find('.');
    parts.push_back(rest.substr(0, dot));
    if (dot == std::string_view::npos) break;
    rest.remove_prefix(dot + 1);
  }
  if (parts.size() != 3) return fallback;
  auto d = parseWholeInt(parts[0]), m = parseWholeInt(parts[1]), y = parseWholeInt(parts[2]);
  if (!d || !m || !y) return fallback;
  return midnight(*y, *m, *d);
}

Json epochOrNull(const std::optional<DateTime>& t) {
  return t ? Json(t->millisecondsSinceEpoch()) : Json(nullptr);
}

}  // namespace

KestrunTimeRange KestrunTimeRange::defaultTimeRange(const Clock& clock) {
  const DateTime now = clock.now();
  return {minusDays(now, 30), now, KestrunTimeRangeQuickSelection::customDynamicFromCurrentDate};
}

KestrunTimeRange KestrunTimeRange::fromDateTimeRange(const DateTimeRange& range) {
  return {range.start, range.end, KestrunTimeRangeQuickSelection::custom};
}

bool KestrunTimeRange::isCustom() const {
  return !type || *type == KestrunTimeRangeQuickSelection::custom ||
         *type == KestrunTimeRangeQuickSelection::customDynamicFromCurrentDate;
}

KestrunTimeRange KestrunTimeRange::fromMap(const Json& map, const Clock& clock) {
  if (!map.is_object()) throw TypeError("A time range must be a map");
  const DateTime now = clock.now();
  KestrunTimeRange out;
  const auto typeIt = map.find("type");
  if (typeIt == map.end() || typeIt->is_null())
    out.type = KestrunTimeRangeQuickSelection::customDynamicFromCurrentDate;
  else
    out.type = attemptToParseEnum<KestrunTimeRangeQuickSelection>(*typeIt);
  const DateTime thirtyDaysAgo = minusDays(now, 30);
  const auto startIt = map.find("start");
  if (startIt == map.end() || startIt->is_null()) {
    if (out.isCustom()) out.start = thirtyDaysAgo;
  } else {
    out.start = convertStoredDate(*startIt, thirtyDaysAgo);
  }
  const auto endIt = map.find("end");
  if (endIt != map.end() && !endIt->is_null()) out.end = convertStoredDate(*endIt, now);
  return out;
}

Json KestrunTimeRange::toMap() const {
  Json m = Json::object();
  m["start"] = epochOrNull(start);
  m["end"] = epochOrNull(end);
  m["type"] = type ? Json(std::string(toName(*type))) : Json(nullptr);
  return m;
}

std::string KestrunTimeRange::toJson() const { return toMap().dump(); }

DateTimeRange KestrunTimeRange::toDateTimeRange(bool isDynamic, const Clock& clock) const {
  using Q = KestrunTimeRangeQuickSelection;
  const DateTime now = clock.now();
  auto customRule = [&]() {
    DateTime s = start.value_or(minusDays(now, 30));
    DateTime e = end.value_or(now);
    if (s.isAfter(e)) std::swap(s, e);
    return DateTimeRange{s, e};
  };
  if (isDynamic || !type) return customRule();
  const int y = now.year(), m = now.month(), d = now.day();
  switch (*type) {
    case Q::currentCalendarWeek:
      // From Monday 00:00, so sessions of Monday morning stay in the week all week long.
      return {midnight(y, m, d - (now.weekday() - 1)), now};
    case Q::previousCalendarWeek: return {minusDays(now, 7), minusDays(now, 1)};
    case Q::previousYearCurrentCalendarWeek: {
      const DateTime anchor = midnight(y - 1, m, d);
      const DateTime monday = midnight(anchor.year(), anchor.month(), anchor.day() - anchor.weekday() + 1);
      return {monday, midnight(monday.year(), monday.month(), monday.day() + 6)};
    }
    case Q::pastRolling7Days: return {minusDays(now, 7), now};
    case Q::currentCalendarMonth: return {midnight(y, m, 1), now};
    case Q::previousCalendarMonth: {
      const DateTime lastDay = minusDays(midnight(y, m, 1), 1);
      return {midnight(lastDay.year(), lastDay.month(), 1), lastDay};
    }
    case Q::previousYearCurrentCalendarMonth: return {midnight(y - 1, m, 1), midnight(y - 1, m + 1, 0)};
    case Q::pastRolling28Days: return {minusDays(now, 28), now};
    case Q::pastRolling6Months: return {minusDays(now, 180), now};
    case Q::previousYearPastRolling6Months: {
      const DateTime anchor = midnight(y - 1, m, d);
      return {minusDays(anchor, 180), anchor};
    }
    case Q::currentCalendarYear: return {midnight(y, 1, 1), midnight(y, 12, 31)};
    case Q::currentCalendarYearToDate: return {midnight(y, 1, 1), now};
    case Q::previousCalendarYear: return {midnight(y - 1, 1, 1), midnight(y - 1, 12, 31)};
    case Q::pastRolling365Days: return {minusDays(now, 365), now};
    case Q::allTime: return {minusDays(now, 7300), now};
    case Q::customDynamicFromCurrentDate:
    case Q::custom: return customRule();
  }
  return customRule();
}

size_t KestrunTimeRange::hash() const {
  size_t h = 0x7157;
  h = hashCombine(h, start ? std::hash<DateTime>()(*start) : 0);
  h = hashCombine(h, end ? std::hash<DateTime>()(*end) : 0);
  h = hashCombine(h, type ? static_cast<size_t>(*type) + 1 : 0);
  return h;
}

std::string KestrunTimeRange::toString() const {
  return "KestrunTimeRange(start: " + (start ? start->toString() : std::string("null")) +
         ", end: " + (end ? end->toString() : std::string("null")) +
         ", type: " + (type ? enumToString(*type) : std::string("null")) + ")";
}

}  // namespace kestrun
