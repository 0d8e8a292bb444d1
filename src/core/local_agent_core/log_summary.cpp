#include "core/local_agent_core/log_summary.h"

#include <QString>
#include <nlohmann/json.hpp>

#include "core/common/json_text.h"

namespace kestrun::agent {
namespace {

constexpr int kMaxDepth = 2;
constexpr qsizetype kMaxTextLength = 160;
constexpr size_t kMaxListItems = 3;
constexpr size_t kMaxMapEntries = 12;
const char* const kEllipsis = "\u2026";

Json summarize(const Json& value, int depth);

Json summarizeText(const std::string& text) { return LogSummary::truncate(text); }

Json summarizeList(const Json& list, int depth) {
  if (list.empty()) return "[]";
  if (depth == kMaxDepth) return "List(length=" + std::to_string(list.size()) + ")";
  Json out = Json::object();
  out["length"] = list.size();
  if (list.size() <= kMaxListItems) {
    Json items = Json::array();
    for (const auto& item : list) items.push_back(summarize(item, depth + 1));
    out["items"] = std::move(items);
  }
  return out;
}

Json summarizeMap(const Json& map, int depth) {
  if (map.empty()) return "{}";
  if (depth == kMaxDepth) {
    Json keys = Json::array();
    for (auto it = map.begin(); it != map.end() && keys.size() < kMaxMapEntries; ++it) keys.push_back(it.key());
    return "Map(keys=" + valueToText(keys) + ")";
  }
  Json out = Json::object();
  size_t taken = 0;
  for (auto it = map.begin(); it != map.end() && taken < kMaxMapEntries; ++it, ++taken)
    out[it.key()] = summarize(it.value(), depth + 1);
  if (map.size() > kMaxMapEntries) out["..."] = std::to_string(map.size() - kMaxMapEntries) + " more";
  return out;
}

Json summarize(const Json& value, int depth) {
  if (value.is_null()) return nullptr;
  if (depth > kMaxDepth) return kEllipsis;
  if (value.is_string()) return summarizeText(value.get_ref<const std::string&>());
  if (value.is_number() || value.is_boolean()) return value;
  if (value.is_array()) return summarizeList(value, depth);
  if (value.is_object()) return summarizeMap(value, depth);
  return summarizeText(valueToText(value));
}

}  // namespace

std::string LogSummary::truncate(std::string_view text) {
  const QString line = QString::fromUtf8(text.data(), qsizetype(text.size())).simplified();
  if (line.size() > kMaxTextLength) return line.left(kMaxTextLength).toStdString() + kEllipsis;
  return line.toStdString();
}

Json LogSummary::summarize(const Json& value, int depth) { return agent::summarize(value, depth); }

std::string LogSummary::summarizeToolResult(const Json& result) {
  Json summary = Json::object();
  if (result.is_object()) {
    for (const char* key : {"tool_name", "tool_call_id", "status", "success", "error", "timestamp", "result", "arguments"}) {
      const auto it = result.find(key);
      if (it != result.end()) summary[key] = summarize(*it, 0);
    }
  }
  if (summary.empty()) return valueToText(summarize(result, 0));
  try {
    return summary.dump();
  } catch (const nlohmann::json::exception&) {
    return valueToText(summary);
  }
}

}  // namespace kestrun::agent
