#pragma once
// A number that remembers whether it is an integer or a real, as stored values do: sums of integers stay
// integers, and "no result" can be the integer 0 or the real 0.0 as a caller's contract asks.
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "core/kernel/json.h"

namespace kestrun {

class Number {
 public:
  constexpr Number() : value_(int64_t{0}) {}
  constexpr Number(int v) : value_(int64_t{v}) {}
  constexpr Number(int64_t v) : value_(v) {}
  constexpr Number(double v) : value_(v) {}

  constexpr bool isInteger() const { return std::holds_alternative<int64_t>(value_); }
  constexpr bool isReal() const { return !isInteger(); }
  double toDouble() const { return isInteger() ? static_cast<double>(std::get<int64_t>(value_)) : std::get<double>(value_); }
  // Reals are truncated toward zero.
  int64_t toInt() const { return isInteger() ? std::get<int64_t>(value_) : static_cast<int64_t>(std::get<double>(value_)); }
  bool isFinite() const { return isInteger() || std::isfinite(std::get<double>(value_)); }
  bool isNaN() const { return isReal() && std::isnan(std::get<double>(value_)); }

  // A JSON number; absent for anything else.
  static std::optional<Number> fromJson(const Json& value);
  Json toJson() const;
  std::string toString() const;  // "5", "5.0", "NaN"

  // Numeric comparison, as 5 == 5.0; NaN equals nothing.
  friend bool operator==(const Number& a, const Number& b) {
    if (a.isInteger() && b.isInteger()) return std::get<int64_t>(a.value_) == std::get<int64_t>(b.value_);
    return a.toDouble() == b.toDouble();
  }
  friend bool operator<(const Number& a, const Number& b) {
    if (a.isInteger() && b.isInteger()) return std::get<int64_t>(a.value_) < std::get<int64_t>(b.value_);
    return a.toDouble() < b.toDouble();
  }
  friend bool operator>(const Number& a, const Number& b) { return b < a; }
  // Integer + integer stays integer.
  friend Number operator+(const Number& a, const Number& b) {
    if (a.isInteger() && b.isInteger()) return Number(std::get<int64_t>(a.value_) + std::get<int64_t>(b.value_));
    return Number(a.toDouble() + b.toDouble());
  }
  size_t hash() const;

 private:
  std::variant<int64_t, double> value_;
};

}  // namespace kestrun
