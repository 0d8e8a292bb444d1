#include "core/metric_query/kestrun_metric_query.h"

#include <algorithm>
#include <exception>
#include <nlohmann/json.hpp>

#include "core/data/filter/row_date_time.h"
#include "core/data/filter/row_map_filter.h"
#include "core/features/custom_metrics/custom_metric.h"
#include "core/features/training/sessions/custom_scripts.h"
#include "core/kernel/errors.h"
#include "core/kernel/service_container.h"
#include "core/kernel/task_pool.h"
#include "core/logging/kestrun_logger.h"
#include "core/metric_query/compute_with_fallback.h"
#include "core/metric_query/metric_domain_queries.h"
#include "core/metric_query/metric_query_cache.h"
#include "core/metric_query/metric_query_post_process.h"
#include "core/metric_query/metric_query_services.h"
#include "core/metric_query/metric_query_tags.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {
namespace {

using Rows = std::vector<Json>;

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Texts in insertion order, each once.
class OrderedNames {
 public:
  void add(std::string name) {
    if (!has(name)) items_.push_back(std::move(name));
  }
  bool has(std::string_view name) const { return std::find(items_.begin(), items_.end(), name) != items_.end(); }
  template <class Pred>
  void removeIf(Pred pred) {
    items_.erase(std::remove_if(items_.begin(), items_.end(), pred), items_.end());
  }
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
};

std::string joined(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) out += (i ? std::string(separator) : std::string()) + items[i];
  return out;
}

// The domain of a queried key: "custom" for any key containing it, "wellness", else the first dotted part.
std::string queryDomainOf(const std::string& variable) {
  if (contains(variable, "custom")) return "custom";
  if (variable.starts_with("wellness.")) return "wellness";
  return variable.substr(0, variable.find('.'));
}

Json realOrNull(const std::optional<int>& v) { return v ? Json(static_cast<double>(*v)) : Json(); }

Rows wellnessRows(const std::vector<std::string>& keys, const DateTimeRange& range, const ReadinessRangeQuery& readiness) {
  Rows rows;
  if (!readiness) return rows;
  try {
    for (const auto& day : readiness(range)) {
      Json row = Json::object();
      const auto f = day.date.fields();
      row["date"] = rowDateTime(DateTime::local(f.year, f.month, f.day));
      for (const auto& key : keys) {
        if (key == "wellness.readiness_score")
          row[key] = static_cast<double>(day.score);
        else if (key == "wellness.readiness_sleep")
          row[key] = realOrNull(day.sleep);
        else if (key == "wellness.readiness_hrv")
          row[key] = realOrNull(day.hrv);
        else if (key == "wellness.readiness_rhr")
          row[key] = realOrNull(day.restingHr);
        else if (key == "wellness.readiness_tsb")
          row[key] = realOrNull(day.tsb);
        else if (key == "wellness.readiness_confidence")
          row[key] = day.confidence;
      }
      rows.push_back(std::move(row));
    }
  } catch (const std::exception& e) {
    getLogger().warning("Could not compute readiness range for " + range.toString(), e.what());
  }
  return rows;
}

// The custom metrics a query names: definitions, dependency walk and evaluation.
struct CustomPart {
  std::vector<CustomMetric> metrics;

  const CustomMetric* find(const std::string& name) const {
    auto it = std::find_if(metrics.begin(), metrics.end(), [&](const CustomMetric& m) { return m.name == name; });
    return it == metrics.end() ? nullptr : &*it;
  }
};

class QueryRun {
 public:
  QueryRun(const MetricQueryServices& services, std::vector<std::string> variables, const DateTimeRange& range,
           const MetricQueryOptions& options)
      : s_(services), variables_(std::move(variables)), range_(range), o_(options) {}

  Rows run() {
    const auto integrations = extractIntegrationsFromFilters(o_.filters);
    if (!integrations.empty()) integrations_ = integrations;
    std::vector<KestrunFilter> tagFilters, regularFilters;
    for (const auto& f : o_.filters.value_or(std::vector<KestrunFilter>{}))
      (f.metric().ends_with("tags") ? tagFilters : regularFilters).push_back(f);

    for (const auto& v : variables_) domains_.add(queryDomainOf(v));
    const bool customQueried = domains_.has("custom");
    if (customQueried) resolveCustomMetrics();

    for (const auto& v : variables_)
      if (!isCustomMetric(v)) queryVariables_.push_back(v);
    for (const auto& f : o_.filters.value_or(std::vector<KestrunFilter>{})) queryVariables_.push_back(f.metric());
    if (o_.groupBy) queryVariables_.push_back(*o_.groupBy);

    addDomainQueries();
    Rows rows = awaitPending();
    rows = postProcess(std::move(rows), tagFilters, regularFilters);
    if (customQueried) rows = evaluateCustomMetrics(std::move(rows));
    if (o_.limit && rows.size() > static_cast<size_t>(*o_.limit)) rows.resize(static_cast<size_t>(*o_.limit));
    return rows;
  }

 private:
  bool customSupported() const { return s_.customMetrics && s_.customMetricSupport; }

  void resolveCustomMetrics() {
    if (customSupported()) custom_.metrics = s_.customMetrics->getCustomMetrics();
    std::vector<std::string> customVariables;
    for (const auto& v : variables_)
      if (contains(v, "custom")) customVariables.push_back(v);

    std::vector<std::string> undefined;
    std::vector<const CustomMetric*> calculations;
    std::vector<std::string> manualNames;
    for (const auto& v : customVariables) {
      const CustomMetric* m = custom_.find(v);
      if (!m) {
        undefined.push_back(v);
      } else if (m->type == CustomMetricType::calculation) {
        calculations.push_back(m);
      } else if (m->type == CustomMetricType::manualInput) {
        manualNames.push_back(m->name);
      }
    }
    if (!undefined.empty())
      getLogger().warning("kestrunMetricQuery: no CustomMetric defined for id(s): " + joined(undefined, ", ") +
                          ", skipping those names");
    for (const CustomMetric* m : calculations)
      for (auto& v : s_.customMetricSupport->extractVariables(m->expression)) {
        domains_.add(getDomainTypeStringFromMetric(v));
        variables_.push_back(std::move(v));
      }
    domains_.removeIf([](const std::string& d) { return contains(d, "custom"); });

    pending_.push_back([support = s_.customMetricSupport, range = range_, manualNames] {
      return support ? support->manualInputValuesForRange(range.start, range.end, manualNames) : Rows{};
    });

    std::vector<CustomKestrunScript> scripts;
    if (customSupported() && s_.customScripts) scripts = s_.customScripts->getScripts();
    std::vector<std::string> work;
    for (const auto& v : variables_)
      if (isCustomMetric(v) && std::find(work.begin(), work.end(), v) == work.end()) work.push_back(v);
    std::vector<std::string> visited;
    while (!work.empty()) {
      const std::string name = work.front();
      work.erase(work.begin());
      if (std::find(visited.begin(), visited.end(), name) != visited.end()) continue;
      visited.push_back(name);
      const CustomMetric* m = custom_.find(name);
      if (!m || m->type != CustomMetricType::script || !m->scriptId) continue;
      auto script = std::find_if(scripts.begin(), scripts.end(),
                                 [&](const CustomKestrunScript& sc) { return sc.id == *m->scriptId; });
      if (script == scripts.end()) continue;
      for (const auto& used : script->usedMetrics) {
        if (isCustomMetric(used)) {
          if (std::find(work.begin(), work.end(), used) == work.end()) work.push_back(used);
        } else {
          variables_.push_back(used);
          domains_.add(getDomainTypeStringFromMetric(used));
        }
      }
    }
  }

  bool anyVariableContains(std::initializer_list<std::string_view> parts) const {
    return std::any_of(variables_.begin(), variables_.end(), [&](const std::string& v) {
      return std::any_of(parts.begin(), parts.end(), [&](std::string_view p) { return contains(v, p); });
    });
  }

  MetricDomainQuery source(std::string_view name) const {
    return s_.domains ? s_.domains->query(name) : MetricDomainQuery();
  }

  void addSourceQuery(std::string_view name, MetricDomainQueryArgs args) {
    if (auto query = source(name)) pending_.push_back([query, args = std::move(args)] { return query(args); });
  }

  // The fixed fan-out: which source answers a domain and which arguments it gets.
  void addDomainQueries() {
    for (const auto& domain : domains_.items()) {
      MetricDomainQueryArgs args{range_.start, range_.end, {}, std::nullopt, false};
      if (domain == "sleep") {
        args.variables = queryVariables_;
        args.integrations = integrations_;
        args.getSamples = anyVariableContains({"hr_samples", "hrv_samples"});
        addSourceQuery("sleep", std::move(args));
      } else if (domain == "training" || domain == "stress") {
        args.variables = queryVariables_;
        args.integrations = integrations_;
        addSourceQuery(domain, std::move(args));
      } else if (domain == "activity") {
        args.variables = queryVariables_;
        args.integrations = integrations_;
        args.getSamples = !requiredSampleColumnsForActivityQuery(variables_).empty();
        addSourceQuery("activity", std::move(args));
      } else if (domain == "apple_health" || domain == "body") {
        args.variables = queryVariables_;
        addSourceQuery("apple_health", std::move(args));
      } else if (domain == "sensing") {
        addSourceQuery("sensing", std::move(args));
      } else if (domain == "wellness") {
        std::vector<std::string> keys;
        for (const auto& v : variables_)
          if (v.starts_with("wellness.")) keys.push_back(v);
        pending_.push_back([keys, range = range_, readiness = s_.domains ? s_.domains->readiness()
                                                                         : ReadinessRangeQuery()] {
          return wellnessRows(keys, range, readiness);
        });
      }
    }

    const auto sport = extractSportTypeFromFilters(o_.filters);
    if (sport && anyVariableContains({"optimal_hr_zone"}))
      if (auto optimal = s_.domains ? s_.domains->optimalHrZone() : OptimalHrZoneQuery())
        pending_.push_back([optimal, sport = *sport, range = range_]() -> Rows {
          try {
            return optimal(sport, range.start, range.end);
          } catch (const std::exception& e) {
            getLogger().error("Failed to query optimal HR zone metric", e.what());
            return {};
          }
        });

    if (domains_.has("activity") && integrations_ &&
        std::find(integrations_->begin(), integrations_->end(), "apple_health") != integrations_->end())
      addSourceQuery("apple_health", {range_.start, range_.end, queryVariables_, std::nullopt, false});
  }

  // Every pending query runs to its end; the first failure in pending order fails the whole query.
  Rows awaitPending() {
    std::vector<Rows> results(pending_.size());
    std::vector<std::exception_ptr> errors(pending_.size());
    std::vector<std::function<void()>> tasks;
    tasks.reserve(pending_.size());
    for (size_t i = 0; i < pending_.size(); ++i)
      tasks.push_back([&, i] {
        try {
          results[i] = pending_[i]();
        } catch (...) {
          errors[i] = std::current_exception();
        }
      });
    runConcurrently(s_.workerPool ? s_.workerPool.get() : &globalTaskPool(), std::move(tasks));
    for (const auto& e : errors)
      if (e) std::rethrow_exception(e);
    return mapMetricQueryResults(std::move(results));
  }

  Rows postProcess(Rows rows, const std::vector<KestrunFilter>& tagFilters,
                   const std::vector<KestrunFilter>& regularFilters) {
    TaskPool* pool = s_.workerPool.get();
    const bool offload = shouldOffloadMetricQueryPostProcess(o_.expandSamples, rows.size(), variables_);
    std::optional<std::vector<KestrunFilter>> regular;
    if (o_.filters) regular = regularFilters;
    const bool tagPath = !tagFilters.empty() || std::any_of(queryVariables_.begin(), queryVariables_.end(),
                                                            [](const std::string& v) {
                                                              return v == "tags" || v.ends_with(".tags");
                                                            });
    if (!tagPath)
      return computeWithFallback(pool, "kestrunMetricQuery post-process",
                                 MetricQueryNoTagsInput{o_.expandSamples, std::move(rows), variables_, o_.orderBy,
                                                        o_.orderDirection, o_.performDateCombining, std::move(regular),
                                                        o_.rollupTimeframe, o_.rollupType},
                                 metricQueryPostProcessNoTags, offload);

    rows = computeWithFallback(pool, "kestrunMetricQuery stage A",
                               MetricQueryStageAInput{o_.expandSamples, std::move(rows), variables_, std::move(regular)},
                               metricQueryPostProcessStageA, offload);
    rows = enrichMetricRowsWithTags(std::move(rows), s_.tags.get());
    if (!tagFilters.empty()) rows = applyFiltersToMaps(rows, tagFilters);
    const bool offloadC = offload || rows.size() > kMetricQueryOffloadRowThreshold;
    return computeWithFallback(pool, "kestrunMetricQuery stage C",
                               MetricQueryStageCInput{std::move(rows), o_.orderBy, o_.orderDirection,
                                                      o_.performDateCombining, o_.rollupTimeframe, o_.rollupType},
                               metricQueryPostProcessStageC, offloadC);
  }

  Rows evaluateCustomMetrics(Rows rows) {
    if (!customSupported()) return rows;
    std::vector<std::string> selected;
    for (const auto& v : variables_) {
      if (!isCustomMetric(v)) continue;
      const CustomMetric* m = custom_.find(v);
      if (m && m->type != CustomMetricType::manualInput) selected.push_back(v);
    }
    if (selected.empty()) return rows;
    rows = s_.customMetricSupport->evaluateTemporalMetricsForDateRange(*s_.customMetrics, selected, range_, rows);
    if (o_.orderBy) orderMapsBy(*o_.orderBy, o_.orderDirection, rows);
    return rows;
  }

  const MetricQueryServices& s_;
  std::vector<std::string> variables_;
  DateTimeRange range_;
  const MetricQueryOptions& o_;
  std::optional<std::vector<std::string>> integrations_;
  OrderedNames domains_;
  CustomPart custom_;
  std::vector<std::string> queryVariables_;
  std::vector<std::function<Rows()>> pending_;
};

}  // namespace

std::vector<Json> kestrunMetricQuery(const std::vector<std::string>& variables, const DateTimeRange& range,
                                     const MetricQueryOptions& options) {
  return kestrunMetricQueryWith(MetricQueryServices::fromContainer(ServiceContainer::instance()), variables, range,
                                options);
}

std::vector<Json> kestrunMetricQueryWith(const MetricQueryServices& services, const std::vector<std::string>& variables,
                                         const DateTimeRange& range, const MetricQueryOptions& options) {
  if (options.limit && *options.limit < 0) throw ArgumentError("The limit of a metric query must not be negative");
  // The caller's list is never changed: the run extends its own copy.
  auto runQuery = [&] { return QueryRun(services, variables, range, options).run(); };
  const auto key = MetricQueryCacheKey::from(variables, range, options);
  if (!options.bypassCache && services.cache) return services.cache->getOrCompute(runQuery, key);
  const int64_t revision = services.cache ? services.cache->revision() : 0;
  auto rows = runQuery();
  if (options.bypassCache && services.cache) services.cache->putResult(key, rows, revision);
  return rows;
}

std::vector<std::string> extractIntegrationsFromFilters(const std::optional<std::vector<KestrunFilter>>& filters) {
  std::vector<std::string> out;
  if (!filters) return out;
  for (const auto& f : *filters) {
    if (f.metric() != "integration" || f.comparison() != QuerableItemFilterComparison::equal) continue;
    for (const auto& v : f.values())
      if (v.is_string() && std::find(out.begin(), out.end(), v.get<std::string>()) == out.end())
        out.push_back(v.get<std::string>());
  }
  return out;
}

std::optional<std::string> extractSportTypeFromFilters(const std::optional<std::vector<KestrunFilter>>& filters) {
  if (!filters) return std::nullopt;
  for (const auto& f : *filters) {
    if ((f.metric() != "type" && f.metric() != "training.type") ||
        f.comparison() != QuerableItemFilterComparison::equal)
      continue;
    for (const auto& v : f.values())
      if (v.is_string()) return v.get<std::string>();
  }
  return std::nullopt;
}

std::set<ActivitySampleColumn> requiredSampleColumnsForActivityQuery(const std::vector<std::string>& variables) {
  std::set<ActivitySampleColumn> columns;
  for (const auto& v : variables) {
    if (contains(v, "activity.hr_samples") || contains(v, "activity.hr_")) columns.insert(ActivitySampleColumn::hr);
    if (contains(v, "activity.step_samples") || contains(v, "activity.steps"))
      columns.insert(ActivitySampleColumn::steps);
    if (contains(v, "activity.met_samples") || contains(v, "activity.met")) columns.insert(ActivitySampleColumn::met);
    if (contains(v, "activity.activity_class")) columns.insert(ActivitySampleColumn::activityClass);
    if (contains(v, "activity.zone_index") || contains(v, "activity.zone_duration")) {
      columns.insert(ActivitySampleColumn::zoneIndex);
      columns.insert(ActivitySampleColumn::zoneDuration);
    }
  }
  return columns;
}

}  // namespace kestrun
