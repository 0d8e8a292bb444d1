#pragma once
// User-defined metrics under the domain "custom": the record, its kinds, the name rule, and what the metric
// query needs of the custom-metric subsystem (its stored definitions and its evaluators).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/common/date_time_range.h"
#include "core/kernel/json.h"
#include "core/widget_spec/kestrun_filter.h"

namespace kestrun {

enum class CustomMetricType { calculation, manualInput, script };
KESTRUN_ENUM_NAMES(CustomMetricType, "calculation", "manualInput", "script");

struct CustomMetric {
  std::string id;
  std::string name;        // full name, "custom." included
  std::string expression;  // calculation: the expression; script: the result variable's full name
  std::vector<KestrunFilter> filters;
  std::optional<std::vector<std::string>> variables;
  CustomMetricType type = CustomMetricType::calculation;
  std::optional<std::string> valueType;  // "number" or "text"
  std::optional<std::string> scriptId;
  std::optional<std::string> fileVersion;
  std::optional<DateTime> updatedAt;
  std::optional<DateTime> createdAt;

  // Map form: "type" as "CustomMetricType.<name>", "variables" written as a list even when absent.
  Json toMap() const;
  // A missing "id" gets a new random UUID; a value of the wrong type throws.
  static CustomMetric fromMap(const Json& map);
  std::string displayName() const;
};

// True when the name, trimmed and lower-cased, starts with "custom.".
bool isCustomMetric(std::string_view name);

struct CustomMetricNameUtils {
  static bool isCustomMetric(std::string_view name) { return kestrun::isCustomMetric(name); }
  // Trimmed, with every leading "custom." (any case, blanks between) removed.
  static std::string withoutPrefix(std::string_view name);
  // The name with exactly one lower-case "custom." in front.
  static std::string withPrefix(std::string_view name);
};

class AbstractCustomMetricRepository {
 public:
  virtual ~AbstractCustomMetricRepository() = default;
  virtual std::vector<CustomMetric> getCustomMetrics() = 0;
  virtual void saveCustomMetric(const CustomMetric& metric) = 0;
  virtual void updateCustomMetric(const CustomMetric& oldMetric, const CustomMetric& newMetric) = 0;
  virtual void deleteCustomMetric(const CustomMetric& metric) = 0;
};

// The evaluation side of custom metrics as the metric query calls it. Registered in the service container by
// the custom-metric subsystem; without it a query knows no custom metrics.
class CustomMetricQuerySupport {
 public:
  virtual ~CustomMetricQuerySupport() = default;
  // The distinct variable names an expression uses; throws the evaluator's error when it does not parse.
  virtual std::vector<std::string> extractVariables(const std::string& expression) = 0;
  // The stored manual values of the named metrics as domain-prefixed rows ("domainType" "custom").
  virtual std::vector<Json> manualInputValuesForRange(const DateTime& start, const DateTime& end,
                                                      const std::vector<std::string>& names) = 0;
  // One row per calendar day of the range, `rows` merged by day, with the named metrics computed.
  virtual std::vector<Json> evaluateTemporalMetricsForDateRange(AbstractCustomMetricRepository& metrics,
                                                                const std::vector<std::string>& names,
                                                                const DateTimeRange& range,
                                                                const std::vector<Json>& rows) = 0;
};

}  // namespace kestrun
