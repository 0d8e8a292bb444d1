#include "core/local_agent_core/agent/local_agent_loop.h"

#include "core/kernel/clock.h"
#include "core/local_agent_core/agent/local_agent_loop_p.h"
#include "core/local_agent_core/agent/local_confirmation_manager.h"
#include "core/local_agent_core/agent/local_prompt_builder.h"
#include "core/local_agent_core/agent/tool_call_repair.h"
#include "core/local_agent_core/agent/tool_result_compaction.h"
#include "core/local_agent_core/agent/tool_selection.h"
#include "core/local_agent_core/llm/llm_provider.h"

namespace kestrun::agent {
namespace {

LocalAgentLoopOptions withDefaults(LocalAgentLoopOptions options) {
  if (!options.promptBuilder)
    options.promptBuilder = std::make_shared<LocalPromptBuilder>(nullptr, std::nullopt, nullptr, std::string{}, options.clock);
  if (!options.confirmationManager)
    options.confirmationManager = std::make_shared<LocalConfirmationManager>(std::vector<ConfirmationRule>{}, options.clock);
  return options;
}

}  // namespace

LocalAgentLoopCore::LocalAgentLoopCore(std::shared_ptr<LLMProvider> provider_,
                                       std::shared_ptr<const LocalAgentToolHost> toolHost_,
                                       LocalAgentLoopOptions options_)
    : provider(std::move(provider_)),
      toolHost(std::move(toolHost_)),
      options(withDefaults(std::move(options_))),
      validator(*toolHost),
      patterns(options.clock) {}

const std::vector<MCPTool>& LocalAgentLoopCore::modelFacingTools() {
  if (!modelFacing_) modelFacing_ = ToolSelection::loadModelFacingTools(*toolHost);
  return *modelFacing_;
}

uint64_t LocalAgentLoopCore::registerWaiting(const std::string& toolCallId, LocalAgentTurn* turn) {
  const uint64_t token = nextToken_++;
  waiting[toolCallId] = WaitingResult{turn, token};
  return token;
}

void LocalAgentLoopCore::removeWaiting(const std::string& toolCallId, uint64_t token) {
  const auto it = waiting.find(toolCallId);
  if (it != waiting.end() && it->second.token == token) waiting.erase(it);
}

LocalAgentLoop::LocalAgentLoop(std::shared_ptr<LLMProvider> provider, std::shared_ptr<const LocalAgentToolHost> toolHost,
                               LocalAgentLoopOptions options)
    : core_(std::make_shared<LocalAgentLoopCore>(std::move(provider), std::move(toolHost), std::move(options))) {}

LocalAgentLoop::~LocalAgentLoop() = default;

std::unique_ptr<LocalAgentTurn> LocalAgentLoop::startTurn(LocalAgentTurnRequest request) {
  return std::unique_ptr<LocalAgentTurn>(new LocalAgentTurn(core_, std::move(request)));
}

void LocalAgentLoop::completeToolResult(const std::string& toolCallId, const Json& result) {
  const auto it = core_->waiting.find(toolCallId);
  if (it == core_->waiting.end()) return;
  const LocalAgentLoopCore::WaitingResult entry = it->second;
  core_->waiting.erase(it);
  if (entry.turn) entry.turn->acceptToolResult(entry.token, result);
}

void LocalAgentLoop::cancelPending() {
  core_->provider->cancel();
  const auto entries = std::move(core_->waiting);
  core_->waiting.clear();
  for (const auto& [id, entry] : entries)
    if (entry.turn) entry.turn->acceptToolResult(entry.token, Json{{"status", "cancelled"}, {"error", "Turn cancelled"}});
}

const LocalAgentLoopOptions& LocalAgentLoop::options() const { return core_->options; }

std::vector<LLMToolCall> LocalAgentLoop::deduplicateToolCalls(const std::vector<LLMToolCall>& calls) {
  return ToolCallRepair::deduplicateToolCalls(calls);
}

LLMToolCall LocalAgentLoop::postProcessToolCall(const std::string& message, const LLMToolCall& call, bool enabled) {
  return ToolCallRepair::postProcessToolCall(message, call, enabled);
}

bool LocalAgentLoop::messageHasWidgetAttachment(const std::string& message) {
  return ToolSelection::messageHasWidgetAttachment(message);
}

Json LocalAgentLoop::compactResultForModel(const Json& value) { return agent::compactResultForModel(value); }

Json LocalAgentLoop::compactRunCodeForModel(const Json& value) { return agent::compactRunCodeForModel(value); }

}  // namespace kestrun::agent
