#pragma once
// The catalogue's rows as the generator writes them (from metric_catalogue.csv); read them through
// canonical_metrics.h.
#include <cstddef>
#include <span>
#include <string_view>

#include "core/metric_catalogue/kestrun_querable_metric.h"

namespace kestrun::catalogue_detail {

struct CatalogueRow {
  std::string_view variable;
  std::span<const std::string_view> integrations;
  MetricKind kind;
  bool producedByKestrun;
  std::string_view description;
};

extern const CatalogueRow kCatalogueRows[];
extern const size_t kCatalogueRowCount;

}  // namespace kestrun::catalogue_detail
