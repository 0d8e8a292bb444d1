#pragma once
// Which catalogue metrics have data in this user's stores. A metric's domain is available when one of its
// integrations' tables holds a row; the tables and conditions come from one constant table, never from
// the metric keys. Pure apart from the checks it is given to run.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/data/database/sqlite/sql_value.h"
#include "core/metric_catalogue/kestrun_querable_metric.h"

namespace kestrun {

class KestrunDatabase;

// "SELECT 1 FROM <table> [WHERE <where> AND <column> IS NOT NULL …] LIMIT 1" on the relational store.
struct MetricTableCheck {
  std::string table;
  std::string whereClause;  // fixed SQL with "?" placeholders; blank: none
  sql::Args arguments;      // bound to the placeholders
  std::vector<std::string> nonNullColumns;
};

struct MetricIntegrationChecks {
  std::string integration;
  std::vector<MetricTableCheck> checks;
};

// Domains in this table are probed, their integrations in order; a domain without an entry ("body",
// "wellness", "custom") is available without a query.
const std::map<std::string, std::vector<MetricIntegrationChecks>, std::less<>>& metricAvailabilityRules();

// Whether the check found a row. A failing check (a missing table) answers false.
using MetricTableCheckRunner = std::function<bool(const MetricTableCheck&)>;
// Runs checks on the relational store; failures are logged at debug level
// ("Metric availability check failed for <table>") and answer false.
MetricTableCheckRunner relationalTableCheckRunner(KestrunDatabase& database);

struct MetricAvailabilityResult {
  std::map<std::string, bool, std::less<>> availability;  // one entry per metric evaluated
  std::vector<KestrunQuerableMetric> available;             // in the given order
};

// One pass over `metrics`: custom metrics and keys without a dot are available; otherwise the domain's
// result, decided once per pass by its first metric. Each table check runs at most once per pass.
MetricAvailabilityResult evaluateMetricAvailability(const std::vector<KestrunQuerableMetric>& metrics,
                                                    const MetricTableCheckRunner& runCheck);

}  // namespace kestrun
