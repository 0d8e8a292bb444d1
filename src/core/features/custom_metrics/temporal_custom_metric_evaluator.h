#pragma once
// Custom metrics computed day by day: the metrics are ordered after the metrics they use, script metrics run
// their scripts (session scripts over the day rows, date scripts over a window of history) and expression
// metrics are evaluated over each day's values. Days are local calendar days, stepped by calendar day, so a
// daylight-saving change neither skips nor repeats one.
//
// Synchronous: scripts run on the calling thread, which must be a worker (the metric query engine's, or the
// pool's for a test run), never the UI thread. The evaluator keeps no state between calls beyond its services.
#include <memory>
#include <string>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/features/custom_metrics/custom_metric.h"
#include "core/features/custom_metrics/custom_metric_evaluator.h"
#include "core/features/training/sessions/custom_scripts.h"
#include "core/metric_query/kestrun_metric_query.h"

namespace kestrun {

// A dependency cycle or another reason to refuse the metrics before anything is evaluated.
class ScriptValidationException : public EvaluationException {
 public:
  explicit ScriptValidationException(std::vector<std::string> errors)
      : EvaluationException("Validation failed"), errors(std::move(errors)) {}
  std::vector<std::string> errors;
};

// A script run that reported errors; the message is the errors joined with ", ".
class ScriptExecutionException : public EvaluationException {
 public:
  using EvaluationException::EvaluationException;
};

struct TemporalCustomMetricEvaluationResult {
  Json values = Json::object();  // metric name to value, null allowed
};

struct TemporalCustomMetricServices {
  // Each absent one is looked up in the service container: the stores under "local-only" (else untagged),
  // the registered script evaluator, and kestrunMetricQuery for history and base values.
  std::shared_ptr<AbstractCustomMetricRepository> customMetricRepository;
  std::shared_ptr<AbstractCustomScriptRepository> customScriptRepository;
  std::shared_ptr<CustomScriptEvaluator> scriptEvaluator;
  KestrunMetricQueryFn metricQuery;
};

class TemporalCustomMetricEvaluator {
 public:
  static constexpr int kHistoryDays = 90;
  static constexpr int kHistoryDaysWithCustomMetrics = 180;

  explicit TemporalCustomMetricEvaluator(TemporalCustomMetricServices services = {});

  // One row per day: first the days of the data points (a later point wins on equal keys), then the days of
  // the range [start, end) without data, each with "date". Every computed metric sits under its full name.
  // Throws ScriptValidationException on a dependency cycle, MetricEvaluationException for a metric named as a
  // dependency that is not stored, and what reading the stores or a date script's history throws.
  std::vector<Json> evaluateTemporalMetricsForDateRange(const std::vector<std::string>& names,
                                                        const DateTimeRange& range, const std::vector<Json>& dataPoints);
  // Script metrics of one date; other kinds give null. Never throws.
  TemporalCustomMetricEvaluationResult evaluateCustomMetricsForDate(const std::vector<std::string>& names,
                                                                    const DateTime& date);
  // A session script over parameter maps (sessions or day rows), with its used metrics, custom ones included,
  // written into the parameters first. Never throws.
  CustomScriptEvaluateResult evaluateScriptReturningMapOnParameters(const CustomKestrunScript& script,
                                                                    std::vector<Json>& parameters);
  // A date script once over the day rows of the range, history before the range included. Throws only what
  // the history query throws.
  CustomScriptEvaluateResult evaluateScriptForDateRange(const CustomKestrunScript& script, const DateTimeRange& range);

  // Each name after the stored metrics it depends on: a script metric on its script's used metrics, an
  // expression metric on its variables, as far as they are stored metrics.
  std::vector<std::string> _resolveDependencyOrder(const std::vector<CustomMetric>& requested,
                                                   const std::vector<CustomMetric>& all,
                                                   const std::vector<CustomKestrunScript>& scripts) const;
  // The rows of the script's used metrics over the range; none when it uses none.
  std::vector<Json> _fetchHistoricalDataForScript(const CustomKestrunScript& script, const DateTimeRange& range);
  static int requiredHistoryDays(const CustomKestrunScript& script);

 private:
  Json evaluateScriptMetricForDate(const CustomMetric& metric, const DateTime& date,
                                   const std::vector<CustomKestrunScript>& scripts, const Json& valuesSoFar);
  Json evaluateDateScriptForDate(const CustomKestrunScript& script, const CustomMetric& metric, const DateTime& date,
                                 const Json& valuesSoFar);

  TemporalCustomMetricServices s_;
  CustomMetricEvaluator expressions_;
};

}  // namespace kestrun
