#include "core/kernel/date_time.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

#include "core/kernel/errors.h"

namespace kestrun {
namespace {

constexpr int64_t kMicrosPerSecond = 1'000'000;

int64_t floorDiv(int64_t a, int64_t b) {
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}
int64_t floorMod(int64_t a, int64_t b) { return a - floorDiv(a, b) * b; }

// Offset of local time from UTC at the given UTC second.
int localOffsetAt(int64_t utcSeconds) {
  time_t t = static_cast<time_t>(utcSeconds);
  std::tm tm{};
  localtime_r(&t, &tm);
  return static_cast<int>(tm.tm_gmtoff);
}

// UTC second of a local wall-clock second (given as seconds of a UTC-style civil clock).
// Chooses the earlier instant in a repeated hour and moves forward across a skipped hour.
int64_t utcFromLocalWall(int64_t wallSeconds) {
  int offset1 = localOffsetAt(wallSeconds);
  int64_t guess = wallSeconds - offset1;
  int offset2 = localOffsetAt(guess);
  if (offset2 == offset1) {
    // The earlier of two candidates in an ambiguous hour.
    int offsetBefore = localOffsetAt(guess - 3 * 3600);
    if (offsetBefore != offset1) {
      int64_t alt = wallSeconds - offsetBefore;
      if (localOffsetAt(alt) == offsetBefore && alt < guess) return alt;
    }
    return guess;
  }
  int64_t guess2 = wallSeconds - offset2;
  if (localOffsetAt(guess2) == offset2) return guess2;
  // Wall time falls in a gap: take the instant after the transition, as the same wall clock pushed forward.
  return wallSeconds - std::min(offset1, offset2);
}

}  // namespace

int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = floorDiv(y, 400);
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int64_t& y, unsigned& m, unsigned& d) {
  z += 719468;
  const int64_t era = floorDiv(z, 146097);
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  y = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y += m <= 2;
}

DateTime DateTime::fromMicrosecondsSinceEpoch(int64_t micros, bool isUtc) { return DateTime(micros, isUtc); }
DateTime DateTime::fromMillisecondsSinceEpoch(int64_t millis, bool isUtc) {
  return DateTime(millis * 1000, isUtc);
}
DateTime DateTime::fromSecondsSinceEpoch(int64_t seconds, bool isUtc) {
  return DateTime(seconds * kMicrosPerSecond, isUtc);
}

DateTime DateTime::fromFields(bool utc, int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                              int64_t second, int64_t millisecond, int64_t microsecond) {
  // Normalise the month first, then count everything else as a linear offset from the first of the month.
  int64_t m0 = month - 1;
  year += floorDiv(m0, 12);
  m0 = floorMod(m0, 12);
  const int64_t days = daysFromCivil(year, static_cast<unsigned>(m0 + 1), 1) + (day - 1);
  const int64_t wallMicros = ((days * 24 + hour) * 60 + minute) * 60 * kMicrosPerSecond + second * kMicrosPerSecond +
                             millisecond * 1000 + microsecond;
  if (utc) return DateTime(wallMicros, true);
  const int64_t wallSeconds = floorDiv(wallMicros, kMicrosPerSecond);
  const int64_t sub = floorMod(wallMicros, kMicrosPerSecond);
  return DateTime(utcFromLocalWall(wallSeconds) * kMicrosPerSecond + sub, false);
}

DateTime DateTime::local(int year, int month, int day, int hour, int minute, int second, int millisecond,
                         int microsecond) {
  return fromFields(false, year, month, day, hour, minute, second, millisecond, microsecond);
}
DateTime DateTime::utc(int year, int month, int day, int hour, int minute, int second, int millisecond,
                       int microsecond) {
  return fromFields(true, year, month, day, hour, minute, second, millisecond, microsecond);
}

int64_t DateTime::millisecondsSinceEpoch() const { return micros_ / 1000; }
int64_t DateTime::secondsSinceEpoch() const { return micros_ / kMicrosPerSecond; }
int DateTime::millisecond() const { return static_cast<int>(floorMod(micros_, kMicrosPerSecond) / 1000); }
int DateTime::microsecond() const { return static_cast<int>(floorMod(micros_, 1000)); }

DateTime::Fields DateTime::fields() const {
  const int64_t utcSeconds = floorDiv(micros_, kMicrosPerSecond);
  const int offset = utc_ ? 0 : localOffsetAt(utcSeconds);
  const int64_t wall = utcSeconds + offset;
  const int64_t days = floorDiv(wall, 86400);
  const int64_t secs = floorMod(wall, 86400);
  int64_t y;
  unsigned m, d;
  civilFromDays(days, y, m, d);
  Fields f{};
  f.year = static_cast<int>(y);
  f.month = static_cast<int>(m);
  f.day = static_cast<int>(d);
  f.hour = static_cast<int>(secs / 3600);
  f.minute = static_cast<int>(secs / 60 % 60);
  f.second = static_cast<int>(secs % 60);
  f.weekday = static_cast<int>(floorMod(days + 3, 7)) + 1;  // 1970-01-01 was a Thursday
  f.dayOfYear = static_cast<int>(days - daysFromCivil(y, 1, 1)) + 1;
  f.offsetSeconds = offset;
  return f;
}

DateTime DateTime::addDays(int n) const {
  const Fields f = fields();
  return fromFields(utc_, f.year, f.month, f.day + n, f.hour, f.minute, f.second, millisecond(), microsecond());
}

DateTime DateTime::addMonths(int n) const {
  const Fields f = fields();
  int64_t m0 = f.month - 1 + n;
  const int64_t y = f.year + floorDiv(m0, 12);
  m0 = floorMod(m0, 12);
  const int64_t first = daysFromCivil(y, static_cast<unsigned>(m0 + 1), 1);
  const int64_t next = m0 == 11 ? daysFromCivil(y + 1, 1, 1) : daysFromCivil(y, static_cast<unsigned>(m0 + 2), 1);
  const int day = std::min<int64_t>(f.day, next - first);
  return fromFields(utc_, y, m0 + 1, day, f.hour, f.minute, f.second, millisecond(), microsecond());
}

DateTime DateTime::startOfDay() const {
  const Fields f = fields();
  return fromFields(utc_, f.year, f.month, f.day, 0, 0, 0, 0, 0);
}

std::string DateTime::toIso8601String() const {
  // Written digit by digit: row maps carry every date-time as this text, so it is on the hot path of queries.
  const Fields f = fields();
  char buf[40];
  char* p = buf;
  auto put = [&p](int64_t value, int width) {
    for (int k = width - 1; k >= 0; --k, value /= 10) p[k] = static_cast<char>('0' + value % 10);
    p += width;
  };
  if (f.year >= 0 && f.year <= 9999) {
    put(f.year, 4);
  } else {
    *p++ = f.year < 0 ? '-' : '+';
    put(f.year < 0 ? -static_cast<int64_t>(f.year) : f.year, 6);
  }
  *p++ = '-';
  put(f.month, 2);
  *p++ = '-';
  put(f.day, 2);
  *p++ = 'T';
  put(f.hour, 2);
  *p++ = ':';
  put(f.minute, 2);
  *p++ = ':';
  put(f.second, 2);
  *p++ = '.';
  put(millisecond(), 3);
  if (const int micros = microsecond(); micros != 0) put(micros, 3);
  if (utc_) *p++ = 'Z';
  return std::string(buf, p);
}

std::string DateTime::toString() const {
  std::string s = toIso8601String();
  const auto t = s.find('T', 4);
  if (t != std::string::npos) s[t] = ' ';
  return s;
}

std::optional<DateTime> DateTime::tryParse(std::string_view s) {
  size_t i = 0;
  auto digits = [&](size_t n, int64_t& out) {
    if (i + n > s.size()) return false;
    int64_t v = 0;
    for (size_t k = 0; k < n; ++k) {
      const char c = s[i + k];
      if (c < '0' || c > '9') return false;
      v = v * 10 + (c - '0');
    }
    out = v;
    i += n;
    return true;
  };
  auto eat = [&](char c) {
    if (i < s.size() && s[i] == c) {
      ++i;
      return true;
    }
    return false;
  };
  bool negativeYear = false;
  if (eat('-'))
    negativeYear = true;
  else
    eat('+');
  // Year of 4 to 6 digits: count the digits before the next non-digit (or 8-digit compact date).
  size_t run = 0;
  while (i + run < s.size() && s[i + run] >= '0' && s[i + run] <= '9') ++run;
  size_t yearDigits = run;
  if (run == 8 || (run > 8 && run <= 10)) yearDigits = run - 4;  // compact yyyyMMdd
  if (yearDigits < 4 || yearDigits > 6) return std::nullopt;
  int64_t year, month, day, hour = 0, minute = 0, second = 0, micros = 0;
  if (!digits(yearDigits, year)) return std::nullopt;
  if (negativeYear) year = -year;
  eat('-');
  if (!digits(2, month)) return std::nullopt;
  eat('-');
  if (!digits(2, day)) return std::nullopt;
  bool utc = false;
  int64_t offsetMinutes = 0;
  if (i < s.size() && (s[i] == 'T' || s[i] == ' ')) {
    ++i;
    if (!digits(2, hour)) return std::nullopt;
    if (eat(':') || (i < s.size() && s[i] >= '0' && s[i] <= '9')) {
      if (!digits(2, minute)) return std::nullopt;
      if (eat(':') || (i < s.size() && s[i] >= '0' && s[i] <= '9')) {
        if (!digits(2, second)) return std::nullopt;
        if (eat('.') || eat(',')) {
          size_t n = 0;
          int64_t frac = 0;
          while (i < s.size() && s[i] >= '0' && s[i] <= '9') {
            if (n < 6) frac = frac * 10 + (s[i] - '0');
            ++n;
            ++i;
          }
          if (n == 0) return std::nullopt;
          for (size_t k = n; k < 6; ++k) frac *= 10;
          micros = frac;
        }
      }
    }
    eat(' ');
    if (eat('Z') || eat('z')) {
      utc = true;
    } else if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
      const int sign = s[i] == '-' ? -1 : 1;
      ++i;
      int64_t oh, om = 0;
      if (!digits(2, oh)) return std::nullopt;
      eat(':');
      if (i < s.size() && !digits(2, om)) return std::nullopt;
      utc = true;
      offsetMinutes = sign * (oh * 60 + om);
    }
  }
  if (i != s.size()) return std::nullopt;
  if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 24 || minute > 59 || second > 59)
    return std::nullopt;
  // Times are held within 100,000,000 days of the epoch; a year beyond that would overflow the count.
  constexpr int64_t kMaxYear = 275760;
  constexpr int64_t kMaxMicros = 8'640'000'000'000'000'000;
  if (year > kMaxYear || year < -kMaxYear) return std::nullopt;
  DateTime value = fromFields(utc, year, month, day, hour, minute - offsetMinutes, second, 0, micros);
  if (value.micros_ > kMaxMicros || value.micros_ < -kMaxMicros) return std::nullopt;
  return value;
}

DateTime DateTime::parse(std::string_view text) {
  if (auto v = tryParse(text)) return *v;
  throw FormatError("Invalid date format: " + std::string(text));
}

}  // namespace kestrun
