#include "core/graph/graph_configuration.h"

#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"
#include "core/widget_spec/spec_hash.h"

namespace kestrun {
namespace jf = json_fields;
namespace {

// The member under `key`, else under the legacy `fallback` (null counts as missing).
const char* keyOrLegacy(const Json& map, const char* key, const char* fallback) {
  return jf::present(map, key) ? key : fallback;
}

Json optionalText(const std::optional<std::string>& text) { return text ? Json(*text) : Json(nullptr); }

size_t optionalTextHash(const std::optional<std::string>& text) { return text ? spec_hash::text(*text) + 1 : 0; }

}  // namespace

GraphConfiguration GraphConfiguration::fromMap(const Json& map) {
  if (!map.is_object()) jf::throwTypeMismatch("GraphConfiguration", "a map", map);
  GraphConfiguration c;
  c.id = jf::text(map, "id");
  c.baseGraphType = jf::enumOr(map, "baseGraphType", BaseGraphType::basic);
  c.coordinatesType = jf::enumOr(map, "coordinatesType", CoordinatesType::box);
  c.metrics = jf::objectList<KestrunVariable>(map, keyOrLegacy(map, "metrics", "variables"),
                                              [](const Json& e) { return KestrunVariable::fromMap(e); });
  c.xAxisType = jf::enumOr(map, "xAxisType", XAxisType::date);
  c.xAxis = jf::optText(map, "xAxis");
  c.stackedColumn = jf::optText(map, "stackedColumn");
  c.startYAxisFromZero = jf::boolean(map, "startYAxisFromZero", true);
  c.position = jf::integer(map, "position", 0);
  c.showLegend = jf::boolean(map, "showLegend", true);
  c.legendStyle = jf::enumOr(map, "legendStyle", GraphLegendStyle::classic);
  c.showYLabels = jf::boolean(map, "showYLabels", true);
  c.showXLabels = jf::boolean(map, "showXLabels", true);
  c.filters = jf::objectList<KestrunFilter>(map, "filters", [](const Json& e) { return KestrunFilter::fromMap(e); });
  if (const Json* range = jf::optObject(map, keyOrLegacy(map, "timeRange", "datetimerange")))
    c.timeRange = KestrunTimeRange::fromMap(*range);
  c.readComparisonSettings(map);
  return c;
}

Json GraphConfiguration::toMap() const {
  Json m = Json::object();
  m["id"] = id;
  m["coordinatesType"] = std::string(toName(coordinatesType));
  Json series = Json::array();
  for (const auto& v : metrics) series.push_back(v.toMap());
  m["metrics"] = std::move(series);
  m["xAxisType"] = std::string(toName(xAxisType));
  m["xAxis"] = optionalText(xAxis);
  m["stackedColumn"] = optionalText(stackedColumn);
  m["startYAxisFromZero"] = startYAxisFromZero;
  m["position"] = position;
  m["showLegend"] = showLegend;
  m["legendStyle"] = std::string(toName(legendStyle));
  m["showYLabels"] = showYLabels;
  m["showXLabels"] = showXLabels;
  Json filterList = Json::array();
  for (const auto& f : filters) filterList.push_back(f.toMap());
  m["filters"] = std::move(filterList);
  m["timeRange"] = timeRange ? timeRange->toMap() : Json(nullptr);
  writeComparisonSettings(m);
  return m;
}

std::string GraphConfiguration::toJson() const { return toMap().dump(); }

GraphConfiguration GraphConfiguration::copyWith(const Changes& changes) const {
  GraphConfiguration c = *this;
  auto take = [](auto& field, const auto& change) {
    if (change) field = *change;
  };
  take(c.id, changes.id);
  take(c.metrics, changes.metrics);
  take(c.xAxisType, changes.xAxisType);
  if (changes.xAxis) c.xAxis = changes.xAxis;
  take(c.startYAxisFromZero, changes.startYAxisFromZero);
  take(c.position, changes.position);
  take(c.showLegend, changes.showLegend);
  take(c.filters, changes.filters);
  if (changes.timeRange) c.timeRange = changes.timeRange;
  take(c.periodOverPeriodComparison, changes.periodOverPeriodComparison);
  take(c.fillBetweenPeriodOverPeriod, changes.fillBetweenPeriodOverPeriod);
  take(c.differenceSeriesKeys, changes.differenceSeriesKeys);
  take(c.showCorrelations, changes.showCorrelations);
  take(c.correlationMode, changes.correlationMode);
  take(c.selectedCorrelationMetrics, changes.selectedCorrelationMetrics);
  take(c.showTags, changes.showTags);
  take(c.showMissingPoints, changes.showMissingPoints);
  return c;
}

bool GraphConfiguration::operator==(const GraphConfiguration& other) const = default;

size_t GraphConfiguration::hash() const {
  size_t h = spec_hash::text(id);
  for (size_t v : {static_cast<size_t>(baseGraphType), static_cast<size_t>(coordinatesType), spec_hash::each(metrics),
                   static_cast<size_t>(xAxisType), optionalTextHash(xAxis), optionalTextHash(stackedColumn),
                   std::hash<int64_t>()(position), static_cast<size_t>(legendStyle), spec_hash::each(filters),
                   timeRange ? timeRange->hash() : 0, comparisonSettingsHash()})
    h = hashCombine(h, v);
  size_t flags = 0;
  for (bool b : {startYAxisFromZero, showLegend, showYLabels, showXLabels}) flags = flags * 2 + (b ? 1 : 0);
  return hashCombine(h, flags);
}

std::string GraphConfiguration::toString() const {
  return "GraphConfiguration(id: " + id + ", metrics: " + std::to_string(metrics.size()) +
         ", position: " + std::to_string(position) + ")";
}

}  // namespace kestrun
