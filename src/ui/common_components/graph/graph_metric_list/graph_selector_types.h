#pragma once
// Inputs, callbacks and outside services of the chart metric selector (`GraphDataSelector`) and its forms.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/common_components/graph/graph_metric_list/custom_metric_names_source.h"
#include "core/common_components/graph/graph_metric_list/graph_selector_rules.h"
#include "core/graph/graph_configuration.h"
#include "ui/common_components/graph/limits/graph_limit_editor.h"

namespace kestrun {

class QueryableMetricsProvider;
class RecentMetricsRepository;

struct GraphDataSelectorInputs {
  KestrunVariable variable;
  GraphConfiguration configuration;
  std::vector<KestrunVariable> otherVariables;
  ArgbColor color = kOpaqueBlack;
  CoordinatesType coordinatesType = CoordinatesType::box;
  VariableSelectorLayoutType layoutType = VariableSelectorLayoutType::desktop;
  bool isChild = false;
  std::vector<GraphLimit> limits;
  std::optional<KestrunTimeRange> timeRange;  // the chart's own range
};

struct GraphDataSelectorCallbacks {
  std::function<void(const KestrunVariable&)> onVariableChanged;
  std::function<void(const KestrunVariable&)> onRemove;
  std::function<void(const KestrunVariable&)> onCopy;
  std::function<void()> onMoveUp;
  std::function<void()> onMoveDown;
  std::function<void()> onClearTimeRange;
};

// What the selectors read from outside; every empty member falls back to the app's own service.
struct GraphSelectorServices {
  // The catalogue as read when a form is built (default: the shared provider; reading it starts its load).
  std::function<CatalogueSnapshot()> catalogue;
  std::shared_ptr<CustomMetricNamesSource> customMetrics;  // default: the registered custom metrics notifier
  std::function<std::optional<ArgbColor>(const std::string&)> themeColorForMetric;  // default: the active theme
  std::function<std::optional<int>()> heartRateZoneCount;  // default: the registered athlete settings
  const Clock* clock = nullptr;                             // default: the process clock
  std::function<std::string()> newKey;                      // default: a random UUID
  std::function<ArgbColor()> randomColor;                   // default: createRandomColorWithOpacity
  GraphLimitEditorEnvironment limits;
  RecentMetricsRepository* recents = nullptr;               // the metric picker's recent metrics

  CatalogueSnapshot readCatalogue() const;
  std::vector<std::string> customMetricNames() const;
  MetricChoiceContext choiceContext() const;
  const Clock& now() const;
  std::string freshKey() const;
  ArgbColor freshColor() const;
};

using GraphSelectorServicesPtr = std::shared_ptr<const GraphSelectorServices>;
// The app's services (a shared instance).
GraphSelectorServicesPtr defaultGraphSelectorServices();

}  // namespace kestrun
