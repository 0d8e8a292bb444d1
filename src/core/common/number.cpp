#include "core/common/number.h"

#include <functional>
#include <nlohmann/json.hpp>

#include "core/common/json_text.h"

namespace kestrun {

std::optional<Number> Number::fromJson(const Json& value) {
  if (value.is_number_integer()) return Number(value.get<int64_t>());
  if (value.is_number_float()) return Number(value.get<double>());
  return std::nullopt;
}

Json Number::toJson() const { return isInteger() ? Json(std::get<int64_t>(value_)) : Json(std::get<double>(value_)); }

std::string Number::toString() const {
  return isInteger() ? std::to_string(std::get<int64_t>(value_)) : realToText(std::get<double>(value_));
}

size_t Number::hash() const {
  const double d = toDouble();
  return std::hash<double>()(d == 0 ? 0.0 : d);
}

}  // namespace kestrun
