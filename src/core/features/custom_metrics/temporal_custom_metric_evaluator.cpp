#include "core/features/custom_metrics/temporal_custom_metric_evaluator.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <unordered_map>

#include "core/common/data_points.h"
#include "core/common/date_helpers.h"
#include "core/common/text.h"
#include "core/data/filter/row_date_time.h"
#include "core/data/filter/row_map_filter.h"
#include "core/kernel/service_container.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

template <class T>
std::shared_ptr<T> localOnlyOrDefault() {
  auto& c = ServiceContainer::instance();
  if (auto tagged = c.tryFind<T>("local-only")) return tagged;
  return c.tryFind<T>();
}

// The local calendar day of a row, as the text rows carry it ("2024-03-15T00:00:00.000").
std::optional<std::string> dayKeyOf(const Json& row) {
  if (!row.is_object()) return std::nullopt;
  try {
    const auto time = getSuitableDateTimeFromDataPoint(row);
    if (!time) return std::nullopt;
    return rowDateTime(dateOnly(*time)).get<std::string>();
  } catch (const std::exception&) {
    return std::nullopt;  // a date text that does not parse: no day
  }
}

std::string dayKeyOf(const DateTime& time) { return rowDateTime(dateOnly(time)).get<std::string>(); }

// The days of [start, end): the first is the start's calendar day (kept at the start's time of day), each
// next one the same wall-clock time a calendar day later.
std::vector<DateTime> daysOf(const DateTimeRange& range) {
  std::vector<DateTime> days;
  for (DateTime day = range.start; day.isBefore(range.end); day = day.addDays(1)) days.push_back(day);
  return days;
}

// Day rows in insertion order, found by day key.
class DayRows {
 public:
  void merge(const std::string& key, const Json& entries) {
    Json& row = rowFor(key);
    for (const auto& [k, v] : entries.items()) row[k] = v;
  }
  void addEmptyDay(const std::string& key) {
    if (index_.count(key)) return;
    index_.emplace(key, rows_.size());
    rows_.push_back(Json{{"date", key}});
  }
  Json* find(const std::string& key) {
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &rows_[it->second];
  }
  std::vector<Json>& rows() { return rows_; }

 private:
  Json& rowFor(const std::string& key) {
    const auto it = index_.find(key);
    if (it != index_.end()) return rows_[it->second];
    index_.emplace(key, rows_.size());
    rows_.push_back(Json::object());
    return rows_.back();
  }
  std::vector<Json> rows_;
  std::unordered_map<std::string, size_t> index_;
};

DayRows dayRowsOf(const std::vector<Json>& dataPoints, const DateTimeRange& range) {
  DayRows rows;
  for (const auto& point : dataPoints)
    if (const auto key = dayKeyOf(point)) rows.merge(*key, point);
  for (const auto& day : daysOf(range)) rows.addEmptyDay(dayKeyOf(day));
  return rows;
}

const CustomMetric* metricNamed(const std::vector<CustomMetric>& metrics, const std::string& name) {
  const auto it = std::find_if(metrics.begin(), metrics.end(), [&](const CustomMetric& m) { return m.name == name; });
  return it == metrics.end() ? nullptr : &*it;
}

const CustomKestrunScript* scriptOf(const std::vector<CustomKestrunScript>& scripts, const CustomMetric& metric) {
  if (!metric.scriptId) return nullptr;
  const auto it = std::find_if(scripts.begin(), scripts.end(),
                               [&](const CustomKestrunScript& s) { return s.id == *metric.scriptId; });
  return it == scripts.end() ? nullptr : &*it;
}

std::vector<CustomMetric> requestedMetrics(const std::vector<CustomMetric>& all, const std::vector<std::string>& names) {
  std::vector<CustomMetric> requested;
  for (const auto& m : all)
    if (std::find(names.begin(), names.end(), m.name) != names.end()) requested.push_back(m);
  return requested;
}

std::string joinedTexts(const std::vector<std::string>& items, std::string_view separator) {
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) out += separator;
    out += items[i];
  }
  return out;
}

std::string listText(const std::vector<std::string>& items) { return "[" + joinedTexts(items, ", ") + "]"; }

// The metric's own name gets the value of the script's first result variable that its expression names.
void mapMetricName(const CustomMetric& metric, const CustomKestrunScript& script, const Json& source, Json& target) {
  if (!isCustomMetric(metric.name) || metric.expression.empty() || !source.is_object()) return;
  const std::string bare = CustomMetricNameUtils::withoutPrefix(metric.expression);
  for (const auto& result : script.resultQuerableVariables) {
    if (result.variable == bare && source.contains(result.variable)) {
      target[metric.name] = source[result.variable];
      return;
    }
  }
}

CustomScriptEvaluateResult failedRun(const std::string& error) {
  return {Json::array(), {error}, {}};
}

}  // namespace

TemporalCustomMetricEvaluator::TemporalCustomMetricEvaluator(TemporalCustomMetricServices services)
    : s_(std::move(services)) {
  if (!s_.customMetricRepository) s_.customMetricRepository = localOnlyOrDefault<AbstractCustomMetricRepository>();
  if (!s_.customScriptRepository) s_.customScriptRepository = localOnlyOrDefault<AbstractCustomScriptRepository>();
  if (!s_.scriptEvaluator) s_.scriptEvaluator = ServiceContainer::instance().tryFind<CustomScriptEvaluator>();
  if (!s_.metricQuery) s_.metricQuery = [](const auto& v, const auto& r, const auto& o) { return kestrunMetricQuery(v, r, o); };
}

int TemporalCustomMetricEvaluator::requiredHistoryDays(const CustomKestrunScript& script) {
  const bool usesCustom = std::any_of(script.usedMetrics.begin(), script.usedMetrics.end(),
                                      [](const std::string& m) { return isCustomMetric(m); });
  return usesCustom ? kHistoryDaysWithCustomMetrics : kHistoryDays;
}

std::vector<std::string> TemporalCustomMetricEvaluator::_resolveDependencyOrder(
    const std::vector<CustomMetric>& requested, const std::vector<CustomMetric>& all,
    const std::vector<CustomKestrunScript>& scripts) const {
  std::vector<std::string> order;
  std::set<std::string> finished, inProgress;
  std::function<void(const std::string&)> visit = [&](const std::string& name) {
    if (finished.count(name)) return;
    if (inProgress.count(name))
      throw ScriptValidationException({"Circular dependency detected involving metric: " + name});
    inProgress.insert(name);
    const CustomMetric* metric = metricNamed(all, name);
    if (!metric) throw MetricEvaluationException("Metric not found: " + name);
    std::vector<std::string> dependencies;
    if (metric->type == CustomMetricType::script) {
      if (const auto* script = scriptOf(scripts, *metric)) {
        dependencies = script->usedMetrics;
      } else {
        getLogger().warning("Script not found for metric " + name);
      }
    } else if (metric->type == CustomMetricType::calculation) {
      // An expression computes with the values of the custom metrics it names: they come first.
      try {
        dependencies = expressions_.extractVariables(metric->expression);
      } catch (const std::exception&) {
        // An expression that does not parse fails on each day instead, with its own error.
      }
    }
    std::vector<std::string> seen;
    for (const auto& dependency : dependencies) {
      if (std::find(seen.begin(), seen.end(), dependency) != seen.end()) continue;
      seen.push_back(dependency);
      if (metricNamed(all, dependency)) visit(dependency);
    }
    inProgress.erase(name);
    finished.insert(name);
    order.push_back(name);
  };
  for (const auto& metric : requested) visit(metric.name);
  return order;
}

std::vector<Json> TemporalCustomMetricEvaluator::_fetchHistoricalDataForScript(const CustomKestrunScript& script,
                                                                               const DateTimeRange& range) {
  if (script.usedMetrics.empty()) return {};
  return s_.metricQuery(script.usedMetrics, range, MetricQueryOptions{});
}

std::vector<Json> TemporalCustomMetricEvaluator::evaluateTemporalMetricsForDateRange(
    const std::vector<std::string>& names, const DateTimeRange& range, const std::vector<Json>& dataPoints) {
  const auto all = s_.customMetricRepository ? s_.customMetricRepository->getCustomMetrics() : std::vector<CustomMetric>{};
  const auto scripts =
      s_.customScriptRepository ? s_.customScriptRepository->getScripts() : std::vector<CustomKestrunScript>{};
  const auto requested = requestedMetrics(all, names);
  const auto order = _resolveDependencyOrder(requested, all, scripts);

  DayRows rows = dayRowsOf(dataPoints, range);
  const auto days = daysOf(range);

  // History for every date script the run computes, the dependencies of the requested metrics included.
  std::map<std::string, std::vector<Json>> history;
  for (const auto& name : order) {
    const CustomMetric* found = metricNamed(all, name);
    if (!found || found->type != CustomMetricType::script) continue;
    const CustomMetric& metric = *found;
    const auto* script = scriptOf(scripts, metric);
    if (!script) {
      getLogger().warning("Script not found for metric " + metric.name + " with script ID " +
                          metric.scriptId.value_or("null"));
      continue;
    }
    if (script->type != ScriptType::date || history.count(script->id)) continue;
    history[script->id] = _fetchHistoricalDataForScript(
        *script, {range.start.addDays(-requiredHistoryDays(*script)), range.end.addDays(1)});
  }

  for (const auto& name : order) {
    const CustomMetric* metric = metricNamed(all, name);
    if (!metric) continue;
    if (metric->type == CustomMetricType::script) {
      try {
        const auto* script = scriptOf(scripts, *metric);
        if (!script)
          throw ScriptValidationException({"Script not found for metric " + name + " with script ID " +
                                           metric->scriptId.value_or("null")});
        if (!s_.scriptEvaluator) throw StateError("No script evaluator is registered");
        if (script->type == ScriptType::date) {
          const auto it = history.find(script->id);
          const auto run =
              s_.scriptEvaluator->evaluateScriptWithHistoricalData(*script, it == history.end() ? std::vector<Json>{} : it->second);
          if (!run.errors.empty()) {
            getLogger().error("Date script evaluation errors: " + listText(run.errors));
            continue;
          }
          if (!run.result.is_array()) continue;  // a single map writes nothing here
          for (const auto& element : run.result) {
            const auto key = dayKeyOf(element);
            Json* row = key ? rows.find(*key) : nullptr;
            if (!row) continue;
            for (const auto& result : script->resultQuerableVariables) {
              if (!element.contains(result.variable)) continue;
              (*row)[result.variable] = element[result.variable];
              if (isCustomMetric(name) && !metric->expression.empty() &&
                  CustomMetricNameUtils::withoutPrefix(metric->expression) == result.variable)
                (*row)[name] = element[result.variable];
            }
          }
        } else {
          const auto run = evaluateScriptReturningMapOnParameters(*script, rows.rows());
          if (!run.result.is_array()) continue;
          for (const auto& element : run.result) {
            const auto key = dayKeyOf(element);
            Json* row = key ? rows.find(*key) : nullptr;
            if (!row) continue;
            for (const auto& [k, v] : element.items()) (*row)[k] = v;
            mapMetricName(*metric, *script, element, *row);
          }
        }
      } catch (const std::exception& e) {
        getLogger().error("Failed to evaluate metric " + name + ": " + e.what(), e.what());
      }
    } else if (metric->type == CustomMetricType::calculation) {
      for (const auto& day : days) {
        Json* row = rows.find(dayKeyOf(day));
        if (!row) continue;
        if (!metric->filters.empty() && !rowPassesFilters(*row, metric->filters)) continue;
        try {
          const auto variables = expressions_.extractVariables(metric->expression);
          auto& log = getLogger();
          log.debug("Evaluating metric " + name + " with expression: " + metric->expression);
          std::vector<std::string> keys;
          for (const auto& [k, v] : row->items()) keys.push_back(k);
          log.debug("Context keys: " + listText(keys));
          log.debug("Looking for variables: " + listText(variables));
          std::unordered_map<std::string, double> values;
          for (const auto& variable : variables) {
            const auto it = row->find(variable);
            if (it != row->end() && it->is_number()) {
              values[variable] = it->get<double>();
              log.debug("Found " + variable + " = " + it->dump());
            } else {
              values[variable] = 0.0;
              log.warning("Variable " + variable + " NOT FOUND in context, defaulting to 0.0");
            }
          }
          (*row)[name] = expressions_.evaluate(metric->expression, values);
        } catch (const std::exception& e) {
          getLogger().warning("Failed to evaluate calculation metric " + name + ": " + e.what());
        }
      }
    }
  }
  return std::move(rows.rows());
}

TemporalCustomMetricEvaluationResult TemporalCustomMetricEvaluator::evaluateCustomMetricsForDate(
    const std::vector<std::string>& names, const DateTime& date) {
  TemporalCustomMetricEvaluationResult out;
  try {
    const auto all = s_.customMetricRepository ? s_.customMetricRepository->getCustomMetrics() : std::vector<CustomMetric>{};
    const auto scripts =
        s_.customScriptRepository ? s_.customScriptRepository->getScripts() : std::vector<CustomKestrunScript>{};
    const auto requested = requestedMetrics(all, names);
    bool missing = false;
    for (const auto& name : names) {
      if (!metricNamed(all, name)) {
        getLogger().error("Metric not found: " + name);
        missing = true;
      }
    }
    if (missing) return out;
    std::vector<std::string> order;
    try {
      order = _resolveDependencyOrder(requested, all, scripts);
    } catch (const ScriptValidationException& e) {
      getLogger().error(joinedTexts(e.errors, ", "));
      return out;
    } catch (const std::exception& e) {
      getLogger().error(e.what());
      return out;
    }
    for (const auto& name : order) {
      try {
        const CustomMetric* metric = metricNamed(all, name);
        const Json values = metric->type == CustomMetricType::script
                                ? evaluateScriptMetricForDate(*metric, date, scripts, out.values)
                                : Json{{name, nullptr}};
        for (const auto& [k, v] : values.items()) out.values[k] = v;
      } catch (const std::exception& e) {
        getLogger().error("Failed to evaluate metric " + name + ": " + e.what());
      }
    }
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error in temporal custom metric evaluation: ") + e.what());
    return {};
  }
  return out;
}

Json TemporalCustomMetricEvaluator::evaluateScriptMetricForDate(const CustomMetric& metric, const DateTime& date,
                                                                const std::vector<CustomKestrunScript>& scripts,
                                                                const Json& valuesSoFar) {
  try {
    const auto* script = scriptOf(scripts, metric);
    if (!script)
      throw ScriptValidationException({"Script not found for metric " + metric.name + " with script ID " +
                                       metric.scriptId.value_or("null")});
    if (script->type == ScriptType::date) return evaluateDateScriptForDate(*script, metric, date, valuesSoFar);
    if (!s_.scriptEvaluator) throw StateError("No script evaluator is registered");

    Json parameters = Json{{"targetDate", date.toIso8601String()}};
    if (!script->usedMetrics.empty()) {
      try {
        const auto rows = s_.metricQuery(script->usedMetrics, {date, date.addDays(1)}, MetricQueryOptions{});
        if (!rows.empty() && rows.front().is_object())
          for (const auto& [k, v] : rows.front().items()) parameters[k] = v;
      } catch (const std::exception& e) {
        getLogger().warning(std::string("Could not fetch base data for script: ") + e.what());
      }
    }
    for (const auto& [k, v] : valuesSoFar.items()) parameters[k] = v;
    const auto run = s_.scriptEvaluator->evaluateSingle(*script, parameters);
    if (!run.errors.empty()) {
      getLogger().error("Script evaluation errors: " + listText(run.errors));
      throw ScriptExecutionException(joinedTexts(run.errors, ", "));
    }
    Json output = Json::object();
    for (const auto& result : script->resultQuerableVariables)
      if (run.result.is_object() && run.result.contains(result.variable))
        output[result.variable] = run.result[result.variable];
    mapMetricName(metric, *script, output, output);
    return output;
  } catch (const std::exception& e) {
    getLogger().error("Error evaluating script metric " + metric.name + ": " + e.what());
    throw;
  }
}

Json TemporalCustomMetricEvaluator::evaluateDateScriptForDate(const CustomKestrunScript& script,
                                                              const CustomMetric& metric, const DateTime& date,
                                                              const Json& valuesSoFar) {
  try {
    if (!s_.scriptEvaluator) throw StateError("No script evaluator is registered");
    const std::string dayKey = dayKeyOf(date);
    auto history =
        _fetchHistoricalDataForScript(script, {date.addDays(-requiredHistoryDays(script)), date.addDays(1)});
    if (!valuesSoFar.empty()) {
      auto it = std::find_if(history.begin(), history.end(), [&](const Json& row) { return dayKeyOf(row) == dayKey; });
      Json row = it != history.end() ? *it : Json{{"date", dayKey}, {"targetDate", date.toIso8601String()}};
      for (const auto& [k, v] : valuesSoFar.items()) row[k] = v;
      if (it != history.end())
        *it = std::move(row);
      else
        history.push_back(std::move(row));
    }
    const auto run = s_.scriptEvaluator->evaluateScriptWithHistoricalData(script, history);
    if (!run.errors.empty()) {
      getLogger().error("Date script evaluation errors: " + listText(run.errors));
      throw ScriptExecutionException(joinedTexts(run.errors, ", "));
    }
    Json output = Json::object();
    for (const auto& result : script.resultQuerableVariables) {
      if (run.result.is_object() && run.result.contains(result.variable)) {
        output[result.variable] = run.result[result.variable];
      } else if (run.result.is_array()) {
        for (const auto& element : run.result)
          if (element.is_object() && dayKeyOf(element) == dayKey && element.contains(result.variable))
            output[result.variable] = element[result.variable];
      }
    }
    mapMetricName(metric, script, output, output);
    return output;
  } catch (const std::exception& e) {
    getLogger().error("Error evaluating date script " + script.name + ": " + e.what());
    throw;
  }
}

CustomScriptEvaluateResult TemporalCustomMetricEvaluator::evaluateScriptReturningMapOnParameters(
    const CustomKestrunScript& script, std::vector<Json>& parameters) {
  try {
    if (!s_.scriptEvaluator) throw StateError("No script evaluator is registered");
    auto& log = getLogger();
    std::vector<std::string> dates;  // the day key of each dated parameter, repeats kept
    std::map<std::string, std::vector<size_t>> groups;
    std::vector<std::pair<size_t, DateTime>> dated;
    std::map<size_t, DateTime> timeOf;
    for (size_t i = 0; i < parameters.size(); ++i) {
      std::optional<DateTime> time;
      try {
        time = getSuitableDateTimeFromDataPoint(parameters[i]);
      } catch (const std::exception&) {
      }
      if (!time) {
        log.warning("Could not extract date from parameter: " + parameters[i].dump());
        continue;
      }
      const std::string key = dayKeyOf(*time);
      dates.push_back(key);
      groups[key].push_back(i);
      dated.emplace_back(i, *time);
      timeOf.emplace(i, *time);
    }
    if (dates.empty()) return s_.scriptEvaluator->evaluate(script, parameters, std::vector<Json>{});

    // The map orders the keys, which sort as their dates do.
    const DateTime first = *rowDateTimeValue(groups.begin()->first);
    const DateTime last = *rowDateTimeValue(groups.rbegin()->first);
    const DateTimeRange span{first, last.addDays(1)};
    if (!script.usedMetrics.empty()) {
      log.debug("Batching query for " + std::to_string(script.usedMetrics.size()) + " metrics across " +
                std::to_string(groups.size()) + " unique dates: " + first.toIso8601String() + " - " +
                last.toIso8601String());
      try {
        std::map<std::string, Json> byDay;
        for (const auto& row : s_.metricQuery(script.usedMetrics, span, MetricQueryOptions{}))
          if (const auto key = dayKeyOf(row)) byDay[*key] = row;
        for (const auto& [key, members] : groups) {
          const auto it = byDay.find(key);
          if (it == byDay.end()) continue;
          for (const size_t i : members)
            for (const auto& metric : script.usedMetrics)
              if (it->second.contains(metric)) parameters[i][metric] = it->second[metric];
        }
      } catch (const std::exception& e) {
        log.warning(std::string("Batched query failed, falling back to per-date queries: ") + e.what());
        for (const auto& [i, time] : dated) {
          for (const auto& metric : script.usedMetrics) {
            const auto rows = s_.metricQuery({metric}, {time, time.addDays(1)}, MetricQueryOptions{});
            if (!rows.empty()) parameters[i][metric] = rows.front().contains(metric) ? rows.front()[metric] : Json();
          }
        }
      }
    }

    std::vector<std::string> customNames;
    for (const auto& metric : script.usedMetrics)
      if (isCustomMetric(metric) && std::find(customNames.begin(), customNames.end(), metric) == customNames.end())
        customNames.push_back(metric);
    std::vector<Json> preCalculated;
    auto addPreCalculated = [&](const std::string& name, const std::string& date, const DateTime& parameterDate,
                                const Json& value) {
      Json entry{{"metric", name}, {"date", date}, {"value", value}, {"parameter_date", parameterDate.toIso8601String()}};
      entry[name] = value;
      entry[CustomMetricNameUtils::withoutPrefix(name)] = value;
      preCalculated.push_back(std::move(entry));
    };
    if (!customNames.empty()) {
      log.debug("Batching custom metric evaluation for " + std::to_string(customNames.size()) + " metrics across " +
                std::to_string(dated.size()) + " dates");
      try {
        std::map<std::string, Json> byDay;
        for (const auto& row : evaluateTemporalMetricsForDateRange(customNames, span, {}))
          if (const auto key = dayKeyOf(row)) byDay[*key] = row;
        for (const auto& [key, members] : groups) {
          const auto it = byDay.find(key);
          if (it == byDay.end()) continue;
          for (const size_t i : members) {
            for (const auto& name : customNames) {
              if (!it->second.contains(name)) continue;
              const Json& value = it->second[name];
              parameters[i][name] = value;
              parameters[i][CustomMetricNameUtils::withoutPrefix(name)] = value;
              if (!value.is_null()) addPreCalculated(name, key, timeOf.at(i), value);
            }
          }
        }
      } catch (const std::exception& e) {
        log.warning(std::string("Batched custom metric evaluation failed, falling back to per-date evaluation: ") +
                    e.what());
        preCalculated.clear();
        for (const auto& [i, time] : dated) {
          try {
            const auto values = evaluateCustomMetricsForDate(customNames, time);
            for (const auto& [name, value] : values.values.items()) {
              if (value.is_null()) continue;
              parameters[i][name] = value;
              parameters[i][CustomMetricNameUtils::withoutPrefix(name)] = value;
              addPreCalculated(name, time.toIso8601String(), time, value);
            }
          } catch (const std::exception& error) {
            log.warning("Could not evaluate custom metric dependencies for date " + time.toIso8601String() + ": " +
                        error.what());
          }
        }
      }
    }
    return s_.scriptEvaluator->evaluate(script, parameters, preCalculated);
  } catch (const std::exception& e) {
    getLogger().error(std::string("Error in temporal script evaluation: ") + e.what());
    return failedRun(std::string("Temporal script evaluation error: ") + e.what());
  }
}

CustomScriptEvaluateResult TemporalCustomMetricEvaluator::evaluateScriptForDateRange(const CustomKestrunScript& script,
                                                                                     const DateTimeRange& range) {
  if (script.type != ScriptType::date) return failedRun("Script is not a date-type script");
  const auto history =
      _fetchHistoricalDataForScript(script, {range.start.addDays(-requiredHistoryDays(script)), range.end});
  DayRows rows = dayRowsOf(history, range);
  if (!s_.scriptEvaluator) return failedRun("No script evaluator is registered");
  const auto run = s_.scriptEvaluator->evaluateScriptWithHistoricalData(script, rows.rows());
  return {run.result, run.errors, run.logs};
}

}  // namespace kestrun
