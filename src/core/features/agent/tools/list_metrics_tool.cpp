#include "core/features/agent/tools/list_metrics_tool.h"

#include <algorithm>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

#include "core/common/enum_names.h"
#include "core/common/text.h"
#include "core/kernel/errors.h"
#include "core/logging/kestrun_logger.h"
#include "core/metric_catalogue/metric_units.h"
#include "core/metric_catalogue/queryable_metrics_provider.h"
#include "core/metric_query/kestrun_variable_string.h"

namespace kestrun::agent {
namespace {

std::optional<std::string> listMetricsTextArg(const Json& args, const char* key) {
  auto it = args.find(key);
  if (it == args.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) throw TypeError(std::string("\"") + key + "\" must be a text, got " + it->type_name());
  return it->get<std::string>();
}

std::string domainOf(const std::string& variable) { return variable.substr(0, variable.find('.')); }

Json sortedIntegrations(const KestrunQuerableMetric& metric) {
  std::vector<std::string> sorted = metric.supportedIntegrations;
  std::sort(sorted.begin(), sorted.end());
  return Json(sorted);
}

Json rollupNames(const KestrunQuerableMetric& metric) {
  Json out = Json::array();
  for (auto type : validRollupTypes(metric)) out.push_back(std::string(toName(type)));
  return out;
}

bool hasDataFor(const MetricCatalogueView& catalogue, const std::string& variable) {
  auto it = catalogue.availability.find(variable);
  return it != catalogue.availability.end() && it->second;
}

Json metricDetail(const MetricCatalogueView& catalogue, const std::string& key) {
  const auto found = std::find_if(catalogue.allMetrics.begin(), catalogue.allMetrics.end(),
                                  [&](const auto& m) { return m.variable == key; });
  if (found == catalogue.allMetrics.end()) {
    return Json{{"found", false},
                {"metric", key},
                {"message", "No metric named \"" + key +
                                "\" exists. Call list_metrics without a metric arg to discover available keys."}};
  }
  const auto& m = *found;
  const auto unit = metricUnitFor(m.variable, m.kind);
  Json detail = Json::object();
  detail["variable"] = m.variable;
  detail["description"] = m.description;
  detail["kind"] = std::string(toName(m.kind));
  detail["unit"] = std::string(toName(unit));
  detail["unitSymbol"] = std::string(metricUnitSymbol(unit));
  detail["isIntraDay"] = m.isIntraDay;
  detail["isCategorizable"] = m.kind == MetricKind::dimension;
  detail["producedByKestrun"] = m.producedByKestrun;
  detail["hasData"] = hasDataFor(catalogue, m.variable);
  detail["integrations"] = sortedIntegrations(m);
  detail["validRollups"] = rollupNames(m);
  if (!m.childMetrics.empty()) detail["childMetrics"] = m.childMetrics;
  return Json{{"found", true}, {"metric", std::move(detail)}};
}

}  // namespace

Json listMetricsToolWith(const MetricCatalogueView& catalogue, const Json& arguments) {
  const Json& args = arguments.is_object() ? arguments : Json::object();
  const auto domain = asciiLower(listMetricsTextArg(args, "domain").value_or(""));
  const auto integration = asciiLower(listMetricsTextArg(args, "integration").value_or(""));
  const auto search = asciiLower(listMetricsTextArg(args, "search").value_or(""));
  const auto metric = trimmed(listMetricsTextArg(args, "metric").value_or(""));
  bool onlyAvailable = true;
  if (auto it = args.find("onlyAvailable"); it != args.end() && !it->is_null()) {
    if (!it->is_boolean()) throw TypeError(std::string("\"onlyAvailable\" must be a boolean, got ") + it->type_name());
    onlyAvailable = it->get<bool>();
  }
  if (!metric.empty()) return metricDetail(catalogue, metric);

  std::vector<const KestrunQuerableMetric*> listed;
  for (const auto& m : onlyAvailable ? catalogue.availableMetrics : catalogue.allMetrics) {
    if (!domain.empty() && asciiLower(domainOf(m.variable)) != domain) continue;
    if (!integration.empty() &&
        std::none_of(m.supportedIntegrations.begin(), m.supportedIntegrations.end(),
                     [&](const auto& i) { return asciiLower(i) == integration; }))
      continue;
    if (!search.empty() && asciiLower(m.variable).find(search) == std::string::npos &&
        asciiLower(m.description).find(search) == std::string::npos)
      continue;
    listed.push_back(&m);
  }

  Json domains = Json::object();
  std::set<std::string> active;
  int totalAvailable = 0;
  int totalMetrics = 0;
  std::vector<std::string> order;
  for (const auto* m : listed) {
    const auto d = domainOf(m->variable);
    if (!domains.contains(d)) {
      order.push_back(d);
      domains[d] = Json{{"metrics", Json::array()}, {"available", 0}, {"total", 0}};
    }
    const bool hasData = hasDataFor(catalogue, m->variable);
    Json entry = Json::object();
    entry["variable"] = m->variable;
    entry["description"] = m->description;
    entry["hasData"] = hasData;
    entry["integrations"] = hasData ? sortedIntegrations(*m) : Json::array();
    entry["isIntraDay"] = m->isIntraDay;
    entry["isCategorizable"] = m->kind == MetricKind::dimension;
    entry["kind"] = std::string(toName(m->kind));
    entry["unit"] = std::string(toName(metricUnitFor(m->variable, m->kind)));
    entry["producedByKestrun"] = m->producedByKestrun;
    entry["validRollups"] = rollupNames(*m);
    for (const auto& i : entry["integrations"]) active.insert(i.get<std::string>());
    domains[d]["metrics"].push_back(std::move(entry));
  }
  for (const auto& d : order) {
    const int available = int(domains[d]["metrics"].size());
    const int total = int(std::count_if(catalogue.allMetrics.begin(), catalogue.allMetrics.end(),
                                        [&](const auto& m) { return m.variable.rfind(d + ".", 0) == 0; }));
    domains[d]["available"] = available;
    domains[d]["total"] = total;
    totalAvailable += available;
    totalMetrics += total;
  }
  return Json{{"domains", std::move(domains)},
              {"totalAvailable", totalAvailable},
              {"totalMetrics", totalMetrics},
              {"activeIntegrations", Json(std::vector<std::string>(active.begin(), active.end()))}};
}

Json listMetricsTool(const Json& arguments) {
  try {
    auto& provider = QueryableMetricsProvider::instance();
    if (!provider.isInitialized()) provider.initialize().waitForFinished();
    const auto state = provider.state();
    return listMetricsToolWith({state->allMetrics, state->availableMetrics, state->metricAvailability}, arguments);
  } catch (const std::exception& e) {
    LogManager::logger().error("Error in listMetricsTool", std::string(e.what()));
    throw;
  }
}

}  // namespace kestrun::agent
