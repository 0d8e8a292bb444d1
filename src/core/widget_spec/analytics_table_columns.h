#pragma once
// The column names of an analytics table turned into the column keys of its metric query. The keys are
// names only: the metric query engine and the table controller check them against the catalogue before
// anything reaches SQL.
#include <optional>
#include <string>
#include <vector>

#include "core/data/domain_type.h"

namespace kestrun {

class MetricsQueryData;

// One name, trimmed: blank stays as given; "tags" and "<x>.tags" stay; a query metric whose key is the
// name gives its metric; a name whose first part is a record domain ("training", "sleep", "activity",
// "apple_health", "stress", "sensing", "wellness", "custom") stays; anything else gets the query's
// dataset, else the table's domain, and a dot in front ("distance" -> "sleep.distance").
std::string resolveAnalyticsTableColumnKey(const std::string& name, const MetricsQueryData* query, DomainType domain);

// Every name, in order.
std::vector<std::string> resolveAnalyticsTableColumns(const std::vector<std::string>& names, const MetricsQueryData* query,
                                                      DomainType domain);

// An absent or blank order key comes back unchanged; any other is resolved like a column.
std::optional<std::string> resolveAnalyticsTableOrderBy(const std::optional<std::string>& orderBy,
                                                        const MetricsQueryData* query, DomainType domain);

}  // namespace kestrun
