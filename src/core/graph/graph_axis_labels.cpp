#include "core/graph/graph_axis_labels.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>

#include "core/common/date_format.h"
#include "core/common/text.h"
#include "core/graph/chart_calendar.h"

namespace kestrun {
namespace {

bool isAsciiLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isTimeLetter(char c) { return c == 'H' || c == 'h' || c == 'm' || c == 's' || c == 'S'; }
bool isSeparator(char c) { return c == ' ' || c == ',' || c == ':' || c == '.' || c == '-' || c == '/'; }

template <class Pred>
size_t skipWhile(std::string_view s, size_t i, Pred pred) {
  while (i < s.size() && pred(s[i])) ++i;
  return i;
}

// The position as text, shown from 1; absent when the value is no finite number.
std::optional<std::string> recordLabel(const Json& value) {
  int64_t n;
  if (value.is_number_integer() && !value.is_number_unsigned()) {
    n = value.get<int64_t>();
  } else if (value.is_number_unsigned()) {
    const auto u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(INT64_MAX)) return std::nullopt;
    n = static_cast<int64_t>(u);
  } else if (value.is_number_float()) {
    const double r = std::round(value.get<double>());  // halves away from zero
    if (!std::isfinite(r) || std::fabs(r) >= 9.2e18) return std::nullopt;
    n = static_cast<int64_t>(r);
  } else {
    return std::nullopt;
  }
  return n >= 0 ? std::to_string(static_cast<uint64_t>(n) + 1) : std::to_string(n + 1);
}

}  // namespace

namespace graph {

std::string stripYearFromFormat(std::string_view pattern) {
  std::string_view rest = pattern;
  // A leading year with the non-letters after it.
  if (!rest.empty() && rest[0] == 'y') {
    size_t i = skipWhile(rest, 0, [](char c) { return c == 'y'; });
    rest.remove_prefix(skipWhile(rest, i, [](char c) { return !isAsciiLetter(c); }));
  }
  // Every year run with the non-letters before it.
  std::string out;
  size_t i = 0;
  while (i < rest.size()) {
    const size_t lettersAt = skipWhile(rest, i, [](char c) { return !isAsciiLetter(c); });
    if (lettersAt < rest.size() && rest[lettersAt] == 'y') {
      i = skipWhile(rest, lettersAt, [](char c) { return c == 'y'; });
      continue;
    }
    out += rest[i++];
  }
  std::string result = trimmed(out);
  return result.empty() ? std::string(pattern) : result;
}

std::string getDateOnlyFormat(std::string_view pattern) {
  // Up to three runs of time letters with their separators, then blanks and an optional "a".
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    size_t j = skipWhile(pattern, i, isSeparator);
    if (j >= pattern.size() || !isTimeLetter(pattern[j])) {
      out += pattern[i++];
      continue;
    }
    j = skipWhile(pattern, j, isTimeLetter);
    for (int group = 0; group < 2; ++group) {
      j = skipWhile(pattern, j, isSeparator);
      j = skipWhile(pattern, j, isTimeLetter);
    }
    j = skipWhile(pattern, j, [](char c) { return c == ' '; });
    if (j < pattern.size() && pattern[j] == 'a') ++j;
    i = j;
  }
  std::string result = trimmed(out);
  while (!result.empty() && isSeparator(result.back())) result.pop_back();
  return result.empty() ? std::string(pattern) : result;
}

}  // namespace graph

int getWeekNumber(const DateTime& dateTime) {
  return chart_calendar::isoWeekOfDay(chart_calendar::dayNumber(dateTime)).week;
}

std::string formatWeekLabel(const DateTime& dateTime) { return "W" + std::to_string(getWeekNumber(dateTime)); }

std::string formatMonthLabel(const DateTime& dateTime) {
  static constexpr std::array<const char*, 12> kMonths{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  return kMonths[static_cast<size_t>(dateTime.month() - 1)];
}

std::string formatGraphXAxisValue(const Json& value, XAxisType xAxisType, const std::optional<std::string>& dateFormat,
                                  std::string_view fallbackText, bool omitYear) {
  if (xAxisType == XAxisType::record) return recordLabel(value).value_or(std::string(fallbackText));
  const auto dateTime = chart_calendar::dateTimeOfXValue(value);
  if (!dateTime) return std::string(fallbackText);
  if (xAxisType == XAxisType::month) return formatMonthLabel(*dateTime);
  if (xAxisType == XAxisType::week) return formatWeekLabel(*dateTime);
  const bool hasFormat = dateFormat && !dateFormat->empty();
  std::string pattern;
  switch (xAxisType) {
    case XAxisType::category:
      if (!hasFormat) return std::string(fallbackText);
      pattern = *dateFormat;
      break;
    case XAxisType::date:
      if (!hasFormat) {
        pattern = omitYear ? "MMM d" : "MMM d, yyyy";
      } else {
        pattern = graph::getDateOnlyFormat(*dateFormat);
        if (omitYear) pattern = graph::stripYearFromFormat(pattern);
      }
      break;
    default: pattern = hasFormat ? *dateFormat : std::string("HH:mm"); break;
  }
  return formatDateTimePattern(*dateTime, pattern);
}

}  // namespace kestrun
