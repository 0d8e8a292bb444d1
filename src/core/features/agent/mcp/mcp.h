#pragma once
// The tool host: the one registry of the app's agent tools, through which every tool call runs (the chat's
// calls with its per-chat overrides, the run_code sandbox and the custom scripts). A call never throws: an
// unknown name, a failure the tool reports and an exception all come back as a result with an error.
#include <QObject>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/common/ordered_map.h"
#include "core/features/agent/tools/tool_execution_result.h"
#include "core/kernel/json.h"
#include "core/local_agent_core/tools/mcp_tool.h"

namespace kestrun::agent {

struct ToolCall {
  std::string toolName;
  Json arguments = Json::object();
  std::optional<std::string> toolCallId;

  Json toJson() const;  // "tool_name", "arguments", "tool_call_id" only when set
  // "ToolCall(toolName: <name>, arguments: <arguments>)"
  std::string debugString() const;
};

using ToolOverrides = std::map<std::string, ToolFunction>;

class MCP {
 public:
  // A later registration of a name replaces the function and keeps the name's place.
  void registerTool(const std::string& name, ToolFunction function);
  // Runs on the calling thread; tools are thread-safe, so callers on the UI thread run this on a worker.
  // An override of the call's name runs instead of the registered tool, even for an unregistered name.
  ToolExecutionResult execute(const ToolCall& call, const ToolOverrides* toolOverrides = nullptr) const;
  // The registered function, or an empty one.
  ToolFunction getTool(const std::string& name) const;
  std::vector<std::string> registeredTools() const;

 private:
  mutable std::mutex mutex_;
  InsertionOrderedMap<ToolFunction> tools_;
};

// The agent runtime's view of the host: which names are registered.
class McpToolHost final : public LocalAgentToolHost {
 public:
  explicit McpToolHost(std::shared_ptr<const MCP> mcp) : mcp_(std::move(mcp)) {}
  std::vector<std::string> registeredToolNames() const override { return mcp_->registeredTools(); }

 private:
  std::shared_ptr<const MCP> mcp_;
};

struct ToolExecutionProgressEvent {
  std::string toolName;
  std::optional<std::string> toolCallId;
  std::optional<std::string> message;
  std::optional<double> progress;  // 0 to 1
};

// Progress of long tool runs for the chat's tracker. Nothing publishes yet; the chat may listen already.
class ToolExecutionProgressController : public QObject {
  Q_OBJECT
 public:
  void publish(const ToolExecutionProgressEvent& event) { emit progressed(event); }

 signals:
  void progressed(const kestrun::agent::ToolExecutionProgressEvent& event);
};

ToolExecutionProgressController& toolExecutionProgressController();

}  // namespace kestrun::agent
