#pragma once
// One FIT value: an integer (64-bit unsigned only for UINT64/UINT64Z), a real, or a text.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace kestrun::fit {

using FitValue = std::variant<int64_t, uint64_t, double, std::string>;

// Numeric view of a value; none for a text.
std::optional<double> numericValue(const FitValue& value);
// Integer view: integers as they are, reals rounded half away from zero; none for a text.
std::optional<int64_t> integerValue(const FitValue& value);
std::string toString(const FitValue& value);

// Half away from zero, as FIT scaling rounds.
int64_t roundHalfAwayFromZero(double value);

}  // namespace kestrun::fit
