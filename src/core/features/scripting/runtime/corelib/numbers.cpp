// num, int and double: rounding, comparison, fixed and precision texts, and parsing, with the
// language's results for negative zero, NaN, infinities and halves.
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

#include "core/features/scripting/runtime/corelib/corelib.h"

namespace kestrun::script::corelib {
namespace {

// The exact decimal digits of |value| (a finite double) in printf's %.Ne or %.Nf form, with enough
// digits to hold every digit of the binary value.
std::string printed(const char* format, int digits, double value) {
  int size = std::snprintf(nullptr, 0, format, digits, value);
  std::string out(static_cast<size_t>(size) + 1, '\0');
  std::snprintf(out.data(), out.size(), format, digits, value);
  out.resize(static_cast<size_t>(size));
  return out;
}

// Adds one unit in the last place of a digit string ("129" -> "130", "99" -> "100").
void incrementDigits(std::string& digits) {
  for (size_t i = digits.size(); i-- > 0;) {
    if (digits[i] == '.') continue;
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  digits.insert(digits.begin(), '1');
}

// Rounds the exact digits `exact` (digits and at most one '.') to `keep` characters, half away from
// zero: what the language does on the exact binary value, where printf rounds ties to even.
std::string roundHalfUp(const std::string& exact, size_t keep) {
  std::string kept = exact.substr(0, keep);
  size_t next = keep;
  if (next < exact.size() && exact[next] == '.') ++next;
  if (next < exact.size() && exact[next] >= '5') incrementDigits(kept);
  return kept;
}

// printf rounds to nearest with ties to even; the language rounds ties away from zero. They differ only
// on an exact tie, which shows as a '5' right after the kept digits: only then the exact value is read.
std::string fixedDigits(double magnitude, int digits) {
  std::string longer = printed("%.*f", digits + 1, magnitude);
  if (longer.back() != '5') return printed("%.*f", digits, magnitude);
  std::string exact = printed("%.*f", 1100, magnitude);
  size_t keep = exact.find('.') + (digits > 0 ? static_cast<size_t>(digits) + 1 : 0);
  return roundHalfUp(exact, keep);
}

// `precision` significant digits of a positive magnitude and its decimal exponent.
void significantDigits(double magnitude, int precision, std::string& digits, int& exponent) {
  std::string text;
  std::string longer = printed("%.*e", precision, magnitude);
  if (longer[longer.find('e') - 1] != '5') {
    text = printed("%.*e", precision - 1, magnitude);
  } else {
    std::string exact = printed("%.*e", 780, magnitude);
    size_t e = exact.find('e');
    std::string mantissa = exact.substr(0, e);
    exponent = std::stoi(exact.substr(e + 1));
    std::string rounded = roundHalfUp(mantissa, precision == 1 ? 1 : static_cast<size_t>(precision) + 1);
    rounded.erase(std::remove(rounded.begin(), rounded.end(), '.'), rounded.end());
    if (rounded.size() > static_cast<size_t>(precision)) {  // 9.99 -> 10.0
      rounded.pop_back();
      ++exponent;
    }
    digits = rounded;
    return;
  }
  size_t e = text.find('e');
  exponent = std::stoi(text.substr(e + 1));
  digits = text.substr(0, e);
  digits.erase(std::remove(digits.begin(), digits.end(), '.'), digits.end());
}

bool nonFinite(double d) { return !std::isfinite(d); }

// round(), floor(), … of a double as an int: non-finite values have no int; values beyond the int range
// take the nearest int.
Value doubleToInt(Interpreter& in, double d) {
  if (nonFinite(d)) throwUnsupported(in, "Infinity or NaN toInt");
  if (d >= 9.223372036854775807e18) return Value::integer(std::numeric_limits<int64_t>::max());
  if (d <= -9.223372036854775808e18) return Value::integer(std::numeric_limits<int64_t>::min());
  return Value::integer(static_cast<int64_t>(d));
}

// num.compareTo: -0.0 sorts before 0.0, NaN after everything and equal to itself.
int compareNumbers(const Value& a, const Value& b) {
  if (a.isInt() && b.isInt()) return a.asInt() < b.asInt() ? -1 : a.asInt() > b.asInt() ? 1 : 0;
  double x = a.toDouble(), y = b.toDouble();
  if (std::isnan(x)) return std::isnan(y) ? 0 : 1;
  if (std::isnan(y)) return -1;
  if (x < y) return -1;
  if (x > y) return 1;
  if (x == 0) {
    bool xNegative = a.isDouble() && std::signbit(x);
    bool yNegative = b.isDouble() && std::signbit(y);
    return xNegative == yNegative ? 0 : xNegative ? -1 : 1;
  }
  // Equal values of different kinds: compare exactly, as a large int and a double can differ.
  if (a.isInt() != b.isInt()) {
    int64_t i = a.isInt() ? a.asInt() : b.asInt();
    double d = a.isInt() ? y : x;
    if (d >= 9.223372036854775807e18) return a.isInt() ? -1 : 1;
    int64_t t = static_cast<int64_t>(d);
    int order = i < t ? -1 : i > t ? 1 : 0;
    return a.isInt() ? order : -order;
  }
  return 0;
}

int digitValue(char16_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'z') return c - 'a' + 10;
  if (c >= 'A' && c <= 'Z') return c - 'A' + 10;
  return 99;
}

QString trimmedText(const QString& text) {
  qsizetype start = 0, end = text.size();
  while (start < end && isSpace(text.at(start).unicode())) ++start;
  while (end > start && isSpace(text.at(end - 1).unicode())) --end;
  return text.mid(start, end - start);
}

}  // namespace

QString fixedText(double value, int digits) {
  std::string out = fixedDigits(std::fabs(value), digits);
  return QString::fromLatin1((std::signbit(value) ? "-" : "") + out);
}

QString precisionText(double value, int precision) {
  std::string digits;
  int exponent = 0;
  if (value == 0) {
    digits.assign(static_cast<size_t>(precision), '0');
  } else {
    significantDigits(std::fabs(value), precision, digits, exponent);
  }
  std::string out = std::signbit(value) ? "-" : "";
  if (exponent < -6 || exponent >= precision) {
    out += digits.substr(0, 1);
    if (precision > 1) out += "." + digits.substr(1);
    out += exponent < 0 ? "e-" : "e+";
    out += std::to_string(std::abs(exponent));
  } else if (exponent == precision - 1) {
    out += digits;
  } else if (exponent >= 0) {
    out += digits.substr(0, static_cast<size_t>(exponent) + 1) + "." + digits.substr(static_cast<size_t>(exponent) + 1);
  } else {
    out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
  }
  return QString::fromLatin1(out);
}

std::optional<int64_t> parseIntText(const QString& source, std::optional<int> radix) {
  QString text = trimmedText(source);
  qsizetype i = 0;
  bool negative = false;
  if (i < text.size() && (text.at(i) == '+' || text.at(i) == '-')) {
    negative = text.at(i) == '-';
    ++i;
  }
  int base = radix.value_or(10);
  if (!radix && i + 1 < text.size() && text.at(i) == '0' && (text.at(i + 1) == 'x' || text.at(i + 1) == 'X')) {
    base = 16;
    i += 2;
  }
  if (i >= text.size()) return std::nullopt;
  uint64_t value = 0;
  bool overflow = false;
  for (; i < text.size(); ++i) {
    int digit = digitValue(text.at(i).unicode());
    if (digit >= base) return std::nullopt;
    if (value > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(base)) overflow = true;
    value = value * static_cast<uint64_t>(base) + static_cast<uint64_t>(digit);
  }
  if (overflow) return std::nullopt;
  // Decimal text must fit the int range; other radixes may write the 64 bits of a negative int.
  if (base == 10 && value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0)) return std::nullopt;
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

std::optional<double> parseDoubleText(const QString& source) {
  QString text = trimmedText(source);
  QString body = text;
  bool negative = false;
  if (!body.isEmpty() && (body.at(0) == '+' || body.at(0) == '-')) {
    negative = body.at(0) == '-';
    body = body.mid(1);
  }
  if (body == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (body == "Infinity") return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  // Digits with an optional point and fraction, or a point and digits; then an optional exponent.
  qsizetype i = 0, n = body.size();
  qsizetype intDigits = 0, fracDigits = 0;
  while (i < n && body.at(i).isDigit() && body.at(i).unicode() < 128) ++i, ++intDigits;
  if (i < n && body.at(i) == '.') {
    ++i;
    while (i < n && body.at(i).unicode() >= '0' && body.at(i).unicode() <= '9') ++i, ++fracDigits;
  }
  if (intDigits + fracDigits == 0) return std::nullopt;
  if (i < n && (body.at(i) == 'e' || body.at(i) == 'E')) {
    ++i;
    if (i < n && (body.at(i) == '+' || body.at(i) == '-')) ++i;
    qsizetype expDigits = 0;
    while (i < n && body.at(i).unicode() >= '0' && body.at(i).unicode() <= '9') ++i, ++expDigits;
    if (expDigits == 0) return std::nullopt;
  }
  if (i != n) return std::nullopt;
  std::string latin = text.toStdString();
  return std::strtod(latin.c_str(), nullptr);  // the C locale's point: the runtime never changes LC_NUMERIC
}

Value numberGet(Interpreter& in, const Value& target, CoreName name, bool& found) {
  found = true;
  double d = target.toDouble();
  switch (name) {
    case CoreName::isNaN: return Value::boolean(std::isnan(d));
    case CoreName::isFinite: return Value::boolean(std::isfinite(d));
    case CoreName::isInfinite: return Value::boolean(std::isinf(d));
    case CoreName::isNegative:
      return Value::boolean(target.isInt() ? target.asInt() < 0 : !std::isnan(d) && std::signbit(d));
    case CoreName::sign:
      if (target.isInt()) return Value::integer(target.asInt() > 0 ? 1 : target.asInt() < 0 ? -1 : 0);
      return Value::real(std::isnan(d) ? d : d > 0 ? 1.0 : d < 0 ? -1.0 : d);
    case CoreName::isEven:
      if (target.isInt()) return Value::boolean((target.asInt() & 1) == 0);
      break;
    case CoreName::isOdd:
      if (target.isInt()) return Value::boolean((target.asInt() & 1) != 0);
      break;
    default: break;
  }
  found = false;
  return Value();
}

Value numberCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found) {
  found = true;
  bool isInt = target.isInt();
  double d = target.toDouble();
  switch (name) {
    case CoreName::abs:
      if (isInt) return Value::integer(target.asInt() < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(target.asInt())) : target.asInt());
      return Value::real(std::fabs(d));
    case CoreName::toInt:
    case CoreName::truncate: return isInt ? target : doubleToInt(in, std::trunc(d));
    case CoreName::round: return isInt ? target : doubleToInt(in, std::round(d));  // halves away from zero
    case CoreName::floor: return isInt ? target : doubleToInt(in, std::floor(d));
    case CoreName::ceil: return isInt ? target : doubleToInt(in, std::ceil(d));
    case CoreName::toDouble: return Value::real(d);
    case CoreName::roundToDouble: return Value::real(std::round(d));
    case CoreName::floorToDouble: return Value::real(std::floor(d));
    case CoreName::ceilToDouble: return Value::real(std::ceil(d));
    case CoreName::truncateToDouble: return Value::real(std::trunc(d));
    case CoreName::compareTo: {
      const Value& other = a.at(0);
      if (!other.isNum()) throwTypeMismatch(in, other, "num");
      return Value::integer(compareNumbers(target, other));
    }
    case CoreName::remainder: {
      const Value& other = a.at(0);
      if (!other.isNum()) throwTypeMismatch(in, other, "num");
      if (isInt && other.isInt()) {
        if (other.asInt() == 0) in.throwCore("IntegerDivisionByZeroException", "");
        if (other.asInt() == -1) return Value::integer(0);
        return Value::integer(target.asInt() % other.asInt());
      }
      return Value::real(std::fmod(d, other.toDouble()));
    }
    case CoreName::clamp: {
      const Value& low = a.at(0);
      const Value& high = a.at(1);
      if (!low.isNum()) throwTypeMismatch(in, low, "num");
      if (!high.isNum()) throwTypeMismatch(in, high, "num");
      if (compareNumbers(low, high) > 0) {
        Value message = low;
        in.throwValue(errorObject(in, "ArgumentError", argumentText(in, message, Value(), nullptr), message));
      }
      if (compareNumbers(target, low) < 0) return low;
      if (compareNumbers(target, high) > 0) return high;
      return target;
    }
    case CoreName::toStringAsFixed: {
      int64_t digits = a.integer(0);
      if (digits < 0 || digits > 20) throwRange(in, digits, 0, 20, "fractionDigits");
      if (!std::isfinite(d) || std::fabs(d) >= 1e21) return in.string(in.toText(Value::real(d)));
      return in.string(fixedText(d, static_cast<int>(digits)));
    }
    case CoreName::toStringAsPrecision: {
      int64_t precision = a.integer(0);
      if (precision < 1 || precision > 21) throwRange(in, precision, 1, 21, "precision");
      if (!std::isfinite(d)) return in.string(in.toText(Value::real(d)));
      return in.string(precisionText(d, static_cast<int>(precision)));
    }
    default: break;
  }
  found = false;
  return Value();
}

Value numberStatic(Interpreter& in, const QString& type, CoreName name, Args& a, bool& found) {
  found = true;
  if (name != CoreName::parse && name != CoreName::tryParse) {
    found = false;
    return Value();
  }
  bool tryOnly = name == CoreName::tryParse;
  const QString& text = a.text(0);
  if (type == "int") {
    std::optional<int> radix;
    Value radixValue = a.named(CoreName::radix);
    if (!radixValue.isNull()) {
      if (!radixValue.isInt()) throwTypeMismatch(in, radixValue, "int");
      if (radixValue.asInt() < 2 || radixValue.asInt() > 36) throwRange(in, radixValue.asInt(), 2, 36, "radix");
      radix = static_cast<int>(radixValue.asInt());
    }
    if (auto value = parseIntText(text, radix)) return Value::integer(*value);
    if (tryOnly) return Value();
    if (trimmedText(text).isEmpty()) throwFormat(in, "Invalid number", text, 0);
    int shown = radix.value_or(10);
    QString body = trimmedText(text);
    if (!radix && (body.startsWith("0x") || body.startsWith("0X") || body.startsWith("-0x") || body.startsWith("+0x") ||
                   body.startsWith("-0X") || body.startsWith("+0X")))
      shown = 16;
    throwFormat(in, QString("Invalid radix-%1 number").arg(shown), text, 0);
  }
  if (type == "double") {
    if (auto value = parseDoubleText(text)) return Value::real(*value);
    if (tryOnly) return Value();
    throwFormat(in, "Invalid double", text, std::nullopt);
  }
  // num: an int when the text is one, else a double.
  if (auto value = parseIntText(text, std::nullopt)) return Value::integer(*value);
  if (auto value = parseDoubleText(text)) return Value::real(*value);
  if (tryOnly) return Value();
  Value source = in.string(text);
  in.throwValue(errorObject(in, "FormatException", formatText(text, Value(), std::nullopt), source));
}

int compare(Interpreter& in, const Value& a, const Value& b) {
  if (a.isNum()) {
    if (!b.isNum()) throwTypeMismatch(in, b, "num");
    return compareNumbers(a, b);
  }
  if (a.isString()) {
    if (!b.isString()) throwTypeMismatch(in, b, "String");
    int c = QString::compare(a.asString(), b.asString(), Qt::CaseSensitive);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if (a.isDateTime() || a.isDuration()) {
    if (b.kind() != a.kind()) throwTypeMismatch(in, b, a.isDateTime() ? "DateTime" : "Duration");
    return a.micros() < b.micros() ? -1 : a.micros() > b.micros() ? 1 : 0;
  }
  throwTypeMismatch(in, a, "Comparable<dynamic>");
}

}  // namespace kestrun::script::corelib
