#include "core/metric_query/metric_query_post_process.h"

#include <nlohmann/json.hpp>
#include <unordered_map>

#include "core/common/data_points.h"
#include "core/data/filter/row_date_time.h"
#include "core/data/filter/row_map_filter.h"
#include "core/metric_query/metric_query_transforms.h"

namespace kestrun {
namespace {

bool anySampleMetric(const std::vector<std::string>& metrics) {
  for (const auto& m : metrics)
    if (m.ends_with("_samples")) return true;
  return false;
}

std::vector<Json> combineDates(std::vector<Json> rows) {
  std::vector<Json> combined;
  std::unordered_map<int64_t, size_t> dayIndex;
  for (auto& row : rows) {
    const auto t = getSuitableDateTimeFromDataPoint(row);
    if (!t) continue;
    const auto f = t->fields();
    const DateTime day = DateTime::local(f.year, f.month, f.day);
    row.erase("date");
    auto [it, added] = dayIndex.try_emplace(day.microsecondsSinceEpoch(), combined.size());
    if (added) {
      row["date"] = rowDateTime(day);
      combined.push_back(std::move(row));
      continue;
    }
    Json& target = combined[it->second];
    for (auto& [key, value] : row.items()) target[key] = std::move(value);
  }
  return combined;
}

}  // namespace

std::vector<Json> mapMetricQueryResults(std::vector<std::vector<Json>> results) {
  size_t total = 0;
  for (const auto& r : results) total += r.size();
  std::vector<Json> rows;
  rows.reserve(total);
  for (auto& r : results)
    for (auto& row : r) rows.push_back(std::move(row));
  return rows;
}

std::vector<Json> metricQueryPostProcessStageA(MetricQueryStageAInput input) {
  std::vector<Json> rows = std::move(input.mappedValues);
  if (input.expandSamples && anySampleMetric(input.metrics)) rows = expandSampleResponse(rows);
  if (input.regularFilters && !input.regularFilters->empty()) rows = applyFiltersToMaps(rows, *input.regularFilters);
  return rows;
}

std::vector<Json> metricQueryPostProcessStageC(MetricQueryStageCInput input) {
  std::vector<Json> rows = std::move(input.mappedValues);
  if (input.performDateCombining.value_or(false)) rows = combineDates(std::move(rows));
  if (input.rollupType && input.rollupTimeframe)
    rows = applyRollup(std::move(rows), *input.rollupType, *input.rollupTimeframe);
  if (input.orderBy) orderMapsBy(*input.orderBy, input.orderDirection.value_or(OrderType::descending), rows);
  return rows;
}

std::vector<Json> metricQueryPostProcessNoTags(MetricQueryNoTagsInput input) {
  auto rows = metricQueryPostProcessStageA(
      {input.expandSamples, std::move(input.mappedValues), std::move(input.metrics), std::move(input.regularFilters)});
  return metricQueryPostProcessStageC({std::move(rows), std::move(input.orderBy), input.orderDirection,
                                       input.performDateCombining, input.rollupTimeframe, input.rollupType});
}

bool shouldOffloadMetricQueryPostProcess(bool expandSamples, size_t rowCount, const std::vector<std::string>& metrics) {
  if (rowCount > kMetricQueryOffloadRowThreshold) return true;
  return expandSamples && rowCount > 0 && anySampleMetric(metrics);
}

}  // namespace kestrun
