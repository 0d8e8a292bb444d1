#include "ui/shared/filter_input/filter_editor_services.h"

#include <QtConcurrent/QtConcurrentRun>

#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/metric_catalogue/canonical_metrics.h"
#include "core/metric_catalogue/metric_value_suggestions_provider.h"

namespace kestrun {
namespace {

// Views are built on the UI thread only, so the registration needs no lock.
std::shared_ptr<SavedFilterDialogs>& savedDialogs() {
  static std::shared_ptr<SavedFilterDialogs> dialogs;
  return dialogs;
}

}  // namespace

void registerSavedFilterDialogs(std::shared_ptr<SavedFilterDialogs> dialogs) { savedDialogs() = std::move(dialogs); }

std::shared_ptr<SavedFilterDialogs> registeredSavedFilterDialogs() { return savedDialogs(); }

FilterEditorServices FilterEditorServices::resolved() const {
  FilterEditorServices out = *this;
  if (!out.values) {
    out.values = [](const std::string& metric) {
      // The provider blocks on the metric query; its five-minute cache spares repeated keystrokes.
      return QtConcurrent::run([metric] {
        auto provider = ServiceContainer::instance().tryFind<MetricValueSuggestionsProvider>();
        if (!provider) throw StateError("No metric value suggestions are available");
        return provider->getDistinctValues(metric);
      });
    };
  }
  if (!out.metricKeys) out.metricKeys = kAllQueryableVariables();
  if (!out.savedFilters) out.savedFilters = registeredSavedFilterDialogs();
  return out;
}

}  // namespace kestrun
