#include "core/features/agent/tools/agent_tool_call_logger.h"

#include <algorithm>
#include <array>

#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/common/text.h"
#include "core/features/agent/tools/tool_execution_result.h"
#include "core/local_agent_core/log_summary.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun::agent {
namespace {

constexpr size_t kToolLogMaxKeys = 12;
constexpr std::array<const char*, 19> kKnownArgumentKeys = {
    "metrics", "metric", "dateRange", "start", "end", "limit", "orderBy", "orderDirection", "rollup", "rollupType",
    "rollupTimeframe", "filters", "integration", "integrations", "session_id", "widget_type", "widgetType", "code",
    "query"};
constexpr std::array<const char*, 6> kKnownResultKeys = {"count", "total", "rows", "data", "results", "error"};

bool isVerboseKey(const std::string& key) {
  const std::string lower = asciiLower(key);
  return lower.find("verbose") != std::string::npos || lower.find("debug") != std::string::npos;
}

// One line of JSON, or the plain map text when the summary cannot be encoded.
std::string encodeSummary(const Json& summary) {
  try {
    return summary.dump();
  } catch (const nlohmann::json::exception&) {
    return valueToText(summary);
  }
}

}  // namespace

std::string AgentToolCallLogger::truncate(std::string_view text) { return LogSummary::truncate(text); }

std::string AgentToolCallLogger::summarizeArguments(const Json& arguments) {
  if (!arguments.is_object() || arguments.empty()) return "{}";
  Json summary = Json::object();
  for (const char* key : kKnownArgumentKeys)
    if (auto it = arguments.find(key); it != arguments.end()) summary[key] = LogSummary::summarize(*it, 0);
  const bool anyKnown = !summary.empty();
  if (!anyKnown || arguments.size() > summary.size()) {
    Json keys = Json::array();
    for (const auto& [key, value] : arguments.items()) {
      if (keys.size() == kToolLogMaxKeys) break;
      if (!summary.contains(key) && !isVerboseKey(key)) keys.push_back(key);
    }
    summary[anyKnown ? "otherKeys" : "keys"] = std::move(keys);
  }
  return encodeSummary(summary);
}

std::string AgentToolCallLogger::summarizeResult(const std::optional<Json>& result) {
  if (!result || result->is_null()) return "null";
  if (result->is_array()) return "List(length=" + std::to_string(result->size()) + ")";
  if (!result->is_object()) return truncate(result->is_string() ? result->get<std::string>() : valueToText(*result));
  Json keys = Json::array();
  for (auto it = result->begin(); it != result->end() && keys.size() < kToolLogMaxKeys; ++it) keys.push_back(it.key());
  Json summary{{"keys", std::move(keys)}};
  for (const char* key : kKnownResultKeys)
    if (auto it = result->find(key); it != result->end()) summary[key] = LogSummary::summarize(*it, 0);
  return encodeSummary(summary);
}

std::string AgentToolCallLogger::summarizeMap(const Json& map) {
  Json summary = Json::object();
  size_t taken = 0;
  for (auto it = map.begin(); it != map.end() && taken < kToolLogMaxKeys; ++it, ++taken)
    summary[it.key()] = LogSummary::summarize(it.value(), 0);
  if (map.size() > kToolLogMaxKeys) summary["..."] = std::to_string(map.size() - kToolLogMaxKeys) + " more";
  return encodeSummary(summary);
}

std::string AgentToolCallLogger::startLine(const Json& arguments, const std::string& messageId,
                                           const std::optional<std::string>& messageToUser,
                                           const std::string& toolCallId, const std::string& tool) {
  std::string line = "[AgentToolCall] start tool=" + tool + " toolCallId=" + toolCallId + " messageId=" + messageId +
                     " args=" + summarizeArguments(arguments);
  if (messageToUser) line += " messageToUser=" + truncate(*messageToUser);
  return line;
}

std::string AgentToolCallLogger::completeLine(int64_t durationMs, const std::optional<std::string>& error,
                                              const std::optional<Json>& metadata, bool success,
                                              const std::string& toolCallId, const std::string& tool,
                                              const std::optional<Json>& result, std::optional<bool> transportSent) {
  std::string line = "[AgentToolCall] done tool=" + tool + " toolCallId=" + toolCallId +
                     " success=" + (success ? "true" : "false") + " durationMs=" + std::to_string(durationMs);
  if (error) line += " error=" + truncate(*error);
  line += " result=" + summarizeResult(result);
  if (metadata && metadata->is_object() && !metadata->empty()) line += " metadata=" + summarizeMap(*metadata);
  if (transportSent) line += std::string(" transportSent=") + (*transportSent ? "true" : "false");
  return line;
}

void AgentToolCallLogger::logStart(const Json& arguments, const std::string& messageId,
                                   const std::optional<std::string>& messageToUser, const std::string& toolCallId,
                                   const std::string& tool) {
  LogManager::logger().info(startLine(arguments, messageId, messageToUser, toolCallId, tool));
}

void AgentToolCallLogger::logComplete(int64_t durationMs, const std::optional<std::string>& error,
                                      const std::optional<Json>& metadata, bool success,
                                      const std::string& toolCallId, const std::string& tool,
                                      const std::optional<Json>& result, std::optional<bool> transportSent) {
  LogManager::logger().info(
      completeLine(durationMs, error, metadata, success, toolCallId, tool, result, transportSent));
}

void AgentToolCallLogger::logFromExecutionResult(int64_t durationMs, const ToolExecutionResult& result,
                                                 const std::string& toolCallId, const std::string& tool,
                                                 std::optional<bool> transportSent) {
  logComplete(durationMs, result.error, result.metadata, result.success(), toolCallId, tool, result.data,
              transportSent);
}

}  // namespace kestrun::agent
