#pragma once
// One info line when a tool call starts and one when it ends, with bounded summaries of the arguments, the
// result and the metadata, so the log shows what the assistant did without whole datasets.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun::agent {

struct ToolExecutionResult;

class AgentToolCallLogger {
 public:
  static void logStart(const Json& arguments, const std::string& messageId,
                       const std::optional<std::string>& messageToUser, const std::string& toolCallId,
                       const std::string& tool);
  static void logComplete(int64_t durationMs, const std::optional<std::string>& error,
                          const std::optional<Json>& metadata, bool success, const std::string& toolCallId,
                          const std::string& tool, const std::optional<Json>& result = std::nullopt,
                          std::optional<bool> transportSent = std::nullopt);
  static void logFromExecutionResult(int64_t durationMs, const ToolExecutionResult& result,
                                     const std::string& toolCallId, const std::string& tool,
                                     std::optional<bool> transportSent = std::nullopt);

  // The lines themselves, for the log and for tests.
  static std::string startLine(const Json& arguments, const std::string& messageId,
                               const std::optional<std::string>& messageToUser, const std::string& toolCallId,
                               const std::string& tool);
  static std::string completeLine(int64_t durationMs, const std::optional<std::string>& error,
                                  const std::optional<Json>& metadata, bool success, const std::string& toolCallId,
                                  const std::string& tool, const std::optional<Json>& result,
                                  std::optional<bool> transportSent);

  static std::string summarizeArguments(const Json& arguments);
  static std::string summarizeResult(const std::optional<Json>& result);
  static std::string summarizeMap(const Json& map);
  static std::string truncate(std::string_view text);
};

}  // namespace kestrun::agent
