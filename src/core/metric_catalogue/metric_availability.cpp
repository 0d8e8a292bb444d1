#include "core/metric_catalogue/metric_availability.h"

#include <algorithm>
#include <optional>

#include "core/common/text.h"
#include "core/data/database/kestrun_database.h"
#include "core/features/custom_metrics/custom_metric.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

std::vector<MetricIntegrationChecks> oneTablePerIntegration(
    std::initializer_list<std::pair<const char*, const char*>> integrationTables) {
  std::vector<MetricIntegrationChecks> out;
  for (const auto& [integration, table] : integrationTables) out.push_back({integration, {MetricTableCheck{table, {}, {}, {}}}});
  return out;
}

std::map<std::string, std::vector<MetricIntegrationChecks>, std::less<>> buildRules() {
  std::map<std::string, std::vector<MetricIntegrationChecks>, std::less<>> rules;
  rules["sleep"] = oneTablePerIntegration({{"oura", "oura_sleeps"},
                                           {"polar", "polar_sleeps"},
                                           {"garmin", "garmin_sleeps"},
                                           {"intervals", "intervals_sleeps"},
                                           {"apple_health", "apple_health_sleeps"}});
  rules["activity"] = oneTablePerIntegration({{"oura", "oura_activity_summary"},
                                              {"polar", "polar_activity_summary"},
                                              {"garmin", "garmin_daily_activity_entities"},
                                              {"intervals", "intervals_activity_metrics"},
                                              {"apple_health", "apple_health_activities"}});
  for (const char* integration : {"polar", "garmin", "oura", "intervals", "apple_health"})
    rules["training"].push_back(
        {integration, {MetricTableCheck{"training_sessions", "integration = ?", {std::string(integration)}, {}}}});
  rules["stress"] = oneTablePerIntegration({{"polar", "polar_cardio_load_entities"},
                                            {"oura", "oura_stress_entities"},
                                            {"garmin", "garmin_stress_entities"},
                                            {"intervals", "intervals_stresses"}});
  rules["sensing"] = oneTablePerIntegration({{"polar", "polar_sensing_entities"},
                                             {"oura", "oura_sensing_entities"},
                                             {"intervals", "intervals_sensing_entities"}});
  rules["sensing"].push_back(
      {"apple_health",
       {MetricTableCheck{"apple_health_vitals", "data_type IN ('hrv_sdnn', 'respiratory_rate', 'blood_oxygen')", {}, {}}}});
  return rules;
}

bool isSqlName(std::string_view name) {
  return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
  });
}

}  // namespace

const std::map<std::string, std::vector<MetricIntegrationChecks>, std::less<>>& metricAvailabilityRules() {
  static const auto rules = buildRules();
  return rules;
}

MetricTableCheckRunner relationalTableCheckRunner(KestrunDatabase& database) {
  return [&database](const MetricTableCheck& check) {
    try {
      // Names are spliced into the statement, so only plain SQL names pass; values are always bound.
      if (!isSqlName(check.table) || !std::all_of(check.nonNullColumns.begin(), check.nonNullColumns.end(), isSqlName))
        throw ArgumentError("not a table or column name");
      std::vector<std::string> conditions;
      if (const auto where = trimmed(check.whereClause); !where.empty()) conditions.push_back(where);
      for (const auto& column : check.nonNullColumns) conditions.push_back(column + " IS NOT NULL");
      std::string statement = "SELECT 1 FROM " + check.table + " ";
      for (size_t i = 0; i < conditions.size(); ++i) statement += (i == 0 ? "WHERE " : " AND ") + conditions[i];
      statement += " LIMIT 1";
      return !database.select(statement, check.arguments).empty();
    } catch (const std::exception& e) {
      LogManager::logger().debug("Metric availability check failed for " + check.table, e.what());
      return false;
    }
  };
}

MetricAvailabilityResult evaluateMetricAvailability(const std::vector<KestrunQuerableMetric>& metrics,
                                                    const MetricTableCheckRunner& runCheck) {
  const auto& rules = metricAvailabilityRules();
  std::map<std::string, bool, std::less<>> domainResults;
  std::map<std::string, bool, std::less<>> checkResults;  // "<integration>.<domain>.<table>"
  const auto domainAvailable = [&](const std::string& domain,
                                   const std::vector<MetricIntegrationChecks>& integrations) {
    for (const auto& integration : integrations)
      for (const auto& check : integration.checks) {
        const std::string key = integration.integration + "." + domain + "." + check.table;
        auto it = checkResults.find(key);
        if (it == checkResults.end()) it = checkResults.emplace(key, runCheck(check)).first;
        if (it->second) return true;
      }
    return false;
  };

  MetricAvailabilityResult result;
  for (const auto& metric : metrics) {
    bool available = true;
    const auto dot = metric.variable.find('.');
    if (!isCustomMetric(metric.variable) && dot != std::string::npos) {
      const std::string domain = metric.variable.substr(0, dot);
      if (const auto rule = rules.find(domain); rule != rules.end()) {
        auto decided = domainResults.find(domain);
        if (decided == domainResults.end())
          decided = domainResults.emplace(domain, domainAvailable(domain, rule->second)).first;
        available = decided->second;
      }
    }
    result.availability[metric.variable] = available;
  }
  for (const auto& metric : metrics)
    if (result.availability.at(metric.variable)) result.available.push_back(metric);
  return result;
}

}  // namespace kestrun
