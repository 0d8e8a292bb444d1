#pragma once
// The assistant's "list_metrics" tool: which metric keys the metric query tool can read, grouped by domain
// with kind, unit, roll-ups, availability and integrations; or the full detail of one key. Answers with a
// plain map (no envelope keys), so the tool host passes the whole map on.
#include <map>
#include <string>
#include <vector>

#include "core/kernel/json.h"
#include "core/metric_catalogue/kestrun_querable_metric.h"

namespace kestrun::agent {

// What the tool reads of the catalogue.
struct MetricCatalogueView {
  std::vector<KestrunQuerableMetric> allMetrics;
  std::vector<KestrunQuerableMetric> availableMetrics;
  std::map<std::string, bool, std::less<>> availability;
};

// Arguments "metric", "onlyAvailable" (default true), "domain", "integration", "search". A value of the
// wrong kind throws a TypeError.
Json listMetricsToolWith(const MetricCatalogueView& catalogue, const Json& arguments);

// Over the shared catalogue provider, waiting for its first load when it has not loaded yet.
Json listMetricsTool(const Json& arguments);

}  // namespace kestrun::agent
