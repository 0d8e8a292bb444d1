#include "core/features/agent/tools/metric_query_tool.h"

#include <algorithm>
#include <array>
#include <regex>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "core/common/enum_names.h"
#include "core/common/text.h"
#include "core/kernel/errors.h"
#include "core/local_agent_core/tools/date_range_args.h"
#include "core/logging/kestrun_logger.h"
#include "core/widget_spec/kestrun_time_range.h"

namespace kestrun::agent {
namespace {

constexpr std::array<std::string_view, 5> kIntegrationPrefixes = {"garmin", "polar", "oura", "apple_health",
                                                                  "intervals"};

// Integrations in first-seen order, no repeats.
struct IntegrationSet {
  std::vector<std::string> ordered;
  void add(const std::string& key) {
    if (std::find(ordered.begin(), ordered.end(), key) == ordered.end()) ordered.push_back(key);
  }
};

struct NormalizedMetric {
  std::string path;
  std::optional<std::string> integration;
};

NormalizedMetric normalizeMetricPath(std::string_view text) {
  auto path = trimmed(text);
  const auto dot = path.find('.');
  // Only three or more parts carry a prefix: "garmin.hrv" stays as it is.
  if (dot != std::string::npos && path.find('.', dot + 1) != std::string::npos) {
    const auto prefix = path.substr(0, dot);
    if (std::find(kIntegrationPrefixes.begin(), kIntegrationPrefixes.end(), prefix) != kIntegrationPrefixes.end())
      return {path.substr(dot + 1), prefix};
  }
  return {path, std::nullopt};
}

[[noreturn]] void throwTypeError(const std::string& key, const char* expected, const Json& value) {
  throw TypeError("\"" + key + "\" must be " + expected + ", got " + value.type_name());
}

std::optional<std::string> optionalText(const Json& map, const std::string& key) {
  auto it = map.find(key);
  if (it == map.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throwTypeError(key, "a text", *it);
  return it->get<std::string>();
}

std::vector<std::string> readMetricList(const Json& args) {
  const Json* value = nullptr;
  if (auto m = args.find("metrics"); m != args.end() && !m->is_null()) value = &*m;
  else if (auto v = args.find("variables"); v != args.end() && !v->is_null()) value = &*v;
  std::vector<std::string> out;
  if (value == nullptr) return out;
  if (value->is_string()) {
    const auto text = value->get<std::string>();
    size_t start = 0;
    while (start <= text.size()) {
      const auto comma = std::min(text.find(',', start), text.size());
      auto piece = trimmed(std::string_view(text).substr(start, comma - start));
      if (!piece.empty()) out.push_back(std::move(piece));
      start = comma + 1;
    }
  } else if (value->is_array()) {
    for (const auto& element : *value) {
      if (!element.is_string()) throwTypeError("metrics", "a list of texts", element);
      out.push_back(element.get<std::string>());
    }
  }
  return out;
}

DateTimeRange readDateRange(const Json& args, const Clock& clock, Json& rangeMap) {
  auto it = args.find("dateRange");
  const Json value = it == args.end() ? Json(nullptr) : *it;
  // A missing range is an empty map here; the start/end check below then names what is missing.
  const auto coerced = value.is_null() ? std::optional<Json>(Json::object()) : tryCoerceKestrunDateRangeArg(value);
  if (!coerced) throw ArgumentError(describeInvalidKestrunDateRange(value));
  rangeMap = *coerced;
  auto type = rangeMap.find("type");
  if (type == rangeMap.end() || (type->is_string() && type->get<std::string>() == "custom")) {
    const auto start = optionalText(rangeMap, "start");
    const auto end = optionalText(rangeMap, "end");
    if (!start || !end)
      throw ArgumentError(R"(Date range must have either a predefined "type" or both "start" and "end" fields)");
    const auto s = DateTime::tryParse(*start);
    const auto e = DateTime::tryParse(*end);
    if (!s || !e) throw ArgumentError(R"(Invalid date format. Use ISO8601 format (e.g., "2025-01-01T00:00:00Z"))");
    if (e->isBefore(*s)) throw ArgumentError("End date cannot be before start date");
    return {*s, *e};
  }
  if (!type->is_string()) throwTypeError("dateRange.type", "a text", *type);
  KestrunTimeRange range;
  range.type = attemptToParseEnum<KestrunTimeRangeQuickSelection>(type->get<std::string>(),
                                                                  KestrunTimeRangeQuickSelection::pastRolling28Days);
  return range.toDateTimeRange(false, clock);
}

// Models sometimes write `"key":="value"`.
std::string cleanupModelFiltersString(const std::string& text) {
  static const std::regex colonEquals(R"(:\s*=\s*")");
  return std::regex_replace(text, colonEquals, ":\"");
}

std::vector<KestrunFilter> parseFilters(const Json& value) {
  Json decoded = value;
  if (value.is_string()) {
    const auto text = value.get<std::string>();
    decoded = Json::parse(text, nullptr, false);
    if (decoded.is_discarded()) {
      try {
        decoded = Json::parse(cleanupModelFiltersString(text));
      } catch (const std::exception& e) {
        // Running without the asked filter would return a wrong answer as a valid one.
        LogManager::logger().error("Error parsing filters", std::string(e.what()));
        throw ArgumentError(std::string("Invalid filters format: ") + e.what());
      }
    }
  }
  try {
    if (!decoded.is_array()) decoded = Json::array({decoded});
    std::vector<KestrunFilter> out;
    for (const auto& element : decoded) {
      if (!element.is_object()) throwTypeError("filters", "a list of filter maps", element);
      out.push_back(KestrunFilter::fromMap(element));
    }
    return out;
  } catch (const std::exception& e) {
    LogManager::logger().error("Error parsing filters", std::string(e.what()));
    throw ArgumentError(std::string("Invalid filters format: ") + e.what());
  }
}

bool filtersAbsent(const Json& args) {
  auto it = args.find("filters");
  if (it == args.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  const auto text = trimmed(it->get<std::string>());
  return text.empty() || text == "{}";
}

void ensureIntegrationFilter(std::vector<KestrunFilter>& filters, const IntegrationSet& integrations,
                             const Clock& clock) {
  if (integrations.ordered.empty()) return;
  if (std::any_of(filters.begin(), filters.end(), [](const auto& f) { return f.metric() == "integration"; })) return;
  std::vector<Json> values(integrations.ordered.begin(), integrations.ordered.end());
  filters.emplace_back("integration", QuerableItemFilterComparison::equal, std::move(values),
                       "auto_integration_filter_" + std::to_string(clock.now().microsecondsSinceEpoch()));
}

RollupTimeframe parseRollupTimeframe(const std::string& text) {
  static const std::vector<std::pair<std::string_view, RollupTimeframe>> names = {
      {"record", RollupTimeframe::record}, {"second", RollupTimeframe::second},
      {"fivesecond", RollupTimeframe::fiveSecond}, {"5second", RollupTimeframe::fiveSecond},
      {"min", RollupTimeframe::min}, {"minute", RollupTimeframe::min},
      {"fivemin", RollupTimeframe::fiveMin}, {"5min", RollupTimeframe::fiveMin},
      {"hour", RollupTimeframe::hour}, {"day", RollupTimeframe::day},
      {"week", RollupTimeframe::week}, {"month", RollupTimeframe::month},
      {"year", RollupTimeframe::year}};
  const auto lower = asciiLower(text);
  for (const auto& [name, value] : names)
    if (name == lower) return value;
  throw ArgumentError("Invalid rollup timeframe: " + text +
                      ". Supported timeframes: record, second, fiveSecond, min, fiveMin, hour, day, week, month, year");
}

RollupType parseRollupType(const std::string& text) {
  static const std::vector<std::pair<std::string_view, RollupType>> names = {
      {"avg", RollupType::avg}, {"average", RollupType::avg}, {"min", RollupType::min},
      {"minimum", RollupType::min}, {"max", RollupType::max}, {"maximum", RollupType::max},
      {"sum", RollupType::sum}, {"count", RollupType::count}};
  const auto lower = asciiLower(text);
  for (const auto& [name, value] : names)
    if (name == lower) return value;
  throw ArgumentError("Invalid rollup type: " + text + ". Supported types: avg, min, max, sum, count");
}

OrderType parseOrderDirection(const std::string& text) {
  const auto lower = asciiLower(text);
  if (lower == "asc" || lower == "ascending") return OrderType::ascending;
  if (lower == "desc" || lower == "descending") return OrderType::descending;
  throw ArgumentError("Invalid orderDirection: " + text + ". Supported: asc, desc");
}

bool isLongDateRange(const DateTimeRange& range, const Json& rangeMap) {
  static const std::set<std::string, std::less<>> longTypes = {"currentCalendarYear", "previousCalendarYear",
                                                               "pastRolling365Days", "allTime"};
  if (auto type = rangeMap.find("type"); type != rangeMap.end() && type->is_string() &&
                                         longTypes.contains(type->get<std::string>()))
    return true;
  const auto days = std::chrono::floor<std::chrono::days>(range.end.difference(range.start)).count();
  return days > 60;
}

bool isDateTimeField(const std::string& name) {
  const auto lower = asciiLower(name);
  auto endsWith = [&](std::string_view suffix) {
    return lower.size() >= suffix.size() && lower.compare(lower.size() - suffix.size(), suffix.size(), suffix) == 0;
  };
  return lower == "date" || lower == "datetime" || lower == "timestamp" || lower.rfind("date_", 0) == 0 ||
         endsWith("_date") || endsWith("_time") || lower.find("time") != std::string::npos;
}

Json filterOutputFields(const std::vector<Json>& rows, const std::vector<std::string>& metrics) {
  Json out = Json::array();
  for (const auto& row : rows) {
    Json trimmed = Json::object();
    for (const auto& [key, value] : row.items())
      if (isDateTimeField(key)) trimmed[key] = value;
    for (const auto& metric : metrics)
      if (auto it = row.find(metric); it != row.end() && !trimmed.contains(metric)) trimmed[metric] = *it;
    for (const char* key : {"id", "source", "type"})
      if (auto it = row.find(key); it != row.end() && !trimmed.contains(key)) trimmed[key] = *it;
    out.push_back(std::move(trimmed));
  }
  return out;
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const auto& item : items) out += (out.empty() ? "" : ", ") + item;
  return "[" + out + "]";
}

}  // namespace

Json metricQueryToolWith(const KestrunMetricQueryFn& query, const Clock& clock, const Json& arguments) {
  auto& log = LogManager::logger();
  try {
    const Json& args = arguments.is_object() ? arguments : Json::object();
    const auto requested = readMetricList(args);
    if (requested.empty())
      throw ArgumentError("Metrics list cannot be empty (provide `metrics` or legacy `variables`)");
    IntegrationSet integrations;
    std::vector<std::string> metrics;
    for (const auto& text : requested) {
      auto normalized = normalizeMetricPath(text);
      if (normalized.path.empty()) continue;
      if (normalized.integration) integrations.add(*normalized.integration);
      metrics.push_back(std::move(normalized.path));
    }

    Json rangeMap;
    const auto range = readDateRange(args, clock, rangeMap);

    MetricQueryOptions options;
    std::vector<KestrunFilter> filters;
    if (!filtersAbsent(args)) filters = parseFilters(args.at("filters"));
    for (auto& filter : filters) {
      auto normalized = normalizeMetricPath(filter.metric());
      if (!normalized.integration) continue;
      integrations.add(*normalized.integration);
      filter = filter.copyWith({.metric = normalized.path});
    }
    ensureIntegrationFilter(filters, integrations, clock);

    if (auto limit = args.find("limit"); limit != args.end() && !limit->is_null()) {
      if (!limit->is_number_integer()) throwTypeError("limit", "a whole number", *limit);
      options.limit = limit->get<int64_t>();
    }
    if (const auto orderBy = optionalText(args, "orderBy")) {
      auto normalized = normalizeMetricPath(*orderBy);
      if (normalized.integration) {
        integrations.add(*normalized.integration);
        ensureIntegrationFilter(filters, integrations, clock);
      }
      options.orderBy = normalized.path;
    }
    if (const auto direction = optionalText(args, "orderDirection"))
      options.orderDirection = parseOrderDirection(*direction);

    if (auto rollup = args.find("rollup"); rollup != args.end() && !rollup->is_null()) {
      if (!rollup->is_object()) throwTypeError("rollup", "a map", *rollup);
      if (const auto type = optionalText(*rollup, "type")) options.rollupType = parseRollupType(*type);
      if (const auto timeframe = optionalText(*rollup, "timeframe"))
        options.rollupTimeframe = parseRollupTimeframe(*timeframe);
    } else {
      if (const auto type = optionalText(args, "rollupType")) options.rollupType = parseRollupType(*type);
      if (const auto timeframe = optionalText(args, "rollupTimeframe"))
        options.rollupTimeframe = parseRollupTimeframe(*timeframe);
    }
    // Many metrics over a long range would flood the model with daily rows.
    if (!options.rollupType && !options.rollupTimeframe && metrics.size() >= 2 && isLongDateRange(range, rangeMap)) {
      options.rollupTimeframe = RollupTimeframe::week;
      options.rollupType = RollupType::avg;
      log.info("Auto-applying weekly average rollup for long date range query with " +
               std::to_string(metrics.size()) + " metrics");
    }
    if (!filters.empty()) options.filters = filters;

    std::string described = "Executing Kestrun query with metrics: " + joined(metrics) +
                            ", inferredIntegrations: " + joined(integrations.ordered) +
                            ", dateRange: " + range.start.toIso8601String() + " to " + range.end.toIso8601String();
    if (options.rollupType) described += ", rollupType: " + std::string(toName(*options.rollupType));
    if (options.rollupTimeframe) described += ", rollupTimeframe: " + std::string(toName(*options.rollupTimeframe));
    log.debug(described);

    const auto rows = query(metrics, range, options);
    log.debug("Kestrun query returned " + std::to_string(rows.size()) + " data points");
    return filterOutputFields(rows, metrics);
  } catch (const std::exception& e) {
    log.error("Error executing Kestrun query", std::string(e.what()));
    throw;
  }
}

Json metricQueryTool(const Json& arguments) {
  return metricQueryToolWith(
      [](const auto& variables, const auto& range, const auto& options) {
        return kestrunMetricQuery(variables, range, options);
      },
      kestrun::clock(), arguments);
}

}  // namespace kestrun::agent
