// The script record's construction rule and its stored map form.
#include <algorithm>
#include <climits>
#include <nlohmann/json.hpp>

#include "core/common/versionable.h"
#include "core/features/training/sessions/custom_scripts.h"

namespace kestrun {
namespace {

constexpr int64_t kDefaultTimeoutSeconds = 5;

const Json* present(const Json& map, const char* key) {
  const auto it = map.find(key);
  return it == map.end() || it->is_null() ? nullptr : &*it;
}

std::string optionalText(const Json& map, const char* key) {
  const Json* value = present(map, key);
  if (!value) return {};
  if (!value->is_string()) throw TypeError(std::string("\"") + key + "\" must be text");
  return value->get<std::string>();
}

const Json* optionalArray(const Json& map, const char* key) {
  const Json* value = present(map, key);
  if (value && !value->is_array()) throw TypeError(std::string("\"") + key + "\" must be a list");
  return value;
}

int clampedMilliseconds(int64_t seconds) {
  // Beyond about 24 days the limit no longer fits; such a limit means "no limit worth speaking of".
  constexpr int64_t maxSeconds = INT_MAX / 1000;
  return static_cast<int>(std::clamp<int64_t>(seconds, -maxSeconds, maxSeconds) * 1000);
}

}  // namespace

CustomKestrunScript CustomKestrunScript::create(std::string id, std::string name,
                                                std::vector<KestrunQuerableMetric> resultQuerableVariables,
                                                std::string script, ScriptType scriptType,
                                                std::vector<std::string> usedMetrics,
                                                std::chrono::seconds executionTimeout) {
  if (name.empty()) throw ScriptArgumentError("name", "Script name cannot be empty", name);
  CustomKestrunScript record;
  record.id = std::move(id);
  record.name = std::move(name);
  record.type = scriptType;
  record.script = std::move(script);
  record.usedMetrics = std::move(usedMetrics);
  record.timeLimitMilliseconds = clampedMilliseconds(executionTimeout.count());
  record.resultQuerableVariables = std::move(resultQuerableVariables);
  return record;
}

Json CustomKestrunScript::toMap() const {
  Json map = Json::object();
  map["id"] = id;
  map["name"] = name;
  map["script"] = script;
  map["scriptType"] = std::string(toName(type));
  map["usedMetrics"] = usedMetrics;
  Json results = Json::array();
  for (const auto& metric : resultQuerableVariables) results.push_back(metric.toMap());
  map["resultQuerableVariables"] = std::move(results);
  map["executionTimeoutSeconds"] = timeLimitMilliseconds / 1000;  // whole seconds, the fraction dropped
  Versionable{fileVersion, updatedAt, createdAt}.appendVersionTo(map);
  return map;
}

CustomKestrunScript CustomKestrunScript::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError("A script entry must be a map");
  const Json* storedName = present(map, "name");
  if (storedName && !storedName->is_string()) throw TypeError("\"name\" must be text");
  if (!storedName || storedName->get<std::string>().empty())
    throw ScriptArgumentError("name", "Script name cannot be null or empty", storedName ? "" : "null");

  CustomKestrunScript record;
  record.id = optionalText(map, "id");
  record.name = storedName->get<std::string>();
  record.script = optionalText(map, "script");
  if (const Json* type = present(map, "scriptType"); type && type->is_string())
    record.type = fromName<ScriptType>(type->get<std::string>()).value_or(ScriptType::session);
  if (const Json* used = optionalArray(map, "usedMetrics")) {
    for (const auto& metric : *used) {
      if (!metric.is_string()) throw TypeError("\"usedMetrics\" must hold texts");
      record.usedMetrics.push_back(metric.get<std::string>());
    }
  }
  if (const Json* results = optionalArray(map, "resultQuerableVariables")) {
    for (const auto& result : *results) {
      if (!result.is_object()) throw TypeError("\"resultQuerableVariables\" must hold maps");
      record.resultQuerableVariables.push_back(KestrunQuerableMetric::fromMap(result));
    }
  }
  int64_t seconds = kDefaultTimeoutSeconds;
  if (const Json* timeout = present(map, "executionTimeoutSeconds")) {
    if (!timeout->is_number_integer()) throw TypeError("\"executionTimeoutSeconds\" must be a whole number");
    seconds = timeout->is_number_unsigned()
                  ? static_cast<int64_t>(std::min<uint64_t>(timeout->get<uint64_t>(), INT64_MAX))
                  : timeout->get<int64_t>();
  }
  record.timeLimitMilliseconds = clampedMilliseconds(seconds);
  const Versionable version = Versionable::parseVersion(map);
  record.fileVersion = version.fileVersion;
  record.updatedAt = version.updatedAt;
  record.createdAt = version.createdAt;
  return record;
}

}  // namespace kestrun
