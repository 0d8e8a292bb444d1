#include "core/features/custom_metrics/custom_metric.h"

#include <nlohmann/json.hpp>

#include "core/common/text.h"
#include "core/common/uuid.h"
#include "core/kernel/errors.h"

namespace kestrun {

namespace {

constexpr std::string_view kPrefix = "custom.";
constexpr std::string_view kTypePrefix = "CustomMetricType.";

std::optional<std::string> optionalText(const Json& map, const char* key) {
  if (!map.contains(key) || map[key].is_null()) return std::nullopt;
  return map[key].get<std::string>();
}

Json optionalJson(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

}  // namespace

bool isCustomMetric(std::string_view name) { return asciiLower(trimmed(name)).starts_with(kPrefix); }

std::string CustomMetricNameUtils::withoutPrefix(std::string_view name) {
  std::string out = trimmed(name);
  while (asciiLower(out).starts_with(kPrefix)) out = trimmed(std::string_view(out).substr(kPrefix.size()));
  return out;
}

std::string CustomMetricNameUtils::withPrefix(std::string_view name) {
  return std::string(kPrefix) + withoutPrefix(name);
}

std::string CustomMetric::displayName() const { return CustomMetricNameUtils::withoutPrefix(name); }

Json CustomMetric::toMap() const {
  Json map = Json::object();
  map["id"] = id;
  map["name"] = name;
  map["expression"] = expression;
  Json filterMaps = Json::array();
  for (const auto& f : filters) filterMaps.push_back(f.toMap());
  map["filters"] = filterMaps;
  map["variables"] = variables ? Json(*variables) : Json::array();
  map["type"] = std::string(kTypePrefix) + std::string(toName(type));
  map["valueType"] = optionalJson(valueType);
  map["scriptId"] = optionalJson(scriptId);
  if (fileVersion) map["fileVersion"] = *fileVersion;
  if (updatedAt) map["updatedAt"] = updatedAt->toIso8601String();
  if (createdAt) map["createdAt"] = createdAt->toIso8601String();
  return map;
}

CustomMetric CustomMetric::fromMap(const Json& map) {
  if (!map.is_object()) throw FormatError("A custom metric must be a map");
  CustomMetric m;
  m.id = optionalText(map, "id").value_or(std::string());
  if (!map.contains("id") || map["id"].is_null()) m.id = generateRandomUuid();
  m.name = optionalText(map, "name").value_or(std::string());
  m.expression = optionalText(map, "expression").value_or(std::string());
  if (map.contains("filters") && !map["filters"].is_null())
    for (const auto& f : map["filters"].get_ref<const Json::array_t&>()) {
      if (!f.is_object()) throw FormatError("A custom metric filter must be a map");
      m.filters.push_back(KestrunFilter::fromMap(f));
    }
  if (map.contains("variables") && !map["variables"].is_null())
    m.variables = map["variables"].get<std::vector<std::string>>();
  if (const auto type = optionalText(map, "type"))
    for (auto candidate : {CustomMetricType::calculation, CustomMetricType::manualInput, CustomMetricType::script})
      if (*type == std::string(kTypePrefix) + std::string(toName(candidate))) m.type = candidate;
  m.valueType = optionalText(map, "valueType");
  m.scriptId = optionalText(map, "scriptId");
  m.fileVersion = optionalText(map, "fileVersion");
  if (const auto t = optionalText(map, "updatedAt")) m.updatedAt = DateTime::parse(*t);
  if (const auto t = optionalText(map, "createdAt")) m.createdAt = DateTime::parse(*t);
  return m;
}

}  // namespace kestrun
