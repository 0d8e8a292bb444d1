#pragma once
// The names of the core library's members, constructors and named arguments as numbers, so a member
// access dispatches with a switch instead of comparing texts. A program's symbols map to these once
// per run (Interpreter::coreName).
#include <cstdint>
#include <string_view>

namespace kestrun::script {

#define KESTRUN_CORE_NAMES(X)                                                                                     \
  /* Every object. */                                                                                             \
  X(toString) X(hashCode) X(runtimeType) X(noSuchMethod) X(call)                                                  \
  /* Numbers. */                                                                                                  \
  X(abs) X(round) X(floor) X(ceil) X(truncate) X(toInt) X(toDouble) X(toStringAsFixed) X(toStringAsPrecision)     \
  X(clamp) X(isNaN) X(isFinite) X(isInfinite) X(isNegative) X(sign) X(compareTo) X(remainder) X(roundToDouble)    \
  X(floorToDouble) X(ceilToDouble) X(truncateToDouble) X(isEven) X(isOdd) X(parse) X(tryParse) X(radix)           \
  X(infinity) X(negativeInfinity) X(nan) X(maxFinite) X(minPositive)                                              \
  /* Strings. */                                                                                                  \
  X(length) X(isEmpty) X(isNotEmpty) X(substring) X(split) X(contains) X(startsWith) X(endsWith) X(indexOf)       \
  X(lastIndexOf) X(trim) X(trimLeft) X(trimRight) X(toLowerCase) X(toUpperCase) X(replaceAll) X(replaceFirst)     \
  X(padLeft) X(padRight) X(codeUnitAt) X(codeUnits) X(fromCharCode) X(fromCharCodes)                              \
  /* Iterables, lists and sets. */                                                                                \
  X(add) X(addAll) X(insert) X(remove) X(removeAt) X(removeLast) X(removeWhere) X(retainWhere) X(clear) X(where)  \
  X(map) X(expand) X(fold) X(reduce) X(any) X(every) X(first) X(last) X(single) X(firstWhere) X(lastWhere)        \
  X(singleWhere) X(indexWhere) X(lastIndexWhere) X(sort) X(sublist) X(getRange) X(join) X(toList) X(toSet)        \
  X(reversed) X(take) X(skip) X(takeWhile) X(skipWhile) X(forEach) X(asMap) X(elementAt) X(followedBy) X(cast)    \
  X(orElse) X(growable) X(filled) X(generate) X(from) X(of) X(empty) X(unmodifiable)                              \
  /* Maps. */                                                                                                     \
  X(keys) X(values) X(entries) X(containsKey) X(containsValue) X(putIfAbsent) X(update) X(updateAll)              \
  X(addEntries) X(ifAbsent) X(key) X(value) X(fromEntries)                                                        \
  /* DateTime and Duration. */                                                                                    \
  X(year) X(month) X(day) X(hour) X(minute) X(second) X(millisecond) X(microsecond) X(weekday) X(isUtc)           \
  X(millisecondsSinceEpoch) X(microsecondsSinceEpoch) X(subtract) X(difference) X(isBefore) X(isAfter)            \
  X(isAtSameMomentAs) X(toIso8601String) X(toUtc) X(toLocal) X(timeZoneOffset) X(now) X(utc)                      \
  X(fromMillisecondsSinceEpoch) X(fromMicrosecondsSinceEpoch) X(inDays) X(inHours) X(inMinutes) X(inSeconds)      \
  X(inMilliseconds) X(inMicroseconds) X(days) X(hours) X(minutes) X(seconds) X(milliseconds) X(microseconds)      \
  X(zero) X(microsecondsPerMillisecond) X(microsecondsPerSecond) X(microsecondsPerMinute) X(microsecondsPerHour)  \
  X(microsecondsPerDay) X(millisecondsPerSecond) X(millisecondsPerMinute) X(millisecondsPerHour)                  \
  X(millisecondsPerDay) X(secondsPerMinute) X(secondsPerHour) X(secondsPerDay) X(minutesPerHour)                  \
  X(minutesPerDay) X(hoursPerDay) X(monday) X(tuesday) X(wednesday) X(thursday) X(friday) X(saturday) X(sunday)   \
  X(daysPerWeek) X(january) X(february) X(march) X(april) X(may) X(june) X(july) X(august) X(september)          \
  X(october) X(november) X(december) X(monthsPerYear)                                                             \
  /* Errors and other core objects. */                                                                            \
  X(message) X(source) X(offset) X(invalidValue) X(name) X(range) X(index) X(notNull) X(stackTrace) X(write)      \
  X(writeln) X(writeAll) X(nextInt) X(nextDouble) X(nextBool) X(complete) X(future) X(then) X(error) X(wait)

enum class CoreName : uint16_t {
  none,  // not a name of the core library
#define KESTRUN_CORE_NAME_ENUM(n) n,
  KESTRUN_CORE_NAMES(KESTRUN_CORE_NAME_ENUM)
#undef KESTRUN_CORE_NAME_ENUM
      unresolved,  // not looked up yet
};

CoreName coreNameOf(std::string_view text);
const char* coreNameText(CoreName name);
// Whether some core type has a method of this name: reading it without a call gives a bound function.
bool isCoreMethodName(CoreName name);

}  // namespace kestrun::script
