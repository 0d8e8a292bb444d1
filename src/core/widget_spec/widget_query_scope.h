#pragma once
// Which filters and time range a widget's query runs with, and how an editor writes them back. A widget
// carries both at two levels: on itself, and inside a metrics-query or entity-selection data section. The
// section's own values win (filters when it has at least one, the time range whenever it has one), decided
// separately; writes go to both levels so that the next resolve gives them back.
#include <optional>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/kernel/clock.h"
#include "core/widget_spec/kestrun_filter.h"
#include "core/widget_spec/kestrun_time_range.h"

namespace kestrun {

class KestrunWidgetSpecV2;

struct WidgetQueryScope {
  std::vector<KestrunFilter> filters;  // a copy, never the specification's own list
  KestrunTimeRange timeRange;

  // The concrete start and end now; a range that follows the current date (customDynamicFromCurrentDate)
  // keeps its stored dates, every other quick selection is computed from `clock`.
  DateTimeRange toDateTimeRange(const Clock& clock = kestrun::clock()) const;

  bool operator==(const WidgetQueryScope&) const = default;
};

// Never fails: missing levels fall back as described above. Other data sections use the widget's values.
WidgetQueryScope resolveWidgetQueryScope(const KestrunWidgetSpecV2& spec);

// A new specification whose widget level, and data section when it is a metrics query or an entity
// selection, take the given filters and/or time range; what is not given stays, and the rest of the data
// section is kept. The input is not changed.
KestrunWidgetSpecV2 applyWidgetQueryScope(const KestrunWidgetSpecV2& spec,
                                          const std::optional<std::vector<KestrunFilter>>& filters,
                                          const std::optional<KestrunTimeRange>& timeRange);

}  // namespace kestrun
