#pragma once
// The fixed catalogue of the 315 metrics the metric query answers, in catalogue order (training, sleep,
// activity, stress, sensing, body, wellness). Built into the program from metric_catalogue.csv; which of
// them hold data right now is the QueryableMetricsProvider's business.
#include <string>
#include <string_view>
#include <vector>

#include "core/metric_catalogue/kestrun_querable_metric.h"

namespace kestrun {

// Every entry in catalogue order; built once, shared by every reader (thread-safe).
const std::vector<KestrunQuerableMetric>& canonicalMetrics();
// The entry with that key, or null.
const KestrunQuerableMetric* findCanonicalMetric(std::string_view variable);

// The 322 keys editors offer for completion: the catalogue's keys in order, then "training.tags",
// "sleep.tags", "stress.tags", "sensing.tags", "activity.tags", "body.tags" and "tags". A new list per call.
std::vector<std::string> kAllQueryableVariables();

// The record describing tags for the filter components' column selector; not part of the catalogue.
const KestrunQuerableMetric& tagsQuerableMetric();

}  // namespace kestrun
