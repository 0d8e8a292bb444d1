#include "ui/common_components/graph/graph_metric_list/graph_selector_types.h"

#include "core/common/uuid.h"
#include "core/kernel/service_container.h"
#include "core/metric_catalogue/queryable_metrics_provider.h"
#include "core/settings/athlete/athlete_settings_notifier.h"
#include "core/ui_rules/kestrun_theme_notifier.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

CatalogueSnapshot GraphSelectorServices::readCatalogue() const {
  if (catalogue) return catalogue();
  auto& provider = QueryableMetricsProvider::instance();
  CatalogueSnapshot s;
  s.initialized = provider.isInitialized();
  if (!s.initialized) {
    // Started, not awaited: the next build shows the catalogue.
    if (!provider.isLoading()) provider.initialize();
    return s;
  }
  const auto state = provider.state();
  s.all = state->allMetrics;
  s.available = state->availableMetrics;
  return s;
}

std::vector<std::string> GraphSelectorServices::customMetricNames() const {
  return customMetrics ? customMetrics->customMetricNames() : std::vector<std::string>{};
}

MetricChoiceContext GraphSelectorServices::choiceContext() const {
  MetricChoiceContext c;
  c.darkTheme = ThemeManager::instance().isDark();
  c.themeColorForMetric = themeColorForMetric ? themeColorForMetric : [](const std::string& metric) -> std::optional<ArgbColor> {
    if (auto theme = ServiceContainer::instance().tryFind<KestrunThemeNotifier>()) return theme->getColorForMetric(metric);
    return std::nullopt;
  };
  if (heartRateZoneCount) {
    c.heartRateZoneCount = heartRateZoneCount();
  } else if (auto athlete = ServiceContainer::instance().tryFind<AthleteSettingsNotifier>()) {
    // An athlete without zones counts as one whose settings are not known.
    const auto zones = athlete->settings().heartRateZones.size();
    if (zones > 0) c.heartRateZoneCount = static_cast<int>(zones);
  }
  return c;
}

const Clock& GraphSelectorServices::now() const { return clock ? *clock : kestrun::clock(); }
std::string GraphSelectorServices::freshKey() const { return newKey ? newKey() : generateRandomUuid(); }
ArgbColor GraphSelectorServices::freshColor() const { return randomColor ? randomColor() : createRandomColorWithOpacity(); }

GraphSelectorServicesPtr defaultGraphSelectorServices() {
  // Asked anew each time: a soft restart registers new notifiers.
  auto s = std::make_shared<GraphSelectorServices>();
  s->customMetrics = registeredCustomMetricNames();
  return s;
}

}  // namespace kestrun
