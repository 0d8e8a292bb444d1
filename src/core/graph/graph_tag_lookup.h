#pragma once
// The lookups a chart's tooltip and context menu use to relate query rows to an x value, and the label
// sizes the charts share.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/argb_color.h"
#include "core/common/ordered_map.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_variable.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

struct GraphLabelTheme {
  static constexpr double axisLabelFontSize = 11;  // axis labels of the general chart
  static constexpr double pillFontSize = 13;       // value pills and legend statistics
};

inline constexpr ArgbColor kDefaultTagColor = 0xFF2196F3u;

// The row's x value as stored (a date-time as its ISO text, a number or a text) under the axis' key:
// "time", "minute", "hour", "date", "month", "week", the `xAxis` field (category) or "index" (record). Where
// series rows keep it elsewhere it is read there: "time" for the minute and hour axes, "category" for a
// category row without the `xAxis` field. Absent when the row has none, or on a category axis without `xAxis`.
std::optional<Json> xValueFromDataPoint(const Json& row, XAxisType xAxisType, const std::optional<std::string>& xAxis);

// Tag name → colour of the query rows (each series' `data`) at x, in order of first appearance; the first
// occurrence of a name fixes its colour. On a date axis a row is at x when both are date-times of the same
// calendar day; otherwise when its x value equals x.
InsertionOrderedMap<ArgbColor> getTagsForXValue(const std::vector<KestrunVariableWithData>& series, const Json& x,
                                                XAxisType xAxisType, const std::optional<std::string>& xAxis);

// A stored tag colour ("#808080", "#AARRGGBB", "0xAARRGGBB", "AARRGGBB"); blue when absent or unreadable.
ArgbColor parseTagColor(const std::optional<std::string>& text);

}  // namespace kestrun
