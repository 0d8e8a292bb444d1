#include "core/ui_rules/date_pattern.h"

#include <mutex>

namespace kestrun {
namespace {

std::mutex& formatterMutex() {
  static std::mutex m;
  return m;
}
DatePatternFormatter& installed() {
  static DatePatternFormatter f;
  return f;
}

std::string padded(int value, size_t width) {
  std::string s = std::to_string(value < 0 ? -value : value);
  while (s.size() < width) s.insert(s.begin(), '0');
  return value < 0 ? "-" + s : s;
}

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kWeekdays[] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};

}  // namespace

std::string formatDatePatternBasic(const DateTime& date, std::string_view pattern) {
  const auto f = date.fields();
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    if (c == '\'') {
      size_t j = i + 1;
      if (j < pattern.size() && pattern[j] == '\'') {
        out += '\'';
        i += 2;
        continue;
      }
      while (j < pattern.size() && pattern[j] != '\'') out += pattern[j++];
      i = j + 1;
      continue;
    }
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))) {
      out += c;
      ++i;
      continue;
    }
    size_t n = 1;
    while (i + n < pattern.size() && pattern[i + n] == c) ++n;
    switch (c) {
      case 'y': out += n == 2 ? padded(f.year % 100, 2) : padded(f.year, n); break;
      case 'M':
      case 'L':
        if (n >= 4) out += kMonths[f.month - 1];
        else if (n == 3) out += std::string(kMonths[f.month - 1]).substr(0, 3);
        else out += padded(f.month, n);
        break;
      case 'd': out += padded(f.day, n); break;
      case 'E': out += n >= 4 ? kWeekdays[f.weekday - 1] : std::string(kWeekdays[f.weekday - 1]).substr(0, 3); break;
      case 'H': out += padded(f.hour, n); break;
      case 'h': out += padded(f.hour % 12 == 0 ? 12 : f.hour % 12, n); break;
      case 'm': out += padded(f.minute, n); break;
      case 's': out += padded(f.second, n); break;
      case 'S': out += padded(date.millisecond(), 3).substr(0, n); break;
      case 'a': out += f.hour < 12 ? "AM" : "PM"; break;
      default: out += std::string(n, c); break;
    }
    i += n;
  }
  return out;
}

std::string formatDatePattern(const DateTime& date, std::string_view pattern) {
  DatePatternFormatter f;
  {
    std::lock_guard lock(formatterMutex());
    f = installed();
  }
  return f ? f(date, pattern) : formatDatePatternBasic(date, pattern);
}

void setDatePatternFormatter(DatePatternFormatter formatter) {
  std::lock_guard lock(formatterMutex());
  installed() = std::move(formatter);
}

}  // namespace kestrun
