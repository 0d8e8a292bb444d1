#include "core/common/date_helpers.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "core/kernel/errors.h"

namespace kestrun {
namespace {

std::string_view patternOrDefault(std::string_view pattern) { return pattern.empty() ? kDefaultDatePattern : pattern; }

}  // namespace

std::string formatDate(const DateTime& value, std::string_view pattern) {
  return formatDateTimePattern(value, patternOrDefault(pattern));
}

std::string formatDateTime(const DateTime& value, std::string_view pattern) {
  return formatDate(value, pattern) + " " + formatDateTimePattern(value, "HH:mm");
}

std::string formatDateTimeWithSeconds(const DateTime& value, std::string_view pattern) {
  return formatDate(value, pattern) + " " + formatDateTimePattern(value, "HH:mm:ss");
}

DateFormat getSimpleDateFormat(std::string_view pattern) { return DateFormat(std::string(patternOrDefault(pattern))); }
DateFormat getDateTimeFormatter(std::string_view pattern) {
  return DateFormat(std::string(patternOrDefault(pattern)) + " HH:mm");
}
DateFormat getDefaultDateFormatter() { return DateFormat("dd.MM.yyyy"); }
std::string formatMonthDayYear(const DateTime& value) { return formatDateTimePattern(value, "MMM dd yyyy"); }
std::string formatTime(const DateTime& value) { return formatDateTimePattern(value, "HH:mm"); }
std::string getWeekDayString(const DateTime& value) { return formatDateTimePattern(value, "EEEE"); }

DateTime dateOnly(const DateTime& value) {
  const auto f = value.fields();
  return DateTime::local(f.year, f.month, f.day);
}

bool isSameDate(const DateTime& a, const DateTime& b) {
  const auto fa = a.fields(), fb = b.fields();
  return fa.year == fb.year && fa.month == fb.month && fa.day == fb.day;
}

MidnightOffsets midnightOffsets(const DateTime& value) {
  const auto f = value.fields();
  return {f.hour, f.hour * 60 + f.minute, f.hour * 3600 + f.minute * 60 + f.second};
}

Duration parseDuration(std::string_view text) {
  if (text.empty()) return Duration::zero();
  const std::string original(text);
  auto fail = [&](const std::string& why) -> Duration {
    throw FormatError("Invalid ISO 8601 duration \"" + original + "\": " + why);
  };
  bool negative = false;
  if (text.front() == '-' || text.front() == '+') {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty() || text.front() != 'P') return fail("it must start with P");
  text.remove_prefix(1);
  if (text.empty()) return fail("it names no part");

  bool inTime = false;
  bool anyPart = false;
  std::string order = "YMWD";  // date designators still allowed, in order
  std::string timeOrder = "HMS";
  int64_t micros = 0;
  while (!text.empty()) {
    if (text.front() == 'T') {
      if (inTime) return fail("T appears twice");
      inTime = true;
      text.remove_prefix(1);
      if (text.empty()) return fail("T names no time part");
      continue;
    }
    size_t n = 0;
    while (n < text.size() && (std::isdigit(static_cast<unsigned char>(text[n])) || text[n] == '.' || text[n] == ','))
      ++n;
    if (n == 0 || n == text.size()) return fail("a number must be followed by a designator");
    std::string number(text.substr(0, n));
    for (auto& c : number)
      if (c == ',') c = '.';
    const char designator = text[n];
    text.remove_prefix(n + 1);
    const bool fractional = number.find('.') != std::string::npos;
    if (number.front() == '.' || number.back() == '.' || std::count(number.begin(), number.end(), '.') > 1)
      return fail("bad number " + number);
    std::string& allowed = inTime ? timeOrder : order;
    const auto pos = allowed.find(designator);
    if (pos == std::string::npos) return fail(std::string("unexpected designator ") + designator);
    allowed.erase(0, pos + 1);
    if (!inTime && (designator == 'Y' || designator == 'M'))
      return fail("years and months have no fixed length");
    if (fractional && !(inTime && designator == 'S')) return fail("only seconds may have a fraction");
    anyPart = true;
    if (inTime && designator == 'S') {
      const double seconds = std::stod(number);
      micros += static_cast<int64_t>(std::llround(seconds * 1000.0)) * 1000;
    } else {
      int64_t value = 0;
      try {
        value = std::stoll(number);
      } catch (const std::exception&) {
        return fail("number out of range");
      }
      int64_t unitSeconds = 0;
      if (!inTime) unitSeconds = designator == 'W' ? 7 * 86400 : 86400;
      else unitSeconds = designator == 'H' ? 3600 : 60;
      micros += value * unitSeconds * 1'000'000;
    }
  }
  if (!anyPart) return fail("it names no part");
  return Duration(negative ? -micros : micros);
}

int countOfDaysInRange(const DateTimeRange& range) {
  const auto& start = range.start;
  const auto& end = range.end;
  const auto fs = start.fields(), fe = end.fields();
  int k = static_cast<int>(daysFromCivil(fe.year, static_cast<unsigned>(fe.month), static_cast<unsigned>(fe.day)) -
                           daysFromCivil(fs.year, static_cast<unsigned>(fs.month), static_cast<unsigned>(fs.day)));
  // k whole calendar days, truncated toward zero like a duration would be.
  if (k >= 0) {
    while (k > 0 && start.addDays(k).isAfter(end)) --k;
  } else {
    while (k < 0 && start.addDays(k).isBefore(end)) ++k;
  }
  return k + 1;
}

std::vector<DateTime> daysInRange(const DateTimeRange& range) {
  std::vector<DateTime> days;
  const int count = countOfDaysInRange(range);
  for (int i = 0; i < count; ++i) days.push_back(range.start.addDays(i));
  return days;
}

std::string sleepDurationInReadableFormat(double seconds) {
  if (!std::isfinite(seconds)) return "0";
  const auto total = static_cast<int64_t>(std::trunc(seconds));
  const int64_t a = total < 0 ? -total : total;
  char buf[48];
  std::snprintf(buf, sizeof buf, "%s%lld:%02lld:%02lld", total < 0 ? "-" : "", static_cast<long long>(a / 3600),
                static_cast<long long>(a / 60 % 60), static_cast<long long>(a % 60));
  std::string out(buf);
  if (out.size() < 8) out.insert(0, 8 - out.size(), '0');
  return out;
}

std::string utilities::getVariableFieldName(std::string_view metricKey) {
  const auto dot = metricKey.rfind('.');
  return std::string(dot == std::string_view::npos ? metricKey : metricKey.substr(dot + 1));
}

namespace NameValidation {

bool isUrlSafeName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (!ok) return false;
  }
  return true;
}

std::optional<std::string> getUrlSafeNameValidationError(std::string_view name, std::string_view fieldLabel) {
  if (isUrlSafeName(name)) return std::nullopt;
  return std::string(fieldLabel) + " must contain only alphanumeric characters, hyphens, and underscores";
}

void validateUrlSafeName(std::string_view name, std::string_view fieldLabel) {
  if (auto error = getUrlSafeNameValidationError(name, fieldLabel)) throw ArgumentError(*error);
}

}  // namespace NameValidation

}  // namespace kestrun
