#pragma once
// Where a widget sits and how big it is: grid cells on a grid dashboard, lane/section/order on a lane
// dashboard, position and size preset in the phone-sized list. Also the text of note and markdown
// widgets and the default size of a new widget per view.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "core/kernel/json.h"
#include "core/widget_spec/widget_view.h"

namespace kestrun {

struct WidgetLayout {
  int64_t x = 0;
  int64_t y = 0;
  int64_t z = 0;
  int64_t width = 1;
  int64_t height = 1;
  std::optional<int64_t> smallScreenX{};
  std::optional<int64_t> smallScreenY{};
  std::optional<int64_t> smallScreenWidth{};
  std::optional<int64_t> smallScreenHeight{};
  bool hideHeader = false;

  // Missing keys take the defaults above; a numeric value that is not a JSON integer (also 2.0) and a
  // non-boolean "hideHeader" throw TypeError.
  static WidgetLayout fromMap(const Json& map);
  // x, y, z, width, height, the small-screen values that are present, hideHeader.
  Json toMap() const;

  // A member left empty keeps its value, so a present small-screen value cannot be cleared here.
  struct Changes {
    std::optional<int64_t> x{}, y{}, z{}, width{}, height{};
    std::optional<int64_t> smallScreenX{}, smallScreenY{}, smallScreenWidth{}, smallScreenHeight{};
    std::optional<bool> hideHeader{};
  };
  WidgetLayout copyWith(const Changes& changes) const;

  bool operator==(const WidgetLayout&) const = default;
  size_t hash() const;
};

struct WidgetContent {
  std::string text{};

  static WidgetContent fromMap(const Json& map);  // "text", empty when missing
  Json toMap() const;
  bool operator==(const WidgetContent&) const = default;
};

struct KestrunWidgetDimensions {
  int64_t width = 1;
  int64_t height = 1;
  int64_t smallScreenWidth = 1;
  int64_t smallScreenHeight = 1;
  bool operator==(const KestrunWidgetDimensions&) const = default;
};

// The layout size a new widget of the view gets on the grid and in the phone-sized list.
KestrunWidgetDimensions getDefaultDimensions(WidgetView view);

}  // namespace kestrun
