#include "core/widget_spec/widget_layout.h"

#include <array>
#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace jf = json_fields;

WidgetLayout WidgetLayout::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError("\"layout\" must be a map");
  WidgetLayout l;
  l.x = jf::integer(map, "x", 0);
  l.y = jf::integer(map, "y", 0);
  l.z = jf::integer(map, "z", 0);
  l.width = jf::integer(map, "width", 1);
  l.height = jf::integer(map, "height", 1);
  l.smallScreenX = jf::optInt(map, "smallScreenX");
  l.smallScreenY = jf::optInt(map, "smallScreenY");
  l.smallScreenWidth = jf::optInt(map, "smallScreenWidth");
  l.smallScreenHeight = jf::optInt(map, "smallScreenHeight");
  l.hideHeader = jf::boolean(map, "hideHeader", false);
  return l;
}

Json WidgetLayout::toMap() const {
  Json m = Json::object();
  m["x"] = x;
  m["y"] = y;
  m["z"] = z;
  m["width"] = width;
  m["height"] = height;
  if (smallScreenX) m["smallScreenX"] = *smallScreenX;
  if (smallScreenY) m["smallScreenY"] = *smallScreenY;
  if (smallScreenWidth) m["smallScreenWidth"] = *smallScreenWidth;
  if (smallScreenHeight) m["smallScreenHeight"] = *smallScreenHeight;
  m["hideHeader"] = hideHeader;
  return m;
}

WidgetLayout WidgetLayout::copyWith(const Changes& c) const {
  WidgetLayout l = *this;
  if (c.x) l.x = *c.x;
  if (c.y) l.y = *c.y;
  if (c.z) l.z = *c.z;
  if (c.width) l.width = *c.width;
  if (c.height) l.height = *c.height;
  if (c.smallScreenX) l.smallScreenX = c.smallScreenX;
  if (c.smallScreenY) l.smallScreenY = c.smallScreenY;
  if (c.smallScreenWidth) l.smallScreenWidth = c.smallScreenWidth;
  if (c.smallScreenHeight) l.smallScreenHeight = c.smallScreenHeight;
  if (c.hideHeader) l.hideHeader = *c.hideHeader;
  return l;
}

size_t WidgetLayout::hash() const {
  auto opt = [](const std::optional<int64_t>& v) { return v ? std::hash<int64_t>()(*v) : size_t{0x5a17}; };
  size_t h = std::hash<int64_t>()(x);
  for (int64_t v : {y, z, width, height}) h = hashCombine(h, std::hash<int64_t>()(v));
  for (const auto* v : {&smallScreenX, &smallScreenY, &smallScreenWidth, &smallScreenHeight}) h = hashCombine(h, opt(*v));
  return hashCombine(h, hideHeader ? 1 : 2);
}

WidgetContent WidgetContent::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError("\"content\" must be a map");
  return {jf::text(map, "text")};
}

Json WidgetContent::toMap() const {
  Json m = Json::object();
  m["text"] = text;
  return m;
}

KestrunWidgetDimensions getDefaultDimensions(WidgetView view) {
  // In WidgetView order.
  static constexpr std::array<KestrunWidgetDimensions, 16> kTable{{
      {8, 4, 4, 4},  // chart
      {1, 1, 1, 1},  // statCard
      {6, 2, 1, 1},  // progressBar
      {6, 8, 6, 8},  // progressCalendar
      {4, 4, 2, 2},  // table
      {6, 8, 6, 8},  // basicCalendar
      {6, 6, 4, 4},  // clockGraph
      {6, 4, 2, 2},  // sessionMap
      {8, 4, 4, 4},  // trainingSessionSamples
      {4, 4, 2, 2},  // trainingSessionTemplate
      {2, 3, 2, 2},  // recentTraining
      {2, 3, 2, 2},  // recentSleep
      {2, 2, 1, 1},  // note
      {4, 2, 2, 2},  // markdown
      {4, 4, 2, 2},  // performanceManagement
      {3, 3, 2, 2},  // readiness
  }};
  return kTable.at(static_cast<size_t>(view));
}

}  // namespace kestrun
