#include "core/widget_spec/analytics_table_columns.h"

#include <array>
#include <string_view>

#include "core/common/text.h"
#include "core/widget_spec/widget_data.h"

namespace kestrun {
namespace {

bool isRecordDomainPrefix(std::string_view part) {
  static constexpr std::array<std::string_view, 8> domains = {"training", "sleep",   "activity", "apple_health",
                                                              "stress",   "sensing", "wellness", "custom"};
  for (auto d : domains)
    if (part == d) return true;
  return false;
}

}  // namespace

std::string resolveAnalyticsTableColumnKey(const std::string& name, const MetricsQueryData* query, DomainType domain) {
  const std::string key = trimmed(name);
  if (key.empty()) return name;
  if (key == "tags" || key.ends_with(".tags")) return key;
  if (query)
    for (const QueryMetric& metric : query->metrics)
      if (metric.key == key && !metric.metric.empty()) return metric.metric;
  if (const size_t dot = key.find('.'); dot != std::string::npos && isRecordDomainPrefix(std::string_view(key).substr(0, dot)))
    return key;
  std::string prefix;
  if (query && query->dataset) prefix = trimmed(*query->dataset);
  if (prefix.empty()) prefix = domainTypeName(domain);
  return prefix + "." + key;
}

std::vector<std::string> resolveAnalyticsTableColumns(const std::vector<std::string>& names, const MetricsQueryData* query,
                                                      DomainType domain) {
  std::vector<std::string> keys;
  keys.reserve(names.size());
  for (const std::string& name : names) keys.push_back(resolveAnalyticsTableColumnKey(name, query, domain));
  return keys;
}

std::optional<std::string> resolveAnalyticsTableOrderBy(const std::optional<std::string>& orderBy,
                                                        const MetricsQueryData* query, DomainType domain) {
  if (!orderBy || trimmed(*orderBy).empty()) return orderBy;
  return resolveAnalyticsTableColumnKey(*orderBy, query, domain);
}

}  // namespace kestrun
