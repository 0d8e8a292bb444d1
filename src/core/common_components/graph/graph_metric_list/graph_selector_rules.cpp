#include "core/common_components/graph/graph_metric_list/graph_selector_rules.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <random>

#include "core/common/zone_durations.h"
#include "core/metric_catalogue/metric_units.h"

namespace kestrun {
namespace {

constexpr const char* kHrZoneAccumulation = "training.kestrun_hr_zone_accumulation";
constexpr int kDefaultZoneCount = 5;

std::string upperFirst(std::string s) {
  if (!s.empty()) s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
  return s;
}

std::string trim(const std::string& s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

bool allows(CalculationType type, const std::vector<RollupType>& rollups) {
  const auto has = [&](RollupType r) { return std::find(rollups.begin(), rollups.end(), r) != rollups.end(); };
  switch (type) {
    case CalculationType::average: return has(RollupType::avg);
    case CalculationType::min: return has(RollupType::min);
    case CalculationType::max: return has(RollupType::max);
    case CalculationType::sum:
    case CalculationType::cumulative: return has(RollupType::sum);
  }
  return false;
}

}  // namespace

VariableSelectorLayoutType graphVariableListLayoutType(double width) {
  return width >= 900 ? VariableSelectorLayoutType::desktop : VariableSelectorLayoutType::compact;
}

bool isIntraDayAxis(XAxisType type) {
  return type == XAxisType::intraDay || type == XAxisType::minute || type == XAxisType::hour;
}

std::vector<KestrunQuerableMetric> catalogueMetricChoices(const CatalogueSnapshot& catalogue, XAxisType xAxisType) {
  if (!catalogue.initialized) return {};
  std::vector<KestrunQuerableMetric> source = catalogue.available.empty() ? catalogue.all : catalogue.available;
  if (isIntraDayAxis(xAxisType))
    source.erase(std::remove_if(source.begin(), source.end(), [](const auto& m) { return !m.isIntraDay; }), source.end());
  return source;
}

KestrunQuerableMetric customMetricEntry(const std::string& name) {
  KestrunQuerableMetric m;
  m.variable = name;
  m.description = "custom";
  m.isIntraDay = false;
  m.kind = MetricKind::measure;
  m.producedByKestrun = false;
  m.unit = MetricUnit::none;
  return m;
}

std::vector<KestrunQuerableMetric> withCustomMetrics(std::vector<KestrunQuerableMetric> catalogue,
                                                     const std::vector<std::string>& customMetricNames) {
  for (const auto& name : customMetricNames) catalogue.push_back(customMetricEntry(name));
  std::vector<KestrunQuerableMetric> out;
  out.reserve(catalogue.size());
  for (auto& m : catalogue)
    if (std::find(out.begin(), out.end(), m) == out.end()) out.push_back(std::move(m));
  return out;
}

std::optional<KestrunQuerableMetric> selectedMetricEntry(const std::vector<KestrunQuerableMetric>& choices,
                                                         const std::string& metric) {
  if (metric.empty()) return std::nullopt;
  for (const auto& m : choices)
    if (m.variable == metric) return m;
  return std::nullopt;
}

std::vector<CalculationType> availableCalculationTypes(XAxisType xAxisType) {
  std::vector<CalculationType> types{CalculationType::average, CalculationType::min, CalculationType::max,
                                     CalculationType::sum};
  if (!isIntraDayAxis(xAxisType)) types.push_back(CalculationType::cumulative);
  return types;
}

std::string graphTypeLabel(GraphType type) {
  switch (type) {
    case GraphType::line: return "Line";
    case GraphType::smoothLine: return "Smooth line";
    case GraphType::bar: return "Bar";
    case GraphType::area: return "Area";
    case GraphType::point: return "Point";
    case GraphType::range: return "Range";
    case GraphType::stackedBar: return "Stacked bar";
    case GraphType::stackedBar100: return "Stacked bar 100%";
    case GraphType::stackedArea: return "Stacked area";
    case GraphType::stackedArea100: return "Stacked area 100%";
  }
  return {};
}

std::string valueLabelModeLabel(GraphValueLabelMode mode) {
  switch (mode) {
    case GraphValueLabelMode::off: return "Off";
    case GraphValueLabelMode::all: return "All values";
    case GraphValueLabelMode::extremes: return "Min & max";
  }
  return {};
}

std::string yAxisSideLabel(YAxisSide side) { return side == YAxisSide::left ? "Left" : "Right"; }
std::string xAxisSideLabel(XAxisSide side) { return side == XAxisSide::bottom ? "Bottom" : "Top"; }

std::vector<GraphType> allGraphTypes() {
  std::vector<GraphType> all;
  for (int i = 0; i <= static_cast<int>(GraphType::stackedArea100); ++i) all.push_back(static_cast<GraphType>(i));
  return all;
}

bool offersValueLabels(GraphType type) {
  return type == GraphType::line || type == GraphType::smoothLine || type == GraphType::area;
}

bool isCompositeParent(const KestrunVariable& variable, bool isChild) { return variable.isComposite() && !isChild; }
bool hidesParentName(const KestrunVariable& variable, bool isChild) {
  return isCompositeParent(variable, isChild) && !variable.children.empty();
}

ArgbColor colorFromUnitRandom(double unit) {
  const auto n = static_cast<uint32_t>(unit * 16777215.0);
  return 0xFF000000u | (n & 0xFFFFFFu);
}

ArgbColor createRandomColorWithOpacity() {
  std::random_device seed;
  std::mt19937 source(seed());
  return colorFromUnitRandom(std::uniform_real_distribution<double>(0.0, 1.0)(source));
}

ArgbColor ensureColorNotTransparent(ArgbColor color) { return (color >> 24) == 0 ? (color | 0xFF000000u) : color; }

std::optional<KestrunVariable> createCompositeVariable(const KestrunQuerableMetric& entry,
                                                       const MetricChoiceContext& context) {
  if (entry.variable != kHrZoneAccumulation) return std::nullopt;
  return createHrZoneAccumulationVariable(context.darkTheme, context.heartRateZoneCount.value_or(kDefaultZoneCount));
}

KestrunVariable chooseMetric(const KestrunVariable& variable, const KestrunQuerableMetric& entry,
                             const MetricChoiceContext& context, bool keepColor) {
  if (entry.kind == MetricKind::composite) {
    if (auto composite = createCompositeVariable(entry, context)) {
      composite->key = variable.key;
      composite->position = variable.position;
      return *composite;
    }
  }
  ArgbColor color = variable.color;
  if (!keepColor && !variable.overrideThemeColor && context.themeColorForMetric)
    if (auto themed = context.themeColorForMetric(entry.variable)) color = *themed;
  return variable.copyWith({.color = color, .metric = entry.variable});
}

KestrunVariable newChildVariable(const KestrunVariable& parent, std::string key, ArgbColor color) {
  KestrunVariable child;
  child.key = std::move(key);
  child.color = color;
  child.type = GraphType::line;
  child.calculationType = parent.calculationType;
  child.position = static_cast<int64_t>(parent.children.size());
  child.showAverage = true;
  child.showMin = true;
  child.showMax = true;
  return child;
}

bool canAddChild(const KestrunVariable& parent) {
  return !(parent.type == GraphType::range && parent.children.size() >= 2);
}

KestrunVariable addChild(const KestrunVariable& parent, const std::function<std::string()>& freshKey, ArgbColor color) {
  if (!canAddChild(parent)) return parent;
  auto children = parent.children;
  children.push_back(newChildVariable(parent, freshKey(), color));
  return parent.copyWith({.children = std::move(children)});
}

KestrunVariable replaceChild(const KestrunVariable& parent, size_t index, const KestrunVariable& child) {
  if (index >= parent.children.size()) return parent;
  auto children = parent.children;
  children[index] = child;
  return parent.copyWith({.children = std::move(children)});
}

KestrunVariable removeChild(const KestrunVariable& parent, size_t index) {
  if (index >= parent.children.size()) return parent;
  auto children = parent.children;
  children.erase(children.begin() + static_cast<std::ptrdiff_t>(index));
  return parent.copyWith({.children = std::move(children)});
}

KestrunVariable copyChild(const KestrunVariable& parent, const KestrunVariable& child, std::string key, ArgbColor color) {
  auto children = parent.children;
  KestrunVariable copy = child.copyWith({.color = color, .key = std::move(key),
                                         .position = static_cast<int64_t>(parent.children.size())});
  children.push_back(std::move(copy));
  return parent.copyWith({.children = std::move(children)});
}

KestrunVariable moveChildUp(const KestrunVariable& parent, size_t index) {
  if (index == 0 || index >= parent.children.size()) return parent;
  auto children = parent.children;
  std::swap(children[index - 1], children[index]);
  children[index - 1].position = static_cast<int64_t>(index - 1);
  children[index].position = static_cast<int64_t>(index);
  return parent.copyWith({.children = std::move(children)});
}

KestrunVariable moveChildDown(const KestrunVariable& parent, size_t index) {
  if (index + 1 >= parent.children.size()) return parent;
  return moveChildUp(parent, index + 1);
}

std::string childrenSectionTitle(const KestrunVariable& parent) {
  const std::string title = parent.type == GraphType::range ? "Range metrics" : "Child metrics";
  return title + " (" + std::to_string(parent.children.size()) + ")";
}

std::string addChildTooltip(const KestrunVariable& parent) {
  return parent.type == GraphType::range ? "Add range metric" : "Add child metric";
}

KestrunVariable withoutTimeRange(const KestrunVariable& variable) {
  KestrunVariable copy = variable;
  copy.timeRange.reset();
  return copy;
}

KestrunTimeRange metricSpecificStartRange(const std::optional<KestrunTimeRange>& chartTimeRange, const Clock& clock) {
  if (chartTimeRange) return *chartTimeRange;
  const DateTime now = clock.now();
  return {now.subtract(std::chrono::seconds(2592000)), now, KestrunTimeRangeQuickSelection::custom};
}

TrendOptions trendOptions(GraphType type, CoordinatesType coordinates) {
  const bool overlays = supportsParentOnlyOverlays(type);
  const bool box = coordinates != CoordinatesType::polar;
  return {overlays && box, overlays, overlays && box};
}

int visualizationCount(const KestrunVariable& variable, CoordinatesType coordinates) {
  const TrendOptions offered = trendOptions(variable.type, coordinates);
  return (offered.average && variable.showAverage ? 1 : 0) + (offered.movingAverage && variable.showMovingAverage ? 1 : 0) +
         (offered.linearTrend && variable.showLinearTrend ? 1 : 0);
}

std::string countedLabel(const std::string& label, int count) {
  return count >= 1 ? label + " (" + std::to_string(count) + ")" : label;
}

std::string compositeSummary(const KestrunVariable& variable) {
  const size_t n = variable.children.size();
  std::string word = variable.type == GraphType::range ? "range metric" : "child metric";
  if (n != 1) word += "s";
  return graphTypeLabel(variable.type) + " (" + std::to_string(n) + " " + word + ")";
}

std::string compactSelectorTitle(const KestrunVariable& variable, bool isChild) {
  if (hidesParentName(variable, isChild)) return compositeSummary(variable);
  if (!variable.name.empty()) return variable.name;
  if (!variable.metric.empty()) return variable.metric;
  return "Select metric";
}

std::string variableDisplayName(const KestrunVariable& variable, bool isChild) {
  if (hidesParentName(variable, isChild)) return compositeSummary(variable);
  return variable.name.empty() ? variable.metric : variable.name;
}

void DetailsFlagRule::layout(double width) {
  if (!lastWidth_)
    open_ = width >= 1200;
  else if ((*lastWidth_ < 1200) != (width < 1200))
    open_ = width >= 1200;
  lastWidth_ = width;
}

std::string metricDisplayName(const std::optional<KestrunQuerableMetric>& entry, const std::string& metric) {
  if (entry && entry->description == "custom") return metric;
  const std::string description = entry ? trim(entry->description) : std::string();
  if (!description.empty() && description.size() <= 32 && description.find('.') == std::string::npos) return description;
  const auto dot = metric.rfind('.');
  std::string last = dot == std::string::npos ? metric : metric.substr(dot + 1);
  std::replace(last.begin(), last.end(), '_', ' ');
  last = trim(last);
  return last.empty() ? metric : upperFirst(last);
}

std::optional<std::string> metricSubtitle(const std::optional<KestrunQuerableMetric>& entry, const std::string& metric) {
  if (!entry || entry->description == "custom") return std::nullopt;
  const auto dot = metric.find('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  std::string text = upperFirst(metric.substr(0, dot));
  const std::string_view symbol = metricUnitSymbol(metricUnitFor(entry->variable, entry->kind));
  if (!symbol.empty()) text += " \u00B7 " + std::string(symbol);
  return text;
}

std::vector<CalculationType> calculationOptions(const std::optional<KestrunQuerableMetric>& entry, CalculationType current,
                                                const std::vector<CalculationType>& available) {
  const std::vector<RollupType> rollups = entry ? validRollupTypes(*entry) : std::vector<RollupType>{};
  if (rollups.empty()) return available;
  std::vector<CalculationType> out;
  for (CalculationType t : available)
    if (t == current || allows(t, rollups)) out.push_back(t);
  return out.empty() ? available : out;
}

std::string calculationLabel(CalculationType type, bool finnish) {
  switch (type) {
    case CalculationType::average: return finnish ? "Ka." : "Avg";
    case CalculationType::min: return "Min";
    case CalculationType::max: return finnish ? "Maks" : "Max";
    case CalculationType::sum: return finnish ? "Summa" : "Sum";
    case CalculationType::cumulative: return finnish ? "Kertyv\u00E4" : "Cumulative";
  }
  return {};
}

std::vector<KestrunVariable> replaceByKey(const std::vector<KestrunVariable>& list, const KestrunVariable& changed) {
  std::vector<KestrunVariable> out = list;
  for (auto& v : out)
    if (v.key == changed.key) v = changed;
  return out;
}

std::vector<KestrunVariable> removeByKey(const std::vector<KestrunVariable>& list, const std::string& key) {
  std::vector<KestrunVariable> out;
  for (const auto& v : list)
    if (v.key != key) out.push_back(v);
  return out;
}

std::vector<KestrunVariable> othersThan(const std::vector<KestrunVariable>& list, const std::string& key) {
  return removeByKey(list, key);
}

}  // namespace kestrun
