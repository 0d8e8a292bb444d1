#include "core/local_agent_core/agent/tool_result_compaction.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/common/json_text.h"

namespace kestrun::agent {
namespace {

constexpr size_t kSampleRows = 3;
constexpr size_t kSampleItems = 5;
constexpr size_t kMaxStructuredErrors = 3;
constexpr const char* kRetryInstruction =
    "Retry run_code once with simpler script code: use explicit for loops instead of iterable callbacks, read "
    "numeric row values with a nullable cast such as `final value = row['metric'] as num?;` and skip or substitute "
    "a missing value. Do not use a direct `as num` cast on potentially sparse query rows.";

// Two decimals as fixed-point text gives them (halves round away from zero), read back as a number.
double twoDecimals(double value) {
  if (!std::isfinite(value) || std::fabs(value) >= 1e21) return value;
  char digits[512];
  std::snprintf(digits, sizeof digits, "%.60f", std::fabs(value));  // the exact decimal expansion, far enough
  std::string text(digits);
  const size_t point = text.find('.');
  const bool up = text[point + 3] >= '5';
  text.resize(point + 3);
  double rounded = std::strtod(text.c_str(), nullptr);
  if (up) {
    char adjusted[64];
    std::snprintf(adjusted, sizeof adjusted, "%.2f", rounded + 0.01);
    rounded = std::strtod(adjusted, nullptr);
  }
  return value < 0 ? -rounded : rounded;
}

struct FieldStats {
  std::string name;
  size_t count = 0;
  long double sum = 0;
  Json min;
  Json max;
};

Json statistics(const std::vector<const Json*>& rows) {
  std::vector<FieldStats> fields;
  std::unordered_map<std::string, size_t> index;
  for (const Json* row : rows)
    for (auto it = row->begin(); it != row->end(); ++it) {
      if (!it.value().is_number()) continue;
      auto [slot, added] = index.try_emplace(it.key(), fields.size());
      if (added) fields.push_back({it.key(), 0, 0, it.value(), it.value()});
      FieldStats& f = fields[slot->second];
      const double number = it.value().get<double>();
      ++f.count;
      f.sum += number;
      if (number < f.min.get<double>()) f.min = it.value();
      if (number > f.max.get<double>()) f.max = it.value();
    }
  Json stats = Json::object();
  for (const auto& f : fields)
    stats[f.name] = Json{{"count", f.count},
                         {"mean", twoDecimals(static_cast<double>(f.sum / static_cast<long double>(f.count)))},
                         {"min", f.min},
                         {"max", f.max}};
  Json samples = Json::array();
  for (size_t i = 0; i < rows.size() && i < kSampleRows; ++i) samples.push_back(*rows[i]);
  return Json{{"_note", "Large result (" + std::to_string(rows.size()) +
                            " rows) summarized to per-field stats computed over ALL rows. Use these aggregates "
                            "(mean/min/max) to answer; do not recompute from the sample rows."},
              {"rowCount", rows.size()},
              {"fieldStats", std::move(stats)},
              {"sampleRows", std::move(samples)}};
}

const Json* present(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

size_t listLength(const Json& object, const char* key) {
  const Json* list = present(object, key);
  return list && list->is_array() ? list->size() : 0;
}

Json compactForm(const Json& value) {
  if (value.is_array()) return compactResultForModel(value);
  if (!value.is_object()) return value;
  Json out = Json::object();
  for (auto it = value.begin(); it != value.end(); ++it) out[it.key()] = compactForm(it.value());
  return out;
}

size_t rowCount(const Json* result) {
  if (!result) return 0;
  if (result->is_array()) return result->size();
  if (!result->is_object()) return 1;
  for (const char* key : {"rows", "data"})
    if (const Json* list = present(*result, key); list && list->is_array()) return list->size();
  return 1;
}

Json toolCallSummaries(const Json& calls) {
  Json out = Json::array();
  if (!calls.is_array()) return out;
  for (const auto& call : calls) {
    if (!call.is_object()) continue;
    const Json* name = present(call, "tool_name");
    if (!name) name = present(call, "toolName");
    Json record{{"tool_name", name ? *name : Json(nullptr)}, {"row_count", rowCount(present(call, "result"))}};
    if (const Json* time = present(call, "execution_time_ms")) record["execution_time_ms"] = *time;
    if (const Json* error = present(call, "error")) record["error"] = *error;
    out.push_back(std::move(record));
  }
  return out;
}

Json visualizationSummaries(const Json& charts) {
  Json out = Json::array();
  for (const auto& chart : charts) {
    if (!chart.is_object()) continue;
    const Json* kind = present(chart, "kind");
    const Json* title = present(chart, "title");
    out.push_back(Json{{"kind", kind ? *kind : Json("chart")},
                       {"title", title ? *title : Json(nullptr)},
                       {"fieldCount", listLength(chart, "fields")},
                       {"rowCount", listLength(chart, "rows")}});
  }
  return out;
}

// Letters, digits and underscores kept; every other character (UTF-16 unit) becomes an underscore.
std::string toonLabel(const std::string& label) {
  std::string out;
  for (size_t i = 0; i < label.size();) {
    const unsigned char c = static_cast<unsigned char>(label[i]);
    if (c < 0x80) {
      const bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
      out += keep ? static_cast<char>(c) : '_';
      ++i;
      continue;
    }
    const size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    out += length == 4 ? "__" : "_";
    i += length;
  }
  return out.empty() ? "rows" : out;
}

bool uniformRows(const Json& list) {
  if (list.empty() || !list[0].is_object()) return false;
  const Json& first = list[0];
  for (const auto& item : list) {
    if (!item.is_object() || item.size() != first.size()) return false;
    for (auto a = item.begin(), b = first.begin(); a != item.end(); ++a, ++b)
      if (a.key() != b.key()) return false;
  }
  return true;
}

std::string quotedWhenNeeded(const std::string& text) {
  const bool needsQuotes = text.empty() || text.find_first_of(",\n\r\"") != std::string::npos || text.front() == ' ' ||
                           text.back() == ' ';
  return needsQuotes ? Json(text).dump(-1, ' ', false, Json::error_handler_t::replace) : text;
}

std::string toonCell(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "true" : "false";
    case Json::value_t::number_integer: return std::to_string(value.get<int64_t>());
    case Json::value_t::number_unsigned: return std::to_string(value.get<uint64_t>());
    case Json::value_t::number_float: return realToText(value.get<double>());
    case Json::value_t::string: return quotedWhenNeeded(value.get_ref<const std::string&>());
    default: return quotedWhenNeeded(value.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
}

}  // namespace

Json compactResultForModel(const Json& value) {
  if (!value.is_array() || value.size() <= kCompactionRowLimit) return value;
  std::vector<const Json*> rows;
  for (const auto& item : value)
    if (item.is_object()) rows.push_back(&item);
  if (!rows.empty()) return statistics(rows);
  Json sample = Json::array();
  for (size_t i = 0; i < kSampleItems; ++i) sample.push_back(value[i]);
  return Json{{"_note", "Large result truncated for context (" + std::to_string(value.size()) + " items)."},
              {"rowCount", value.size()},
              {"sample", std::move(sample)}};
}

bool isRunCodeEnvelope(const Json& value) {
  if (!value.is_object()) return false;
  if (value.contains("tool_calls") || value.contains("toolCalls")) return true;
  return value.contains("visualizations") && (value.contains("success") || value.contains("result"));
}

Json compactRunCodeForModel(const Json& value) {
  if (!isRunCodeEnvelope(value)) return value;
  Json out = value;
  if (value.contains("result")) out["result"] = compactForm(value["result"]);
  for (const char* key : {"tool_calls", "toolCalls"})
    if (value.contains(key)) out[key] = toolCallSummaries(value[key]);
  if (const auto charts = value.find("visualizations"); charts != value.end() && charts->is_array() && !charts->empty()) {
    out["visualizations"] = visualizationSummaries(*charts);
    out["visualization_emitted"] = true;
  }
  return out;
}

Json runCodeErrorForModel(const Json& result) {
  const Json* failure = nullptr;
  if (const Json* inner = present(result, "result"); inner && inner->is_object())
    failure = inner;
  else if (const Json* metadata = present(result, "metadata"); metadata && metadata->is_object())
    if (const Json* run = present(*metadata, "run_code_result"); run && run->is_object()) failure = run;

  Json structured = Json::array();
  if (const Json* errors = failure ? present(*failure, "structured_errors") : nullptr; errors && errors->is_array())
    for (size_t i = 0; i < errors->size() && i < kMaxStructuredErrors; ++i) {
      const Json& error = (*errors)[i];
      if (!error.is_object()) continue;
      Json kept = Json::object();
      for (const char* key : {"type", "message", "line", "code_snippet", "fix_suggestion"})
        if (const Json* field = present(error, key)) kept[key] = *field;
      structured.push_back(std::move(kept));
    }

  const Json* error = present(result, "error");
  if (!error && failure) error = present(*failure, "error");
  Json payload{{"error", error ? *error : Json("run_code failed")}};
  if (!structured.empty()) payload["structured_errors"] = std::move(structured);
  payload["retry_instruction"] = kRetryInstruction;
  return payload;
}

Json encodeLargeUniformListsAsToon(const Json& value, const std::string& label) {
  if (value.is_array()) {
    if (value.size() >= kToonMinimumRows && uniformRows(value)) return encodeToonRows(label, value);
    Json out = Json::array();
    for (const auto& item : value) out.push_back(encodeLargeUniformListsAsToon(item, "rows"));
    return out;
  }
  if (!value.is_object()) return value;
  Json out = Json::object();
  for (auto it = value.begin(); it != value.end(); ++it)
    out[it.key()] = encodeLargeUniformListsAsToon(it.value(), toonLabel(it.key()));
  return out;
}

std::string encodeToonRows(const std::string& label, const Json& rows) {
  std::string out = toonLabel(label) + "[" + std::to_string(rows.size()) + "]{";
  bool first = true;
  if (!rows.is_array() || rows.empty() || !rows[0].is_object()) return out + "}:";
  for (auto it = rows[0].begin(); it != rows[0].end(); ++it) {
    out += (first ? "" : ",") + it.key();
    first = false;
  }
  out += "}:\n";
  for (const auto& row : rows) {
    out += "  ";
    first = true;
    for (const auto& cell : row) {
      if (!first) out += ',';
      out += toonCell(cell);
      first = false;
    }
    out += '\n';
  }
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ' || out.back() == '\t' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace kestrun::agent
