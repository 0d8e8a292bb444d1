#include <gtest/gtest.h>

#include "agent_turn_harness.h"
#include "core/local_agent_core/agent/tool_selection.h"

namespace kestrun::agent::turn_test {
namespace {

using ToolNames = std::vector<std::string>;

ToolNames toolNamesOf(const std::vector<MCPTool>& tools) {
  ToolNames names;
  for (const auto& tool : tools) names.push_back(tool.name);
  return names;
}

class ToolSelectionTest : public AgentTurnHarness {
 protected:
  ToolNames select(const std::vector<std::string>& texts, bool workarounds = true) {
    return toolNamesOf(ToolSelection::selectToolsForMessages(texts, ToolSelection::loadModelFacingTools(*host_), workarounds));
  }
};

TEST_F(ToolSelectionTest, EachMessagePicksAFewToolsByItsKeywords) {
  struct Case {
    const char* name;
    std::string text;
    ToolNames tools;
  };
  const std::vector<Case> cases = {
      {"a chart", "show a chart of my sleep", {"metric_query", "list_metrics"}},
      {"a chart on the dashboard", "add a sleep chart to my dashboard",
       {"create_or_update_dashboard_widget", "metric_query", "list_metrics"}},
      {"a greeting", "good morning!", {}},
      {"templates", "create a workout for tomorrow", {"create_training_template", "list_training_templates",
                                                      "schedule_training_session"}},
      {"a computation", "calculate my total distance", {"run_code", "metric_query", "list_metrics"}},
      {"the metric catalogue", "which metric shows my recovery?", {"list_metrics", "metric_query"}},
      {"the calendar", "what is on my calendar today",
       {"get_planned_sessions", "list_scheduled_sessions", "schedule_training_session"}},
      {"'planned' contains 'plan'", "show my planned sessions",
       {"create_training_template", "list_training_templates", "get_planned_sessions", "list_scheduled_sessions",
        "schedule_training_session"}},
      {"anything else with intent", "how was my heart rate?", {"metric_query", "list_metrics"}},
      {"'three' mentions 'hr'", "give me three ideas", {"metric_query", "list_metrics"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(select({c.text}), c.tools);
  }
}

TEST_F(ToolSelectionTest, ToolsChosenForEarlierMessagesStayOnOffer) {
  const std::vector<LLMMessage> history = {LLMMessage::user("plot my sleep"), LLMMessage::assistant("@@widget[a] {}"),
                                           LLMMessage::user("   "), LLMMessage::tool("{}", "1")};
  const std::vector<std::string> texts = ToolSelection::toolSelectionMessages("and my planned sessions?", history);
  EXPECT_EQ(texts, (std::vector<std::string>{"plot my sleep", "and my planned sessions?"}));
  EXPECT_EQ(select(texts), (ToolNames{"metric_query", "list_metrics", "create_training_template",
                                      "list_training_templates", "get_planned_sessions", "list_scheduled_sessions",
                                      "schedule_training_session"}));
  EXPECT_EQ(ToolSelection::toolSelectionMessages("", {}), (std::vector<std::string>{""}));
}

TEST_F(ToolSelectionTest, WithoutTheWorkaroundsEveryModelFacingToolButTheTodoListIsOffered) {
  const ToolNames all = toolNamesOf(ToolSelection::loadModelFacingTools(*host_));
  EXPECT_EQ(all.size(), 21u);
  EXPECT_EQ(select({"hi"}, false), all);

  // The todo tools are never offered, even when a host registers them.
  std::vector<MCPTool> tools = ToolSelection::loadModelFacingTools(*host_);
  tools.push_back(MCPTool{"todo_write", "", {}});
  tools.push_back(MCPTool{"todo_read", "", {}});
  EXPECT_EQ(toolNamesOf(ToolSelection::selectToolsForMessages({"hi"}, tools, false)), all);
}

TEST_F(ToolSelectionTest, PrioritisingNeedsIntentAndFallsBackToTheFirstTool) {
  const std::vector<MCPTool> two = {MCPTool{"get_readiness", "", {}}, MCPTool{"list_tags", "", {}}};
  EXPECT_TRUE(ToolSelection::prioritizeOnDeviceTools("hello", two).empty());
  EXPECT_EQ(toolNamesOf(ToolSelection::prioritizeOnDeviceTools("my sleep", two)), ToolNames{"get_readiness"});
  EXPECT_EQ(toolNamesOf(ToolSelection::prioritizeOnDeviceTools("draw a chart", two)), ToolNames{"get_readiness"});
  EXPECT_EQ(toolNamesOf(ToolSelection::prioritizeOnDeviceTools("my sleep", {two[1]})), ToolNames{"list_tags"});
}

TEST(ToolSelection, TheRecentContextIsTheLastFourExchangedMessages) {
  std::vector<LLMMessage> history;
  for (int i = 1; i <= 3; ++i) {
    history.push_back(LLMMessage::user("u" + std::to_string(i)));
    history.push_back(LLMMessage::assistant("a" + std::to_string(i)));
  }
  history.push_back(LLMMessage::tool("{}", "1"));
  EXPECT_EQ(ToolSelection::messageWithRecentContext("now", history), "u2\na2\nu3\na3\nnow");
  history[5] = LLMMessage::assistant(" \n");
  EXPECT_EQ(ToolSelection::messageWithRecentContext("now", history), "u2\na2\nu3\nnow");
  EXPECT_EQ(ToolSelection::messageWithRecentContext("now", {}), "now");
  EXPECT_EQ(ToolSelection::messageWithRecentContext("now", {LLMMessage::assistant(std::nullopt)}), "now");
}

TEST(ToolSelection, AWidgetAttachmentCountsOnlyInsideTheAttachedContext) {
  const std::vector<std::pair<std::string, bool>> cases = {
      {"fix this <user_attached_context>{\"type\" :\n \"widget\", \"id\": 1}</user_attached_context>", true},
      {"fix this {\"type\": \"widget\"} <user_attached_context>{\"type\": \"session\"}</user_attached_context>", false},
      {"<user_attached_context>{\"type\": \"widget\"}", false},
      {"</user_attached_context><user_attached_context>{\"type\":\"widget\"}", false},
      {"no attachment", false},
  };
  for (const auto& [message, expected] : cases) EXPECT_EQ(LocalAgentLoop::messageHasWidgetAttachment(message), expected) << message;
}

TEST(ToolSelection, TheSelectionLogLineNamesWhatWasOffered) {
  const std::string longMessage(130, 'x');
  EXPECT_EQ(ToolSelection::selectionLogLine(longMessage, 21, 2, true, {{"metric_query", "", {}}, {"list_metrics", "", {}}}),
            "[LocalAgent] Tool selection: msg=\"" + std::string(120, 'x') +
                "\u2026\" mcpTools=21 bm25Selected=2 intent=true \u2192 advertised=2 [metric_query, list_metrics]");
}

}  // namespace
}  // namespace kestrun::agent::turn_test
