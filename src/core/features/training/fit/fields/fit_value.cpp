#include "core/features/training/fit/fields/fit_value.h"

#include <cmath>
#include <sstream>

namespace kestrun::fit {

std::optional<double> numericValue(const FitValue& value) {
  if (auto v = std::get_if<int64_t>(&value)) return static_cast<double>(*v);
  if (auto v = std::get_if<uint64_t>(&value)) return static_cast<double>(*v);
  if (auto v = std::get_if<double>(&value)) return *v;
  return std::nullopt;
}

std::optional<int64_t> integerValue(const FitValue& value) {
  if (auto v = std::get_if<int64_t>(&value)) return *v;
  if (auto v = std::get_if<uint64_t>(&value)) return static_cast<int64_t>(*v);
  if (auto v = std::get_if<double>(&value)) return roundHalfAwayFromZero(*v);
  return std::nullopt;
}

int64_t roundHalfAwayFromZero(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int64_t>(std::round(value));  // std::round rounds halves away from zero
}

int64_t FitNumber::toInteger() const {
  switch (kind) {
    case Kind::integer:
      return integer;
    case Kind::unsignedInteger:
      return static_cast<int64_t>(unsignedInteger);
    case Kind::real:
      break;
  }
  return roundHalfAwayFromZero(real);
}

FitValue FitNumber::toValue() const {
  switch (kind) {
    case Kind::integer:
      return integer;
    case Kind::unsignedInteger:
      return unsignedInteger;
    case Kind::real:
      break;
  }
  return real;
}

std::string toString(const FitValue& value) {
  if (auto v = std::get_if<std::string>(&value)) return *v;
  if (auto v = std::get_if<int64_t>(&value)) return std::to_string(*v);
  if (auto v = std::get_if<uint64_t>(&value)) return std::to_string(*v);
  std::ostringstream out;
  out << std::get<double>(value);
  return out.str();
}

}  // namespace kestrun::fit
