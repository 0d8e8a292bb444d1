#include "core/graph/chart_time_texts.h"

#include <algorithm>

namespace kestrun {
namespace {

// The wall time an instant shows locally, as microseconds of a UTC-style clock.
int64_t wallOf(const DateTime& t) {
  return t.microsecondsSinceEpoch() + int64_t{t.timeZoneOffsetSeconds()} * 1'000'000;
}

}  // namespace

std::optional<int64_t> ChartTimeTexts::canonicalWallMicros(const std::string& t) {
  static constexpr char kShape[] = "dddd-dd-ddTdd:dd:dd.ddd";
  if (t.size() != sizeof kShape - 1) return std::nullopt;
  int64_t fields[7] = {};
  int field = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (kShape[i] != 'd') {
      if (t[i] != kShape[i]) return std::nullopt;
      ++field;
      continue;
    }
    if (t[i] < '0' || t[i] > '9') return std::nullopt;
    fields[field] = fields[field] * 10 + (t[i] - '0');
  }
  const auto [year, month, day, hour, minute, second, millis] = fields;
  if (month < 1 || month > 12 || day < 1 || hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // Days past a month's end are read as days of the next month: those texts are parsed in full.
  static constexpr int kMonthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  if (day > kMonthDays[month - 1] + (month == 2 && leap ? 1 : 0)) return std::nullopt;
  const int64_t days = daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day));
  return (((days * 24 + hour) * 60 + minute) * 60 + second) * 1'000'000 + millis * 1000;
}

std::optional<ChartTimeTexts::Entry> ChartTimeTexts::find(int64_t wall) {
  if (cursor_ < entries_.size() && entries_[cursor_].wall == wall) return entries_[cursor_++];
  auto it = std::lower_bound(entries_.begin(), entries_.end(), wall, [](const Entry& e, int64_t w) { return e.wall < w; });
  if (it == entries_.end() || it->wall != wall) return std::nullopt;
  cursor_ = static_cast<size_t>(it - entries_.begin()) + 1;
  return *it;
}

std::optional<ChartTimeTexts::Reading> ChartTimeTexts::read(const std::string& text) {
  const auto wall = canonicalWallMicros(text);
  if (!wall) {
    auto parsed = DateTime::tryParse(text);
    if (!parsed) return std::nullopt;
    return Reading{*parsed, false};
  }
  if (auto hit = find(*wall)) return Reading{DateTime::fromMicrosecondsSinceEpoch(hit->instant), hit->exact};
  const bool following = entries_.empty() || entries_.back().wall < *wall;
  if (following && !entries_.empty()) {
    // As far after the last instant as the wall time is after the last wall time, when the zone agrees. Every
    // kept instant is the earlier one of a repeated wall time, so an agreeing later wall time is never the
    // second of a repeated hour, and one in a skipped hour never agrees.
    const Entry& last = entries_.back();
    const DateTime candidate = DateTime::fromMicrosecondsSinceEpoch(last.instant + (*wall - last.wall));
    if (wallOf(candidate) == *wall) {
      entries_.push_back({*wall, candidate.microsecondsSinceEpoch(), true});
      cursor_ = entries_.size();
      return Reading{candidate, true};
    }
  }
  const auto parsed = DateTime::tryParse(text);
  if (!parsed) return std::nullopt;
  const bool exact = wallOf(*parsed) == *wall;
  if (following) {
    entries_.push_back({*wall, parsed->microsecondsSinceEpoch(), exact});
    cursor_ = entries_.size();
  }
  return Reading{*parsed, exact};
}

}  // namespace kestrun
