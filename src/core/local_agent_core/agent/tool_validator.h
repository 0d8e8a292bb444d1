#pragma once
// Checks a model's tool call before it runs: the tool exists, the arguments are one JSON object of bounded
// size with the schema's required fields, and three tools get checks for mistakes small models make. An
// invalid call is answered with a correction message instead of being run.
#include <optional>
#include <string>

#include "core/local_agent_core/llm/llm_message_types.h"
#include "core/local_agent_core/tools/mcp_tool.h"

namespace kestrun::agent {

struct ToolCallValidationResult {
  bool isValid = true;
  std::optional<std::string> error;  // set exactly when invalid

  static ToolCallValidationResult valid() { return {}; }
  static ToolCallValidationResult invalid(std::string error) { return {false, std::move(error)}; }
  std::string debugString() const;  // "Valid" or "Invalid: <error>"
  bool operator==(const ToolCallValidationResult&) const = default;
};

class ToolValidator {
 public:
  static constexpr size_t kMaxArgumentsLength = 65536;

  explicit ToolValidator(const LocalAgentToolHost& host) : host_(host) {}

  // `schema`: the input schema of the model-facing tool of the call's name, or nullptr. Never throws.
  ToolCallValidationResult validate(const LLMToolCall& call, const MCPToolSchema* schema) const;
  static std::string buildCorrectionMessage(const LLMToolCall& call, const std::string& error,
                                            const MCPToolSchema* schema);

 private:
  const LocalAgentToolHost& host_;
};

}  // namespace kestrun::agent
