#pragma once
// A point in time with microsecond precision that is either local or UTC.
// Equality compares the instant and the kind; ordering compares the instant only.
// Local fields follow the process time zone (TZ), so tests can pin one.
#include <chrono>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kestrun {

using Duration = std::chrono::microseconds;

class DateTime {
 public:
  DateTime() = default;  // the epoch, UTC

  static DateTime fromMicrosecondsSinceEpoch(int64_t micros, bool isUtc = false);
  static DateTime fromMillisecondsSinceEpoch(int64_t millis, bool isUtc = false);
  static DateTime fromSecondsSinceEpoch(int64_t seconds, bool isUtc = false);

  // Calendar constructors normalise out-of-range fields (month 13 is January of the next year).
  static DateTime local(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                        int millisecond = 0, int microsecond = 0);
  static DateTime utc(int year, int month = 1, int day = 1, int hour = 0, int minute = 0, int second = 0,
                      int millisecond = 0, int microsecond = 0);

  // ISO-8601 forms: "2024-03-15", "2024-03-15 10:00", "2024-03-15T10:00:00.123456Z",
  // "20240315T100000", "2024-03-15T10:00:00+02:00". An offset or Z gives a UTC value.
  static std::optional<DateTime> tryParse(std::string_view text);
  static DateTime parse(std::string_view text);  // throws FormatError

  int64_t microsecondsSinceEpoch() const { return micros_; }
  int64_t millisecondsSinceEpoch() const;  // truncated toward zero
  int64_t secondsSinceEpoch() const;       // truncated toward zero
  bool isUtc() const { return utc_; }

  DateTime toUtc() const { return fromMicrosecondsSinceEpoch(micros_, true); }
  DateTime toLocal() const { return fromMicrosecondsSinceEpoch(micros_, false); }

  int year() const { return fields().year; }
  int month() const { return fields().month; }
  int day() const { return fields().day; }
  int hour() const { return fields().hour; }
  int minute() const { return fields().minute; }
  int second() const { return fields().second; }
  int millisecond() const;
  int microsecond() const;
  int weekday() const { return fields().weekday; }  // 1 = Monday … 7 = Sunday
  int dayOfYear() const { return fields().dayOfYear; }
  int timeZoneOffsetSeconds() const { return fields().offsetSeconds; }  // 0 for UTC

  DateTime add(Duration d) const { return fromMicrosecondsSinceEpoch(micros_ + d.count(), utc_); }
  DateTime subtract(Duration d) const { return fromMicrosecondsSinceEpoch(micros_ - d.count(), utc_); }
  Duration difference(const DateTime& other) const { return Duration(micros_ - other.micros_); }

  // Calendar arithmetic keeps the wall-clock time, so daylight-saving days are neither skipped nor repeated.
  DateTime addDays(int days) const;
  DateTime addMonths(int months) const;  // day clamped to the target month's length
  DateTime startOfDay() const;           // midnight of the same calendar day, same kind

  bool isBefore(const DateTime& o) const { return micros_ < o.micros_; }
  bool isAfter(const DateTime& o) const { return micros_ > o.micros_; }
  bool isAtSameMomentAs(const DateTime& o) const { return micros_ == o.micros_; }

  bool operator==(const DateTime& o) const { return micros_ == o.micros_ && utc_ == o.utc_; }
  std::strong_ordering operator<=>(const DateTime& o) const { return micros_ <=> o.micros_; }

  // "2024-03-15T10:00:00.000" (local) or "…Z" (UTC); three more fraction digits when microseconds are set.
  std::string toIso8601String() const;
  // The same with a space instead of "T".
  std::string toString() const;

  struct Fields {
    int year, month, day, hour, minute, second, weekday, dayOfYear, offsetSeconds;
  };
  Fields fields() const;

 private:
  DateTime(int64_t micros, bool utc) : micros_(micros), utc_(utc) {}
  static DateTime fromFields(bool utc, int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute,
                             int64_t second, int64_t millisecond, int64_t microsecond);

  int64_t micros_ = 0;
  bool utc_ = true;
};

// Days since 1970-01-01 of a proleptic Gregorian date, and back.
int64_t daysFromCivil(int64_t year, unsigned month, unsigned day);
void civilFromDays(int64_t days, int64_t& year, unsigned& month, unsigned& day);

}  // namespace kestrun

template <>
struct std::hash<kestrun::DateTime> {
  size_t operator()(const kestrun::DateTime& d) const noexcept {
    return std::hash<int64_t>()(d.microsecondsSinceEpoch()) ^ (d.isUtc() ? 0x9e3779b97f4a7c15ULL : 0);
  }
};
