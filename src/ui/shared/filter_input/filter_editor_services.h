#pragma once
// What the filter editors reach outside themselves: the distinct values of a metric, the metric keys offered
// for completion, the metric picker's list and the saved-filter dialogs. Each has an app default; tests pass
// their own.
#include <QFuture>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/metric_catalogue/kestrun_querable_metric.h"
#include "core/widget_spec/kestrun_filter.h"

class QWidget;

namespace kestrun {

class RecentMetricsRepository;

// The distinct values of a metric; a failed future gives no options.
using FilterValueLookup = std::function<QFuture<std::vector<std::string>>(const std::string& metric)>;

// The dialogs of saved filters; the editor's menu shows only while an implementation is registered.
class SavedFilterDialogs {
 public:
  virtual ~SavedFilterDialogs() = default;
  // Offers to save `filters` under a name; the editor changes nothing.
  virtual void showSaveDialog(QWidget* context, const std::vector<KestrunFilter>& filters) = 0;
  // The list of saved filters; completes with the chosen saved filter's filters, or none when closed without a choice.
  virtual QFuture<std::optional<std::vector<KestrunFilter>>> showSavedFilterList(QWidget* context) = 0;
};

void registerSavedFilterDialogs(std::shared_ptr<SavedFilterDialogs> dialogs);
std::shared_ptr<SavedFilterDialogs> registeredSavedFilterDialogs();

struct FilterEditorServices {
  FilterValueLookup values;                                       // none: the app's MetricValueSuggestionsProvider
  std::optional<std::vector<std::string>> metricKeys;             // none: kAllQueryableVariables()
  std::optional<std::vector<KestrunQuerableMetric>> pickerItems;  // none: the app's queryable metrics
  RecentMetricsRepository* recents = nullptr;                     // none: the app's recent metrics
  std::shared_ptr<SavedFilterDialogs> savedFilters;               // none: the registered dialogs

  // Fills every default that is not set.
  FilterEditorServices resolved() const;
};

}  // namespace kestrun
