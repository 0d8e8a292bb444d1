#pragma once
// An optional field as a map value: its value, or null.
#include <nlohmann/json.hpp>
#include <optional>

#include "core/kernel/json.h"

namespace kestrun {

template <class T>
Json orNull(const std::optional<T>& v) {
  return v ? Json(*v) : Json(nullptr);
}

}  // namespace kestrun
