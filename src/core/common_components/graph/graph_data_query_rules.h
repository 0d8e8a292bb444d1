#pragma once
// The pure rules of a chart widget's data query: the chart configuration of a widget specification, the
// effective filters and time ranges of a series, the row functions that route base-query rows to series,
// the widening of the chart's range for series with ranges of their own, and the series of an inline
// dataset. The graph data-query controller runs them; the graph editor reads the configuration too.
#include <optional>
#include <string>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/graph/graph_configuration.h"
#include "core/kernel/clock.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_variable.h"

namespace kestrun {

class InlineDatasetData;
class KestrunWidgetSpecV2;

// The configuration of a chart before any specification: basic, date axis, no series, the given id.
GraphConfiguration defaultGraphConfiguration(std::string id);

// The chart configuration of a specification; the default configuration (with the specification's id) for
// a presentation that is not a chart.
GraphConfiguration graphConfigurationFromSpec(const KestrunWidgetSpecV2& spec);

// The range widened to cover the own time range of every series and descendant that has one.
DateTimeRange expandDateRangeForMetrics(const DateTimeRange& range, const std::vector<KestrunVariable>& variables,
                                        const Clock& clock = kestrun::clock());

// The series from a top-level series down to the first whose key is `key` (depth first, each series before
// its children); none when no series has the key.
std::optional<std::vector<KestrunVariable>> kestrunVariablePathByKey(const std::vector<KestrunVariable>& variables,
                                                                     const std::string& key);

// The first own time range on the path of `key`, walking up from the series; else `graphRange`.
KestrunTimeRange effectiveTimeRangeForVariable(const std::vector<KestrunVariable>& variables, const std::string& key,
                                               const KestrunTimeRange& graphRange);
// The first own non-empty filter list on the path of `key`, walking up from the series; else `graphFilters`.
std::vector<KestrunFilter> effectiveFiltersForVariable(const std::vector<KestrunVariable>& variables,
                                                       const std::string& key,
                                                       const std::vector<KestrunFilter>& graphFilters);

// A copy of the row that also holds the series' raw (and cumulative) value under the series key, so children
// of one composite that query the same metric stay apart; the row itself for a series without key or metric.
Json aliasRawDataForVariable(const Json& row, const KestrunVariable& variable);
// Whether the row holds a non-null value for some queried leaf of the series.
bool rawDataContainsVariable(const Json& row, const KestrunVariable& variable);
// The series (and every child with a range of its own) with its time range fixed to concrete dates.
KestrunVariable materializeVariableTimeRange(const KestrunVariable& variable, const DateTimeRange& range,
                                             const Clock& clock = kestrun::clock());

struct InlineDatasetLoadResult {
  std::vector<KestrunVariableWithData> series{};
  std::optional<DateTimeRange> dateRange{};  // earliest to latest row date, on a date axis only
};

// The series of rows carried inline with the specification, on the configuration's x axis.
InlineDatasetLoadResult loadInlineDatasetSeries(const GraphConfiguration& configuration,
                                                const InlineDatasetData& inlineData);

// Which context menu a chart point offers.
enum class GraphMenuKind { trainingSession, dateMenu, none };
std::string graphMenuKindText(GraphMenuKind kind);  // "GraphMenuKind.trainingSession"

struct GraphMenuResolution {
  GraphMenuKind kind = GraphMenuKind::none;
  std::optional<Json> row{};       // trainingSession
  std::optional<DateTime> date{};  // dateMenu
};

// A record axis offers the menu of the first row that names a session and holds a training metric; a date
// axis the day's menu at a date-time x (epoch milliseconds or ISO text); anything else no menu.
GraphMenuResolution resolveGraphMenuFromData(const std::vector<Json>& rows, XAxisType xAxisType, const Json& xValue);

}  // namespace kestrun
