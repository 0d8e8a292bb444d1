#pragma once
// Small models often pick the right tool with the wrong arguments for a few common requests. With the
// small-model workarounds on, each tool call of a reply passes the call patterns, which may replace it by a
// fixed set of known-good calls. Generated ids are the model's call id with a suffix; no text of the user's
// message ever goes into a generated call.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/local_agent_core/llm/llm_message_types.h"

namespace kestrun {
class Clock;
}

namespace kestrun::agent {

class ToolCallPattern {
 public:
  virtual ~ToolCallPattern() = default;
  // The calls that replace `call`, or nothing. `message` is the turn's user message.
  virtual std::optional<std::vector<LLMToolCall>> tryMatch(const std::string& message, const LLMToolCall& call) const = 0;
};

// A running comparison of this year and last year: the sport types and one query per year.
class ComparisonPattern final : public ToolCallPattern {
 public:
  std::optional<std::vector<LLMToolCall>> tryMatch(const std::string& message, const LLMToolCall& call) const override;
};

// A request to make running workouts: three fixed templates (easy, tempo, intervals).
class TemplatePattern final : public ToolCallPattern {
 public:
  std::optional<std::vector<LLMToolCall>> tryMatch(const std::string& message, const LLMToolCall& call) const override;
};

// "Calculate" an average or total: one run_code call with a fixed script (daily steps over 7 days, or running
// pace over the 14 days up to today by the clock).
class RunCodePattern final : public ToolCallPattern {
 public:
  explicit RunCodePattern(std::shared_ptr<const Clock> clock = nullptr) : clock_(std::move(clock)) {}
  std::optional<std::vector<LLMToolCall>> tryMatch(const std::string& message, const LLMToolCall& call) const override;

 private:
  std::shared_ptr<const Clock> clock_;
};

// Comparison, template and run_code patterns, in this order; the first answer wins.
class ToolCallPatternRegistry {
 public:
  explicit ToolCallPatternRegistry(std::shared_ptr<const Clock> clock = nullptr);
  std::optional<std::vector<LLMToolCall>> normalize(const std::string& message, const LLMToolCall& call) const;

 private:
  std::vector<std::unique_ptr<ToolCallPattern>> patterns_;
};

}  // namespace kestrun::agent
