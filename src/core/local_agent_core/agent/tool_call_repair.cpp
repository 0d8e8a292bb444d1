#include "core/local_agent_core/agent/tool_call_repair.h"

#include <QRegularExpression>
#include <algorithm>
#include <map>
#include <set>

#include <nlohmann/json.hpp>

#include "core/common/text.h"
#include "core/local_agent_core/local_agent_logger.h"
#include "core/local_agent_core/tools/tool_aliases.h"

namespace kestrun::agent {
namespace {

std::string compact(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

Json decoded(const std::string& text) { return Json::parse(text, nullptr, false); }

bool textStartsWith(const Json& value, std::string_view prefix) {
  return value.is_string() && value.get_ref<const std::string&>().rfind(prefix, 0) == 0;
}

const Json* metricOf(const Json& entry) {
  const auto it = entry.find("metric");
  return it == entry.end() ? nullptr : &*it;
}

// "a, b" or a JSON list of texts: the list.
Json metricsFromText(const std::string& text) {
  const Json list = decoded(text);
  if (list.is_array() && std::all_of(list.begin(), list.end(), [](const Json& item) { return item.is_string(); }))
    return list;
  Json out = Json::array();
  size_t from = 0;
  while (from <= text.size()) {
    const size_t comma = std::min(text.find(',', from), text.size());
    if (std::string piece = trimmed(std::string_view(text).substr(from, comma - from)); !piece.empty())
      out.push_back(std::move(piece));
    from = comma + 1;
  }
  return out;
}

// Models write `"metric":= "x"`; the repair is tried only when the text does not decode as it is.
std::optional<Json> filtersFromText(const std::string& text) {
  Json value = decoded(text);
  if (value.is_discarded()) {
    static const QRegularExpression colonEquals(QStringLiteral(R"(:\s*=\s*")"));
    QString repaired = QString::fromStdString(text);
    repaired.replace(colonEquals, QStringLiteral(":\""));
    if (repaired.toStdString() != text) value = decoded(repaired.toStdString());
  }
  if (value.is_array()) return value;
  if (value.is_object()) return Json::array({value});
  return std::nullopt;
}

// Arguments that arrive as JSON texts instead of values. True when any of the three was a text.
bool normalizeStringArgs(Json& args) {
  bool changed = false;
  if (const auto it = args.find("metrics"); it != args.end() && it->is_string()) {
    changed = true;
    *it = metricsFromText(it->get<std::string>());
  }
  if (const auto it = args.find("filters"); it != args.end() && it->is_string()) {
    changed = true;
    const std::string text = it->get<std::string>();
    if (auto filters = filtersFromText(text)) {
      *it = std::move(*filters);
    } else {
      args.erase(it);
      getLogger().w("[LocalAgent] Stripping unparseable filters: " + text);
    }
  }
  if (const auto it = args.find("dateRange"); it != args.end() && it->is_string()) {
    changed = true;
    const std::string text = it->get<std::string>();
    Json range = decoded(text);
    *it = range.is_object() ? std::move(range) : Json{{"type", text}};
  }
  return changed;
}

bool renameSportFilters(Json& args) {
  const auto filters = args.find("filters");
  if (filters == args.end() || !filters->is_array()) return false;
  bool changed = false;
  Json rebuilt = Json::array();
  for (const auto& entry : *filters) {
    if (!entry.is_object()) {
      rebuilt.push_back(Json::object());
    } else if (const Json* metric = metricOf(entry); metric && *metric == "training.sport") {
      Json copy = entry;
      copy["metric"] = "training.type";
      rebuilt.push_back(std::move(copy));
      changed = true;
    } else {
      rebuilt.push_back(entry);
    }
  }
  *filters = std::move(rebuilt);
  return changed;
}

bool metricsMissing(const Json& args) {
  const auto metrics = args.find("metrics");
  if (metrics == args.end() || metrics->is_null()) return true;
  if (metrics->is_array()) return metrics->empty();
  return metrics->is_string() && trimmed(metrics->get_ref<const std::string&>()).empty();
}

// A query without metrics whose filters name data fields was meant to read those fields.
bool promoteBuriedMetrics(Json& args) {
  const auto filters = args.find("filters");
  if (!metricsMissing(args) || filters == args.end() || !filters->is_array()) return false;
  static const std::set<std::string> kSelectors{"training.type", "training.sport", "tags"};
  Json promoted = Json::array();
  Json remaining = Json::array();
  for (const auto& entry : *filters) {
    if (!entry.is_object()) continue;
    const Json* metric = metricOf(entry);
    if (metric && metric->is_string()) {
      const auto& name = metric->get_ref<const std::string&>();
      if (textContains(name, ".") && !kSelectors.count(name)) {
        if (std::find(promoted.begin(), promoted.end(), *metric) == promoted.end()) promoted.push_back(name);
        continue;
      }
    }
    remaining.push_back(entry);
  }
  if (promoted.empty()) return false;
  std::string names;
  for (const auto& name : promoted) names += (names.empty() ? "" : ", ") + name.get<std::string>();
  args["metrics"] = promoted;
  args["filters"] = std::move(remaining);
  getLogger().d("[LocalAgent] Promoted buried filter metric(s) to metrics: [" + names + "]");
  return true;
}

// Sleep records carry no training fields, so such a filter only empties the result.
bool dropTrainingFiltersOfSleepQuery(Json& args) {
  const auto metrics = args.find("metrics");
  const auto filters = args.find("filters");
  if (metrics == args.end() || !metrics->is_array() || metrics->empty() || filters == args.end() || !filters->is_array())
    return false;
  if (!std::all_of(metrics->begin(), metrics->end(), [](const Json& m) { return textStartsWith(m, "sleep."); }))
    return false;
  Json kept = Json::array();
  for (const auto& entry : *filters) {
    if (!entry.is_object()) continue;
    const Json* metric = metricOf(entry);
    if (!(metric && textStartsWith(*metric, "training."))) kept.push_back(entry);
  }
  if (kept.size() == filters->size()) return false;
  *filters = std::move(kept);
  return true;
}

bool hasNonEmptyType(const Json& range) {
  const auto type = range.find("type");
  if (type == range.end() || type->is_null()) return false;
  return !(type->is_string() && type->get_ref<const std::string&>().empty());
}

bool applyNamedYear(Json& args, const std::string& message, const std::string& lower) {
  static const QRegularExpression year(QStringLiteral(R"(\b(20\d{2})\b)"));
  const QRegularExpressionMatch match = year.match(QString::fromStdString(message));
  if (!match.hasMatch()) return false;
  const std::string y = match.captured(1).toStdString();
  const bool named = textContains(lower, "year " + y) || textContains(lower, "in " + y) ||
                     textContains(lower, "for " + y) || textContains(lower, "for year " + y);
  const auto range = args.find("dateRange");
  if (!named || range == args.end() || !range->is_object() || !hasNonEmptyType(*range) || range->contains("start"))
    return false;
  *range = Json{{"type", "custom"}, {"start", y + "-01-01"}, {"end", y + "-12-31"}};
  return true;
}

// Plain substring tests on purpose: "every" and "never" count as "ever" too.
bool applyAllTime(Json& args, const std::string& lower) {
  if (!textContains(lower, "ever") && !textContains(lower, "all time") && !textContains(lower, "lifetime")) return false;
  const auto range = args.find("dateRange");
  if (range == args.end() || !range->is_object()) return false;
  const auto type = range->find("type");
  if (type != range->end() && *type == "allTime") return false;
  *range = Json{{"type", "allTime"}};
  return true;
}

bool applySuperlative(Json& args, const std::string& lower) {
  static const QRegularExpression superlative(
      QStringLiteral(R"(\b(best|worst|highest|lowest|longest|shortest|top|maximum|minimum)\b)"));
  if (!superlative.match(QString::fromStdString(lower)).hasMatch() || args.contains("orderBy")) return false;
  const auto metrics = args.find("metrics");
  if (metrics == args.end() || !metrics->is_array() || metrics->empty() || !metrics->front().is_string()) return false;
  const bool ascending = textContains(lower, "lowest") || textContains(lower, "worst") ||
                         textContains(lower, "shortest") || textContains(lower, "minimum");
  args["orderBy"] = metrics->front();
  args["orderDirection"] = ascending ? "asc" : "desc";
  if (!args.contains("limit")) args["limit"] = 1;
  return true;
}

LLMToolCall withArguments(const LLMToolCall& call, const Json& args) { return {call.id, call.name, compact(args)}; }

Json sortedKeys(const Json& value) {
  if (value.is_object()) {
    std::map<std::string, const Json*> byKey;
    for (auto it = value.begin(); it != value.end(); ++it) byKey.emplace(it.key(), &it.value());
    Json out = Json::object();
    for (const auto& [key, member] : byKey) out[key] = sortedKeys(*member);
    return out;
  }
  if (value.is_array()) {
    Json out = Json::array();
    for (const auto& item : value) out.push_back(sortedKeys(item));
    return out;
  }
  return value;
}

}  // namespace

LLMToolCall ToolCallRepair::postProcessToolCall(const std::string& message, const LLMToolCall& call, bool enabled) {
  if (!enabled || toCanonicalToolName(call.name) != "metric_query") return call;
  try {
    Json args = call.parsedArguments();
    const std::string lower = asciiLower(message);
    bool changed = normalizeStringArgs(args);
    changed = renameSportFilters(args) || changed;
    changed = promoteBuriedMetrics(args) || changed;
    changed = dropTrainingFiltersOfSleepQuery(args) || changed;
    changed = applyNamedYear(args, message, lower) || changed;
    changed = applyAllTime(args, lower) || changed;
    changed = applySuperlative(args, lower) || changed;
    if (const auto range = args.find("dateRange");
        range != args.end() && range->is_object() && range->contains("start") && !range->contains("type")) {
      Json typed = Json{{"type", "custom"}};
      for (auto it = range->begin(); it != range->end(); ++it) typed[it.key()] = it.value();
      *range = std::move(typed);
      return withArguments(call, args);
    }
    return changed ? withArguments(call, args) : call;
  } catch (const std::exception& e) {
    getLogger().w(std::string("[LocalAgent] Could not repair tool call arguments: ") + e.what());
    return call;
  }
}

std::vector<LLMToolCall> ToolCallRepair::deduplicateToolCalls(const std::vector<LLMToolCall>& calls) {
  std::set<std::string> seen;
  std::vector<LLMToolCall> out;
  for (const auto& call : calls)
    if (seen.insert(toCanonicalToolName(call.name) + ":" + compact(sortedKeys(call.parsedArguments()))).second)
      out.push_back(call);
  return out;
}

}  // namespace kestrun::agent
