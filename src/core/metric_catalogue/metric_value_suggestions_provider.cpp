#include "core/metric_catalogue/metric_value_suggestions_provider.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/features/tags/sql_tag_repository.h"
#include "core/kernel/clock.h"

namespace kestrun {
namespace {

constexpr auto kSuggestionLifetime = std::chrono::seconds(300);
constexpr auto kSuggestionHistory = std::chrono::seconds(365 * 24 * 3600);

std::string lastDottedPart(const std::string& variable) {
  const auto dot = variable.rfind('.');
  return dot == std::string::npos ? variable : variable.substr(dot + 1);
}

}  // namespace

std::optional<Json> metricValueFromRow(const Json& row, const std::string& variable) {
  if (!row.is_object()) return std::nullopt;
  const auto valueOf = [](const Json& v) { return v.is_null() ? std::nullopt : std::optional<Json>(v); };
  if (const auto it = row.find(variable); it != row.end()) return valueOf(*it);
  const std::string last = lastDottedPart(variable);
  if (const auto it = row.find(last); it != row.end()) return valueOf(*it);
  const std::string dottedVariable = "." + variable, dottedLast = "." + last;
  for (const auto& [key, value] : row.items())
    if (std::string_view(key).ends_with(dottedVariable) || std::string_view(key).ends_with(dottedLast))
      return valueOf(value);
  return std::nullopt;
}

MetricValueSuggestionsProvider::MetricValueSuggestionsProvider(KestrunMetricQueryFn query, TagNameSource tagNames,
                                                               std::shared_ptr<const Clock> clock)
    : query_(query ? std::move(query) : KestrunMetricQueryFn(kestrunMetricQuery)),
      tagNames_(tagNames ? std::move(tagNames) : TagNameSource([] { return getTagNameSuggestions(); })),
      clock_(std::move(clock)) {}

DateTime MetricValueSuggestionsProvider::now() const { return clock_ ? clock_->now() : clock().now(); }

std::vector<std::string> MetricValueSuggestionsProvider::getDistinctValues(const std::string& variable) {
  const DateTime fetchedAt = now();
  {
    std::lock_guard lock(mutex_);
    if (const auto it = cache_.find(variable);
        it != cache_.end() && fetchedAt.difference(it->second.fetchedAt) <= kSuggestionLifetime)
      return it->second.values;
  }
  std::vector<std::string> values;
  if (std::string_view(variable).ends_with("tags")) {
    values = tagNames_();
  } else {
    MetricQueryOptions options;
    options.performDateCombining = false;
    for (const auto& row : query_({variable}, {fetchedAt.subtract(kSuggestionHistory), fetchedAt}, options)) {
      const auto value = metricValueFromRow(row, variable);
      if (!value) continue;
      std::string text = valueToText(*value);
      if (!text.empty()) values.push_back(std::move(text));
    }
    std::sort(values.begin(), values.end());
    values.erase(std::unique(values.begin(), values.end()), values.end());
  }
  std::lock_guard lock(mutex_);
  cache_[variable] = {values, fetchedAt};
  return values;
}

}  // namespace kestrun
