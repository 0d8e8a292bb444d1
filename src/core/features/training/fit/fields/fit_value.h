#pragma once
// One FIT value: an integer (64-bit unsigned only for UINT64/UINT64Z), a real, or a text.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace kestrun::fit {

using FitValue = std::variant<int64_t, uint64_t, double, std::string>;

// A numeric value as a field decodes it, without the variant: the getters of decoded messages read
// millions of these.
struct FitNumber {
  enum class Kind : uint8_t { integer, unsignedInteger, real };
  Kind kind = Kind::integer;
  int64_t integer = 0;
  uint64_t unsignedInteger = 0;
  double real = 0;

  static FitNumber ofInteger(int64_t v) { return {Kind::integer, v, 0, 0}; }
  static FitNumber ofUnsigned(uint64_t v) { return {Kind::unsignedInteger, 0, v, 0}; }
  static FitNumber ofReal(double v) { return {Kind::real, 0, 0, v}; }
  // As numericValue and integerValue would answer for the same FitValue.
  double toReal() const {
    return kind == Kind::integer ? static_cast<double>(integer)
           : kind == Kind::unsignedInteger ? static_cast<double>(unsignedInteger)
                                           : real;
  }
  int64_t toInteger() const;
  FitValue toValue() const;
};

// Numeric view of a value; none for a text.
std::optional<double> numericValue(const FitValue& value);
// Integer view: integers as they are, reals rounded half away from zero; none for a text.
std::optional<int64_t> integerValue(const FitValue& value);
std::string toString(const FitValue& value);

// Half away from zero, as FIT scaling rounds.
int64_t roundHalfAwayFromZero(double value);

}  // namespace kestrun::fit
