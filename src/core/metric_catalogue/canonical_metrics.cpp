#include "core/metric_catalogue/canonical_metrics.h"

#include <unordered_map>

#include "core/metric_catalogue/metric_catalogue_rows.h"

namespace kestrun {
namespace {

struct Catalogue {
  std::vector<KestrunQuerableMetric> metrics;
  std::unordered_map<std::string_view, size_t> index;

  Catalogue() {
    using catalogue_detail::kCatalogueRows;
    metrics.reserve(catalogue_detail::kCatalogueRowCount);
    for (size_t i = 0; i < catalogue_detail::kCatalogueRowCount; ++i) {
      const auto& row = kCatalogueRows[i];
      KestrunQuerableMetric m;
      m.variable = std::string(row.variable);
      m.description = std::string(row.description);
      m.kind = row.kind;
      m.isIntraDay = row.kind == MetricKind::sample;
      m.supportedIntegrations.assign(row.integrations.begin(), row.integrations.end());
      m.producedByKestrun = row.producedByKestrun;
      metrics.push_back(std::move(m));
      index.emplace(row.variable, i);
    }
  }
};

const Catalogue& catalogue() {
  static const Catalogue instance;
  return instance;
}

}  // namespace

const std::vector<KestrunQuerableMetric>& canonicalMetrics() { return catalogue().metrics; }

const KestrunQuerableMetric* findCanonicalMetric(std::string_view variable) {
  const auto& c = catalogue();
  const auto it = c.index.find(variable);
  return it == c.index.end() ? nullptr : &c.metrics[it->second];
}

std::vector<std::string> kAllQueryableVariables() {
  const auto& metrics = canonicalMetrics();
  std::vector<std::string> keys;
  keys.reserve(metrics.size() + 7);
  for (const auto& m : metrics) keys.push_back(m.variable);
  for (const char* tags : {"training.tags", "sleep.tags", "stress.tags", "sensing.tags", "activity.tags", "body.tags", "tags"})
    keys.emplace_back(tags);
  return keys;
}

const KestrunQuerableMetric& tagsQuerableMetric() {
  static const KestrunQuerableMetric tags = [] {
    KestrunQuerableMetric m;
    m.variable = "tags";
    m.description = "Training session tags";
    m.kind = MetricKind::dimension;
    return m;
  }();
  return tags;
}

}  // namespace kestrun
