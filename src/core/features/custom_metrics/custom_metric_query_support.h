#pragma once
// The custom-metric side of the metric query: variables of expressions, the stored manual values, and the
// per-day evaluation of expression and script metrics.
#include <memory>

#include "core/features/custom_metrics/custom_metric.h"
#include "core/features/custom_metrics/custom_metric_evaluator.h"

namespace kestrun {

namespace sql {
class Database;
}

class TemporalCustomMetricQuerySupport : public CustomMetricQuerySupport {
 public:
  explicit TemporalCustomMetricQuerySupport(std::shared_ptr<sql::Database> database) : database_(std::move(database)) {}

  std::vector<std::string> extractVariables(const std::string& expression) override;
  std::vector<Json> manualInputValuesForRange(const DateTime& start, const DateTime& end,
                                              const std::vector<std::string>& names) override;
  // Scripts come from the "local-only" script store (else the untagged one), run by the registered evaluator.
  std::vector<Json> evaluateTemporalMetricsForDateRange(AbstractCustomMetricRepository& metrics,
                                                        const std::vector<std::string>& names,
                                                        const DateTimeRange& range,
                                                        const std::vector<Json>& rows) override;

 private:
  std::shared_ptr<sql::Database> database_;
  CustomMetricEvaluator expressions_;
};

}  // namespace kestrun
