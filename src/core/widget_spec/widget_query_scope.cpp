#include "core/widget_spec/widget_query_scope.h"

#include "core/widget_spec/widget_spec_v2.h"

namespace kestrun {
namespace {

WidgetQueryScope scopeOfSection(const KestrunWidgetSpecV2& spec, const std::vector<KestrunFilter>& filters,
                                const std::optional<KestrunTimeRange>& timeRange) {
  return {filters.empty() ? spec.filters() : filters, timeRange.value_or(spec.timeRange())};
}

}  // namespace

DateTimeRange WidgetQueryScope::toDateTimeRange(const Clock& clock) const {
  const bool dynamic = timeRange.type == KestrunTimeRangeQuickSelection::customDynamicFromCurrentDate;
  return timeRange.toDateTimeRange(dynamic, clock);
}

WidgetQueryScope resolveWidgetQueryScope(const KestrunWidgetSpecV2& spec) {
  if (const auto* query = spec.dataAs<MetricsQueryData>()) return scopeOfSection(spec, query->filters, query->timeRange);
  if (const auto* selection = spec.dataAs<EntitySelectionData>())
    return scopeOfSection(spec, selection->filters, selection->timeRange);
  return {spec.filters(), spec.timeRange()};
}

KestrunWidgetSpecV2 applyWidgetQueryScope(const KestrunWidgetSpecV2& spec,
                                          const std::optional<std::vector<KestrunFilter>>& filters,
                                          const std::optional<KestrunTimeRange>& timeRange) {
  KestrunWidgetSpecV2::Changes changes;
  changes.filters = filters;
  changes.timeRange = timeRange;
  if (const auto* query = spec.dataAs<MetricsQueryData>())
    changes.data = query->copyWith({.filters = filters, .timeRange = timeRange});
  else if (const auto* selection = spec.dataAs<EntitySelectionData>())
    changes.data = selection->copyWith({.filters = filters, .timeRange = timeRange});
  return spec.copyWith(changes);
}

}  // namespace kestrun
