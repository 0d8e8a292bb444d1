#pragma once
// With the small-model workarounds on, a few tool results are turned into the user's answer directly, so no
// further model step is needed: the three fixed running templates, the year-over-year running comparison
// and the results of the fixed run_code scripts.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/kernel/json.h"
#include "core/local_agent_core/llm/llm_message_types.h"

namespace kestrun::agent {

class ToolResultInterpreter {
 public:
  virtual ~ToolResultInterpreter() = default;
  // `result`: the tool result map the loop received (with "status"); `messages`: the turn's model messages.
  virtual std::optional<std::string> tryInterpret(const std::string& message, const LLMToolCall& call, const Json& result,
                                                  const std::vector<LLMMessage>& messages) const = 0;
};

class TemplateResultInterpreter final : public ToolResultInterpreter {
 public:
  std::optional<std::string> tryInterpret(const std::string& message, const LLMToolCall& call, const Json& result,
                                          const std::vector<LLMMessage>& messages) const override;
};

class ComparisonResultInterpreter final : public ToolResultInterpreter {
 public:
  std::optional<std::string> tryInterpret(const std::string& message, const LLMToolCall& call, const Json& result,
                                          const std::vector<LLMMessage>& messages) const override;
};

class RunCodeResultInterpreter final : public ToolResultInterpreter {
 public:
  std::optional<std::string> tryInterpret(const std::string& message, const LLMToolCall& call, const Json& result,
                                          const std::vector<LLMMessage>& messages) const override;
};

// Template, comparison and run_code interpreters, in this order; the first text wins.
class ToolResultInterpreterRegistry {
 public:
  ToolResultInterpreterRegistry();
  std::optional<std::string> interpret(const std::string& message, const LLMToolCall& call, const Json& result,
                                       const std::vector<LLMMessage>& messages) const;

 private:
  std::vector<std::unique_ptr<ToolResultInterpreter>> interpreters_;
};

// The delivery status of a tool result map: its "status", "success" when it has none.
std::string toolResultStatus(const Json& result);

}  // namespace kestrun::agent
