#include "core/local_agent_core/agent/tool_selection.h"

#include <QRegularExpression>
#include <algorithm>
#include <array>
#include <initializer_list>
#include <set>

#include "core/common/text.h"
#include "core/local_agent_core/agent/context_trimmer.h"
#include "core/local_agent_core/tools/local_tool_registry.h"
#include "core/local_agent_core/tools/tool_aliases.h"

namespace kestrun::agent {
namespace {

using WantedNames = std::vector<std::string_view>;

constexpr std::array<std::string_view, 45> kToolIntentKeywords{
    "activity", "average",  "best",     "calories", "calendar", "chart",    "compare",  "cycling",  "dashboard",
    "data",     "distance", "duration", "fitness",  "graph",    "heart",    "hr",       "hrv",      "load",
    "longest",  "metric",   "oura",     "pace",     "planned",  "plot",     "polar",    "recovery", "run",
    "running",  "schedule", "session",  "sleep",    "steps",    "stress",   "template", "training", "trend",
    "visualize", "visualise", "widget", "workout",  "workouts", "today",    "week",     "month",    "year"};

constexpr size_t kRecentContextMessages = 4;
constexpr size_t kLoggedMessageLength = 120;

bool mentions(const std::string& lower, std::initializer_list<std::string_view> words) {
  return std::any_of(words.begin(), words.end(), [&](std::string_view w) { return textContains(lower, w); });
}

bool hasTool(const std::vector<MCPTool>& tools, std::string_view name) {
  return std::any_of(tools.begin(), tools.end(), [&](const MCPTool& t) { return t.name == name; });
}

WantedNames wantedNames(const std::string& text, const std::vector<MCPTool>& tools) {
  const std::string lower = asciiLower(text);
  if (mentions(lower, {"graph", "chart", "plot", "visualize", "visualise", "widget", "dashboard"})) {
    WantedNames names;
    if (textContains(lower, "dashboard")) names.push_back("create_or_update_dashboard_widget");
    names.insert(names.end(), {"metric_query", "list_metrics"});
    return names;
  }
  if (mentions(lower, {"template", "workout plan", "training plan", "create a workout", "create workout",
                       "build a workout", "create 3", "create three"}))
    return {"create_training_template", "list_training_templates", "schedule_training_session"};
  if (LocalQueryClassifier::isRunCodeRequest(text)) return {"run_code", "metric_query", "list_metrics"};
  if (mentions(lower, {"available metric", "which metric", "what metric", "metric key", "fields", "variables"}))
    return {"list_metrics", "metric_query"};
  if (mentions(lower, {"planned", "upcoming", "scheduled", "schedule", "calendar"})) {
    WantedNames names;
    if (mentions(lower, {"calendar item", "calendar items", "create", "plan", "workout", "training"}))
      names = {"create_training_template", "list_training_templates"};
    names.insert(names.end(), {"get_planned_sessions", "list_scheduled_sessions", "schedule_training_session"});
    return names;
  }
  if (hasTool(tools, "metric_query")) return {"metric_query", "list_metrics"};
  return {};
}

bool blank(const std::optional<std::string>& content) { return !content || trimmed(*content).empty(); }

}  // namespace

std::vector<MCPTool> ToolSelection::loadModelFacingTools(const LocalAgentToolHost& host) {
  std::vector<MCPTool> registered;
  for (const auto& tool : *LocalToolRegistry::getAllTools())
    if (host.isToolRegistered(tool.name)) registered.push_back(tool);
  return filterModelFacingTools(registered, [](const MCPTool& t) { return t.name; });
}

std::vector<std::string> ToolSelection::toolSelectionMessages(const std::string& message,
                                                              const std::vector<LLMMessage>& history) {
  std::vector<std::string> texts;
  for (const auto& m : history)
    if (m.role == LLMRole::user && !blank(m.content)) texts.push_back(*m.content);
  texts.push_back(message);
  return texts;
}

std::vector<MCPTool> ToolSelection::selectToolsForMessages(const std::vector<std::string>& texts,
                                                           const std::vector<MCPTool>& tools,
                                                           bool smallModelWorkarounds) {
  std::vector<MCPTool> selected;
  std::set<std::string> names;
  for (const auto& text : texts) {
    const std::vector<MCPTool> candidates = smallModelWorkarounds ? prioritizeOnDeviceTools(text, tools) : tools;
    for (const auto& tool : candidates)
      if (tool.name != "todo_write" && tool.name != "todo_read" && names.insert(tool.name).second)
        selected.push_back(tool);
  }
  return selected;
}

bool ToolSelection::hasToolIntent(const std::string& text) {
  const std::string lower = asciiLower(text);
  return std::any_of(kToolIntentKeywords.begin(), kToolIntentKeywords.end(),
                     [&](std::string_view word) { return textContains(lower, word); });
}

std::vector<MCPTool> ToolSelection::prioritizeOnDeviceTools(const std::string& text, const std::vector<MCPTool>& tools) {
  if (!hasToolIntent(text)) return {};
  if (tools.size() <= 1) return tools;
  std::vector<MCPTool> picked;
  for (std::string_view name : wantedNames(text, tools)) {
    const auto it = std::find_if(tools.begin(), tools.end(), [&](const MCPTool& t) { return t.name == name; });
    if (it != tools.end() && !hasTool(picked, name)) picked.push_back(*it);
  }
  if (picked.empty()) picked.push_back(tools.front());
  return picked;
}

std::string ToolSelection::messageWithRecentContext(const std::string& message, const std::vector<LLMMessage>& history) {
  if (history.empty()) return message;
  std::vector<const LLMMessage*> recent;
  for (auto it = history.rbegin(); it != history.rend() && recent.size() < kRecentContextMessages; ++it)
    if (it->role == LLMRole::user || it->role == LLMRole::assistant) recent.push_back(&*it);
  std::string context;
  for (auto it = recent.rbegin(); it != recent.rend(); ++it)
    if (!blank((*it)->content)) context += (context.empty() ? "" : "\n") + *(*it)->content;
  return context.empty() ? message : context + "\n" + message;
}

bool ToolSelection::messageHasWidgetAttachment(const std::string& message) {
  static constexpr std::string_view kOpen = "<user_attached_context>";
  static constexpr std::string_view kClose = "</user_attached_context>";
  const size_t open = message.find(kOpen);
  if (open == std::string::npos) return false;
  const size_t close = message.find(kClose, open + kOpen.size());
  if (close == std::string::npos) return false;
  static const QRegularExpression widgetType(QStringLiteral(R"("type"\s*:\s*"widget")"));
  return widgetType.match(QString::fromStdString(message.substr(open, close - open))).hasMatch();
}

std::string ToolSelection::selectionLogLine(const std::string& message, size_t modelFacingCount, size_t selectedCount,
                                            bool intent, const std::vector<LLMToolDefinition>& offered) {
  std::string shown = utf16Prefix(message, kLoggedMessageLength);
  if (shown.size() < message.size()) shown += "\u2026";
  std::string line = "[LocalAgent] Tool selection: msg=\"" + shown + "\" mcpTools=" + std::to_string(modelFacingCount) +
                     " bm25Selected=" + std::to_string(selectedCount) + " intent=" + (intent ? "true" : "false") +
                     " \u2192 advertised=" + std::to_string(offered.size());
  if (offered.empty()) return line + " (no tool intent \u2192 free-form reply)";
  std::string names;
  for (const auto& definition : offered) names += (names.empty() ? "" : ", ") + definition.name;
  return line + " [" + names + "]";
}

}  // namespace kestrun::agent
