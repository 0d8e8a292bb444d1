#include "core/metric_catalogue/kestrun_querable_metric.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "core/common/json_fields.h"

namespace kestrun {
namespace {

std::string requiredText(const Json& map, std::string_view key) { return json_fields::requireText(map, key); }

bool requiredBool(const Json& map, std::string_view key) {
  const Json* v = json_fields::present(map, key);
  if (!v || !v->is_boolean()) json_fields::throwTypeMismatch(key, "a boolean", v ? *v : Json());
  return v->get<bool>();
}

std::vector<std::string> distinctInOrder(std::vector<std::string> values) {
  std::vector<std::string> out;
  for (auto& v : values)
    if (std::find(out.begin(), out.end(), v) == out.end()) out.push_back(std::move(v));
  return out;
}

}  // namespace

std::string_view metricUnitSymbol(MetricUnit unit) {
  switch (unit) {
    case MetricUnit::seconds: return "s";
    case MetricUnit::minutes: return "min";
    case MetricUnit::meters: return "m";
    case MetricUnit::kilometers: return "km";
    case MetricUnit::beatsPerMinute: return "bpm";
    case MetricUnit::kcal: return "kcal";
    case MetricUnit::kilograms: return "kg";
    case MetricUnit::percent: return "%";
    case MetricUnit::watts: return "W";
    case MetricUnit::score:
    case MetricUnit::count:
    case MetricUnit::none: return "";
  }
  return "";
}

KestrunQuerableMetric KestrunQuerableMetric::fromMap(const Json& map) {
  if (!map.is_object()) json_fields::throwTypeMismatch("KestrunQuerableMetric", "a map", map);
  KestrunQuerableMetric m;
  m.variable = requiredText(map, "variable");
  m.description = requiredText(map, "description");
  m.isIntraDay = requiredBool(map, "isIntraDay");
  if (auto it = map.find("kind"); it != map.end()) {
    m.kind = it->is_string() ? fromName<MetricKind>(it->get<std::string>()).value_or(MetricKind::measure)
                             : MetricKind::measure;
  } else {
    m.kind = json_fields::boolean(map, "isCategorizable", false) ? MetricKind::dimension : MetricKind::measure;
  }
  m.supportedIntegrations = distinctInOrder(json_fields::optTextList(map, "supportedIntegrations").value_or(std::vector<std::string>{}));
  m.childMetrics = json_fields::optTextList(map, "childMetrics").value_or(std::vector<std::string>{});
  m.producedByKestrun = json_fields::boolean(map, "producedByKestrun", false);
  if (const Json* unit = json_fields::present(map, "unit"); unit && unit->is_string())
    m.unit = fromName<MetricUnit>(unit->get<std::string>()).value_or(MetricUnit::none);
  return m;
}

Json KestrunQuerableMetric::toMap() const {
  Json map = Json::object();
  map["variable"] = variable;
  map["description"] = description;
  map["isIntraDay"] = isIntraDay;
  map["isCategorizable"] = kind == MetricKind::dimension;
  map["kind"] = std::string(toName(kind));
  map["supportedIntegrations"] = supportedIntegrations;
  if (!childMetrics.empty()) map["childMetrics"] = childMetrics;
  map["producedByKestrun"] = producedByKestrun;
  if (unit != MetricUnit::none) map["unit"] = std::string(toName(unit));
  return map;
}

std::string KestrunQuerableMetric::toJson() const { return toMap().dump(); }

std::string KestrunQuerableMetric::toString() const {
  std::string integrations;
  for (const auto& i : supportedIntegrations) integrations += (integrations.empty() ? "" : ", ") + i;
  return "KestrunQuerableData(variable: " + variable + ", description: " + description +
         ", isIntraDay: " + (isIntraDay ? "true" : "false") + ", kind: " + kestrun::toString(kind) +
         ", supportedIntegrations: {" + integrations + "}, producedByKestrun: " + (producedByKestrun ? "true" : "false") +
         ", unit: " + kestrun::toString(unit) + ")";
}

bool KestrunQuerableMetric::supports(std::string_view integration) const {
  return std::find(supportedIntegrations.begin(), supportedIntegrations.end(), integration) !=
         supportedIntegrations.end();
}

bool KestrunQuerableMetric::operator==(const KestrunQuerableMetric& o) const {
  if (variable != o.variable || description != o.description || isIntraDay != o.isIntraDay || kind != o.kind ||
      producedByKestrun != o.producedByKestrun || unit != o.unit || childMetrics != o.childMetrics ||
      supportedIntegrations.size() != o.supportedIntegrations.size())
    return false;
  return std::all_of(supportedIntegrations.begin(), supportedIntegrations.end(),
                     [&o](const std::string& i) { return o.supports(i); });
}

std::vector<RollupType> validRollupTypes(const KestrunQuerableMetric& metric) {
  switch (metric.kind) {
    case MetricKind::dimension: return {RollupType::count};
    case MetricKind::measure: return {RollupType::avg, RollupType::min, RollupType::max, RollupType::sum, RollupType::count};
    case MetricKind::sample: return {RollupType::avg, RollupType::min, RollupType::max};
    case MetricKind::composite: return {};
  }
  return {};
}

}  // namespace kestrun
