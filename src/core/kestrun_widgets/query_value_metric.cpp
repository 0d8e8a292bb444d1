#include "core/kestrun_widgets/query_value_metric.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/common/enum_names.h"
#include "core/ui_rules/value_formatters.h"

namespace kestrun {

Json QueryValueMetric::toMap() const {
  Json m = Json::object();
  m["metric"] = metric;
  m["type"] = std::string(toName(type));
  m["timeType"] = std::string(toName(timeType));
  return m;
}

std::string QueryValueMetric::toJson() const { return toMap().dump(); }

std::string QueryValueMetric::toString() const {
  return "QueryValueMetric(metric: " + metric + ", type: " + enumToString(type) + ", timeType: " + enumToString(timeType) +
         ")";
}

size_t QueryValueMetric::hash() const {
  return std::hash<std::string>{}(metric) ^ std::hash<int>{}(static_cast<int>(type)) ^
         std::hash<int>{}(static_cast<int>(timeType));
}

std::string statCardValueText(std::optional<double> value, const std::string& metric, bool useImperialUnits) {
  if (!value) return "\u2013";
  if (!metric.empty()) return attemptToFormatVariableData(metric, Json(*value), useImperialUnits);
  return fixedDecimals(*value, 1);
}

std::optional<std::string> statCardCaption(std::optional<double> value, std::optional<int64_t> valueCount) {
  if (!valueCount) return std::nullopt;
  if (!value) return "No data in this range";
  if (*valueCount == 1) return "1 value";
  return std::to_string(*valueCount) + " values";
}

double statCardValueHeightLimit(std::optional<double> maxHeight) {
  const double available = maxHeight && std::isfinite(*maxHeight) ? *maxHeight - 32 : 80;
  return std::clamp(0.4 * available, 32.0, 96.0);
}

}  // namespace kestrun
