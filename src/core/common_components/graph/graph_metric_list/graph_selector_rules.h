#pragma once
// The rules every form of the chart metric selector shares (desktop row, compact card, phone row and sheet):
// which metrics and calculations are offered, what choosing a metric does, colours, the children of a
// composite series, per-metric time ranges, and the texts the forms show. No widgets: the forms only render.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/common/argb_color.h"
#include "core/kernel/clock.h"
#include "core/metric_catalogue/kestrun_querable_metric.h"
#include "core/widget_spec/kestrun_variable.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

enum class VariableSelectorLayoutType { mobile, compact, desktop };
KESTRUN_ENUM_NAMES(VariableSelectorLayoutType, "mobile", "compact", "desktop");

// The metric list picks the desktop row from 900 logical pixels, the compact card below.
VariableSelectorLayoutType graphVariableListLayoutType(double width);

bool isIntraDayAxis(XAxisType type);

// What the selectors read of the queryable metric catalogue when they are built.
struct CatalogueSnapshot {
  bool initialized = false;
  std::vector<KestrunQuerableMetric> all;
  std::vector<KestrunQuerableMetric> available;
};
// The available metrics (all when none is available; none while not initialised), only intraday ones on an
// intraday, minute or hour axis.
std::vector<KestrunQuerableMetric> catalogueMetricChoices(const CatalogueSnapshot& catalogue, XAxisType xAxisType);
// A custom metric as a catalogue entry: description "custom", a measure without unit.
KestrunQuerableMetric customMetricEntry(const std::string& name);
// The catalogue choices followed by the custom metrics; entries equal in every field after the first go.
std::vector<KestrunQuerableMetric> withCustomMetrics(std::vector<KestrunQuerableMetric> catalogue,
                                                     const std::vector<std::string>& customMetricNames);
// The entry the picker shows as chosen: the first whose reference is the series' metric; none for "".
std::optional<KestrunQuerableMetric> selectedMetricEntry(const std::vector<KestrunQuerableMetric>& choices,
                                                         const std::string& metric);

// average, min, max, sum, cumulative; no cumulative on intraday, minute and hour axes.
std::vector<CalculationType> availableCalculationTypes(XAxisType xAxisType);

// Display labels of the enumerations the forms offer.
std::string graphTypeLabel(GraphType type);  // "Line", "Smooth line", ... "Stacked area 100%"
std::string valueLabelModeLabel(GraphValueLabelMode mode);  // "Off", "All values", "Min & max"
std::string yAxisSideLabel(YAxisSide side);  // "Left", "Right"
std::string xAxisSideLabel(XAxisSide side);  // "Bottom", "Top"
std::vector<GraphType> allGraphTypes();
// Value labels are offered for line, smooth line and area series.
bool offersValueLabels(GraphType type);

// A composite series that is not itself a child: its children carry the metrics.
bool isCompositeParent(const KestrunVariable& variable, bool isChild);
// A composite parent with children shows no display name.
bool hidesParentName(const KestrunVariable& variable, bool isChild);

// A random opaque sRGB colour from one uniform number in [0, 1).
ArgbColor colorFromUnitRandom(double unit);
ArgbColor createRandomColorWithOpacity();
// Alpha 0 becomes alpha 1 (same red, green, blue); anything else is kept.
ArgbColor ensureColorNotTransparent(ArgbColor color);

// What choosing a catalogue metric needs to know of its surroundings.
struct MetricChoiceContext {
  std::function<std::optional<ArgbColor>(const std::string& metric)> themeColorForMetric;  // none: no theme
  std::optional<int> heartRateZoneCount;  // none: the athlete settings are not known (5 zones)
  bool darkTheme = false;
};
// The composite series of a composite catalogue metric: the HR zone accumulation; none for any other.
std::optional<KestrunVariable> createCompositeVariable(const KestrunQuerableMetric& entry, const MetricChoiceContext& context);
// Choosing `entry` for `variable`. A composite entry with a composite series replaces the series whole, under
// its key and position. Otherwise the metric changes, and the colour takes the theme's colour for the metric
// unless `keepColor` (the compact card), `overrideThemeColor` or the theme has none. The name stays.
KestrunVariable chooseMetric(const KestrunVariable& variable, const KestrunQuerableMetric& entry,
                             const MetricChoiceContext& context, bool keepColor = false);

// Children of a composite series. Each returns the parent with its new child list.
KestrunVariable newChildVariable(const KestrunVariable& parent, std::string key, ArgbColor color);
// Range series take two children; the stacked types any number.
bool canAddChild(const KestrunVariable& parent);
KestrunVariable addChild(const KestrunVariable& parent, const std::function<std::string()>& freshKey, ArgbColor color);
KestrunVariable replaceChild(const KestrunVariable& parent, size_t index, const KestrunVariable& child);
KestrunVariable removeChild(const KestrunVariable& parent, size_t index);  // positions are not renumbered
KestrunVariable copyChild(const KestrunVariable& parent, const KestrunVariable& child, std::string key, ArgbColor color);
KestrunVariable moveChildUp(const KestrunVariable& parent, size_t index);
KestrunVariable moveChildDown(const KestrunVariable& parent, size_t index);
std::string childrenSectionTitle(const KestrunVariable& parent);  // "Range metrics (2)", "Child metrics (3)"
std::string addChildTooltip(const KestrunVariable& parent);

// The series without a time range of its own.
KestrunVariable withoutTimeRange(const KestrunVariable& variable);
// The range a series starts from when it gets one of its own: the chart's, else the last 30 days (custom).
KestrunTimeRange metricSpecificStartRange(const std::optional<KestrunTimeRange>& chartTimeRange, const Clock& clock);

// Trend check boxes offered for a graph type in a coordinate system, and how many of them are ticked.
struct TrendOptions {
  bool average = false;
  bool movingAverage = false;
  bool linearTrend = false;
};
TrendOptions trendOptions(GraphType type, CoordinatesType coordinates);
int visualizationCount(const KestrunVariable& variable, CoordinatesType coordinates);
std::string countedLabel(const std::string& label, int count);  // "Trends (2)", "Trends" for 0

// "Stacked bar (1 child metric)", "Range (2 range metrics)".
std::string compositeSummary(const KestrunVariable& variable);
// The compact card's title: the summary, else name, metric or "Select metric".
std::string compactSelectorTitle(const KestrunVariable& variable, bool isChild);
// The phone row's text: the summary, else name, else the metric.
std::string variableDisplayName(const KestrunVariable& variable, bool isChild);

// The details of the desktop row follow the 1,200-pixel line: set on the first layout and whenever the
// width crosses the line; the toggle flips them in between.
class DetailsFlagRule {
 public:
  void layout(double width);
  void toggle() { open_ = !open_; }
  bool isOpen() const { return open_; }

 private:
  std::optional<double> lastWidth_;
  bool open_ = false;
};

// The phone sheet's texts and calculation choices.
std::string metricDisplayName(const std::optional<KestrunQuerableMetric>& entry, const std::string& metric);
std::optional<std::string> metricSubtitle(const std::optional<KestrunQuerableMetric>& entry, const std::string& metric);
std::vector<CalculationType> calculationOptions(const std::optional<KestrunQuerableMetric>& entry, CalculationType current,
                                                const std::vector<CalculationType>& available);
std::string calculationLabel(CalculationType type, bool finnish);

// List operations of the metric list.
std::vector<KestrunVariable> replaceByKey(const std::vector<KestrunVariable>& list, const KestrunVariable& changed);
std::vector<KestrunVariable> removeByKey(const std::vector<KestrunVariable>& list, const std::string& key);
std::vector<KestrunVariable> othersThan(const std::vector<KestrunVariable>& list, const std::string& key);

}  // namespace kestrun
