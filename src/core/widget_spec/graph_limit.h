#pragma once
// A threshold of a chart series with a colour of its own for the points beyond it.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/common/argb_color.h"
#include "core/kernel/json.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

struct GraphLimit {
  std::string id{};
  double value = 0;
  ArgbColor color = kOpaqueBlack;
  LimitType type = LimitType::moreThan;

  // Throws TypeError when "value" is not a number, "color" not an integer or "id" not text.
  static GraphLimit fromMap(const Json& map);
  Json toMap() const;  // "value", "color", "type", "id"
  std::string toJson() const;

  struct Changes {
    std::optional<double> value{};
    std::optional<ArgbColor> color{};
    std::optional<LimitType> type{};
  };
  GraphLimit copyWith(const Changes& changes) const;

  bool operator==(const GraphLimit& o) const {  // a NaN value equals nothing
    return id == o.id && value == o.value && color == o.color && type == o.type;
  }
  size_t hash() const;
  std::string toString() const;
};

// ARGB colour read from a stored integer; TypeError for anything else.
ArgbColor readArgbColor(const Json& value, const char* what);

}  // namespace kestrun
