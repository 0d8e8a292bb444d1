#include "core/features/custom_metrics/custom_metric_query_support.h"

#include <nlohmann/json.hpp>

#include "core/features/custom_metrics/data/custom_metric_manual_input_values.h"
#include "core/features/custom_metrics/temporal_custom_metric_evaluator.h"

namespace kestrun {

std::vector<std::string> TemporalCustomMetricQuerySupport::extractVariables(const std::string& expression) {
  return expressions_.extractVariables(expression);
}

std::vector<Json> TemporalCustomMetricQuerySupport::manualInputValuesForRange(const DateTime& start, const DateTime& end,
                                                                              const std::vector<std::string>& names) {
  std::vector<Json> rows;
  if (names.empty() || !database_) return rows;
  for (const auto& value : getCustomMetricManualInputValuesForRange(*database_, start, end, names))
    rows.push_back(value.toMapDomainPrefixed());
  return rows;
}

std::vector<Json> TemporalCustomMetricQuerySupport::evaluateTemporalMetricsForDateRange(
    AbstractCustomMetricRepository& metrics, const std::vector<std::string>& names, const DateTimeRange& range,
    const std::vector<Json>& rows) {
  // The engine lends its store for this call only.
  const std::shared_ptr<AbstractCustomMetricRepository> lent(std::shared_ptr<void>(), &metrics);
  TemporalCustomMetricServices services;
  services.customMetricRepository = lent;
  TemporalCustomMetricEvaluator evaluator(std::move(services));
  return evaluator.evaluateTemporalMetricsForDateRange(names, range, rows);
}

}  // namespace kestrun
