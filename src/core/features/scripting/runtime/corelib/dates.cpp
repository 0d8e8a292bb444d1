// DateTime (an instant, local or UTC, in microseconds) and Duration (microseconds).
#include "core/features/scripting/runtime/corelib/corelib.h"
#include "core/kernel/clock.h"
#include "core/kernel/date_time.h"

#include <limits>

namespace kestrun::script::corelib {
namespace {

constexpr int64_t kMaxDateMicros = 8'640'000'000'000'000'000LL;  // ±100,000,000 days, as the language allows
constexpr int64_t kMicrosPerDay = 86'400'000'000LL;

Value dateValue(Interpreter& in, int64_t micros, bool utc) {
  if (micros > kMaxDateMicros || micros < -kMaxDateMicros) throwArgument(in, "DateTime is outside valid range: " + QString::number(micros));
  return Value::dateTime(micros, utc);
}

int64_t wrapAdd(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
int64_t wrapSub(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }

int64_t durationArgument(Interpreter& in, Args& a) {
  const Value& d = a.at(0);
  if (!d.isDuration()) throwTypeMismatch(in, d, "Duration");
  return d.micros();
}

const Value& dateArgument(Interpreter& in, Args& a) {
  const Value& d = a.at(0);
  if (!d.isDateTime()) throwTypeMismatch(in, d, "DateTime");
  return d;
}

}  // namespace

Value dateTimeConstruct(Interpreter& in, Args& a, bool utc) {
  int64_t fields[8] = {0, 1, 1, 0, 0, 0, 0, 0};
  if (a.count() > 8) in.throwCore("NoSuchMethodError", "DateTime takes at most 8 arguments");
  for (size_t i = 0; i < a.count(); ++i) fields[i] = a.integer(i);
  for (int64_t f : fields)
    if (f > 1'000'000'000 || f < -1'000'000'000) throwArgument(in, "DateTime is outside valid range");
  auto make = utc ? &DateTime::utc : &DateTime::local;
  DateTime d = make(static_cast<int>(fields[0]), static_cast<int>(fields[1]), static_cast<int>(fields[2]), static_cast<int>(fields[3]),
                    static_cast<int>(fields[4]), static_cast<int>(fields[5]), static_cast<int>(fields[6]), static_cast<int>(fields[7]));
  return dateValue(in, d.microsecondsSinceEpoch(), utc);
}

Value dateTimeGet(Interpreter& in, const Value& target, CoreName name, bool& found) {
  found = true;
  int64_t micros = target.micros();
  switch (name) {
    case CoreName::isUtc: return Value::boolean(target.isUtc());
    case CoreName::microsecondsSinceEpoch: return Value::integer(micros);
    case CoreName::millisecondsSinceEpoch: return Value::integer(micros / 1000);
    default: break;
  }
  DateTime t = DateTime::fromMicrosecondsSinceEpoch(micros, target.isUtc());
  switch (name) {
    case CoreName::year: return Value::integer(t.year());
    case CoreName::month: return Value::integer(t.month());
    case CoreName::day: return Value::integer(t.day());
    case CoreName::hour: return Value::integer(t.hour());
    case CoreName::minute: return Value::integer(t.minute());
    case CoreName::second: return Value::integer(t.second());
    case CoreName::millisecond: return Value::integer(t.millisecond());
    case CoreName::microsecond: return Value::integer(t.microsecond());
    case CoreName::weekday: return Value::integer(t.weekday());
    case CoreName::timeZoneOffset: return Value::duration(static_cast<int64_t>(t.timeZoneOffsetSeconds()) * 1'000'000);
    default: break;
  }
  found = false;
  return Value();
}

Value dateTimeCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found) {
  found = true;
  int64_t micros = target.micros();
  switch (name) {
    case CoreName::add: return dateValue(in, wrapAdd(micros, durationArgument(in, a)), target.isUtc());
    case CoreName::subtract: return dateValue(in, wrapSub(micros, durationArgument(in, a)), target.isUtc());
    case CoreName::difference: return Value::duration(micros - dateArgument(in, a).micros());
    case CoreName::isBefore: return Value::boolean(micros < dateArgument(in, a).micros());
    case CoreName::isAfter: return Value::boolean(micros > dateArgument(in, a).micros());
    case CoreName::isAtSameMomentAs: return Value::boolean(micros == dateArgument(in, a).micros());
    case CoreName::compareTo: return Value::integer(compare(in, target, a.at(0)));
    case CoreName::toUtc: return Value::dateTime(micros, true);
    case CoreName::toLocal: return Value::dateTime(micros, false);
    case CoreName::toIso8601String:
      return in.string(QString::fromStdString(DateTime::fromMicrosecondsSinceEpoch(micros, target.isUtc()).toIso8601String()));
    default: break;
  }
  found = false;
  return Value();
}

Value dateTimeStatic(Interpreter& in, CoreName name, Args& a, bool& found) {
  found = true;
  switch (name) {
    case CoreName::now: return Value::dateTime(kestrun::clock().now().microsecondsSinceEpoch(), false);
    case CoreName::utc: return dateTimeConstruct(in, a, true);
    case CoreName::fromMillisecondsSinceEpoch:
    case CoreName::fromMicrosecondsSinceEpoch: {
      int64_t value = a.integer(0);
      int64_t scale = name == CoreName::fromMillisecondsSinceEpoch ? 1000 : 1;
      if (value > kMaxDateMicros / scale || value < -kMaxDateMicros / scale) throwArgument(in, "DateTime is outside valid range: " + QString::number(value));
      Value isUtc = a.named(CoreName::isUtc);
      return Value::dateTime(value * scale, isUtc.isBool() && isUtc.asBool());
    }
    case CoreName::parse:
    case CoreName::tryParse: {
      const QString& text = a.text(0);
      std::optional<DateTime> d = DateTime::tryParse(text.toStdString());
      if (d && (d->microsecondsSinceEpoch() > kMaxDateMicros || d->microsecondsSinceEpoch() < -kMaxDateMicros)) d.reset();
      if (d) return Value::dateTime(d->microsecondsSinceEpoch(), d->isUtc());
      if (name == CoreName::tryParse) return Value();
      throwFormat(in, "Invalid date format", text, std::nullopt);
    }
    default: break;
  }
  found = false;
  return Value();
}

Value durationConstruct(Interpreter& in, Args& a) {
  if (a.count() > 0) in.throwCore("NoSuchMethodError", "Duration takes named arguments only");
  auto part = [&](CoreName key, int64_t scale) {
    Value v = a.named(key);
    if (v.isNull()) return uint64_t{0};
    if (!v.isInt()) throwTypeMismatch(in, v, "int");
    return static_cast<uint64_t>(v.asInt()) * static_cast<uint64_t>(scale);
  };
  uint64_t total = part(CoreName::days, kMicrosPerDay) + part(CoreName::hours, 3'600'000'000LL) + part(CoreName::minutes, 60'000'000LL) +
                   part(CoreName::seconds, 1'000'000LL) + part(CoreName::milliseconds, 1000) + part(CoreName::microseconds, 1);
  return Value::duration(static_cast<int64_t>(total));
}

Value durationGet(Interpreter& in, const Value& target, CoreName name, bool& found) {
  found = true;
  int64_t m = target.micros();
  switch (name) {
    case CoreName::inDays: return Value::integer(m / kMicrosPerDay);
    case CoreName::inHours: return Value::integer(m / 3'600'000'000LL);
    case CoreName::inMinutes: return Value::integer(m / 60'000'000LL);
    case CoreName::inSeconds: return Value::integer(m / 1'000'000LL);
    case CoreName::inMilliseconds: return Value::integer(m / 1000);
    case CoreName::inMicroseconds: return Value::integer(m);
    case CoreName::isNegative: return Value::boolean(m < 0);
    default: break;
  }
  found = false;
  return Value();
}

Value durationCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found) {
  found = true;
  switch (name) {
    case CoreName::compareTo: return Value::integer(compare(in, target, a.at(0)));
    case CoreName::abs: return Value::duration(target.micros() < 0 ? wrapSub(0, target.micros()) : target.micros());
    default: break;
  }
  found = false;
  return Value();
}

// Constants of core types: double.infinity, Duration.zero, DateTime.monday, ….
Value typeConstant(Interpreter& in, const QString& type, CoreName name, bool& found) {
  found = true;
  if (type == "double") {
    switch (name) {
      case CoreName::infinity: return Value::real(std::numeric_limits<double>::infinity());
      case CoreName::negativeInfinity: return Value::real(-std::numeric_limits<double>::infinity());
      case CoreName::nan: return Value::real(std::numeric_limits<double>::quiet_NaN());
      case CoreName::maxFinite: return Value::real(std::numeric_limits<double>::max());
      case CoreName::minPositive: return Value::real(std::numeric_limits<double>::denorm_min());
      default: break;
    }
  } else if (type == "Duration") {
    switch (name) {
      case CoreName::zero: return Value::duration(0);
      case CoreName::microsecondsPerMillisecond: return Value::integer(1000);
      case CoreName::microsecondsPerSecond: return Value::integer(1'000'000);
      case CoreName::microsecondsPerMinute: return Value::integer(60'000'000);
      case CoreName::microsecondsPerHour: return Value::integer(3'600'000'000LL);
      case CoreName::microsecondsPerDay: return Value::integer(kMicrosPerDay);
      case CoreName::millisecondsPerSecond: return Value::integer(1000);
      case CoreName::millisecondsPerMinute: return Value::integer(60'000);
      case CoreName::millisecondsPerHour: return Value::integer(3'600'000);
      case CoreName::millisecondsPerDay: return Value::integer(86'400'000);
      case CoreName::secondsPerMinute: return Value::integer(60);
      case CoreName::secondsPerHour: return Value::integer(3600);
      case CoreName::secondsPerDay: return Value::integer(86'400);
      case CoreName::minutesPerHour: return Value::integer(60);
      case CoreName::minutesPerDay: return Value::integer(1440);
      case CoreName::hoursPerDay: return Value::integer(24);
      default: break;
    }
  } else if (type == "DateTime") {
    static constexpr CoreName weekdays[] = {CoreName::monday, CoreName::tuesday, CoreName::wednesday, CoreName::thursday,
                                            CoreName::friday, CoreName::saturday, CoreName::sunday};
    static constexpr CoreName months[] = {CoreName::january, CoreName::february, CoreName::march,     CoreName::april,
                                          CoreName::may,     CoreName::june,     CoreName::july,      CoreName::august,
                                          CoreName::september, CoreName::october, CoreName::november, CoreName::december};
    for (int i = 0; i < 7; ++i)
      if (weekdays[i] == name) return Value::integer(i + 1);
    for (int i = 0; i < 12; ++i)
      if (months[i] == name) return Value::integer(i + 1);
    if (name == CoreName::daysPerWeek) return Value::integer(7);
    if (name == CoreName::monthsPerYear) return Value::integer(12);
  }
  found = false;
  return Value();
}

}  // namespace kestrun::script::corelib
