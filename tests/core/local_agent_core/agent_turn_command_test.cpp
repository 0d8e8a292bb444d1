// kestrun-agent-turn against the scripted model server: the model calls list_metrics, gets the fake tool's
// answer and replies in words.
#include <gtest/gtest.h>

#include "support/fake_llm_server.h"
#include "support/shell_command.h"

namespace kestrun {
namespace {

using Json = test::FakeLlmServer::Json;

TEST(AgentFacadeCommand, RunsOneTurnWithFakeTools) {
  const std::string toolCall = test::FakeLlmServer::sse({
      Json{{"choices", {{{"delta", {{"tool_calls", {{{"index", 0}, {"id", "call_1"},
                                                     {"function", {{"name", "list_metrics"}, {"arguments", "{}"}}}}}}}}}}}},
      Json{{"choices", {{{"delta", Json::object()}, {"finish_reason", "tool_calls"}}}}},
  });
  const std::string answer = test::FakeLlmServer::sse({
      Json{{"choices", {{{"delta", {{"content", "Your sleep score "}}}}}}},
      Json{{"choices", {{{"delta", {{"content", "is tracked."}}}, {"finish_reason", "stop"}}}}},
  });
  test::FakeLlmServer server(Json{{"routes", Json::array({Json{
                                                 {"path", "/v1/chat/completions"},
                                                 {"answers", Json::array({Json{{"body", toolCall}}, Json{{"body", answer}}})},
                                             }})}});
  server.start();
  std::string output;
  const std::string command = std::string(KESTRUN_BINARY_DIR) + "/tools/agent_turn/kestrun-agent-turn --base " +
                              server.baseUrl() + " \"show my sleep\"";
  EXPECT_TRUE(test::runShellCommand(command, &output)) << output;
  EXPECT_NE(output.find("tool call: list_metrics {}"), std::string::npos) << output;
  EXPECT_NE(output.find("tool result: list_metrics ok"), std::string::npos) << output;
  EXPECT_NE(output.find("answer: Your sleep score is tracked."), std::string::npos) << output;
  ASSERT_EQ(server.requests().size(), 2u);
  // The tool's answer went back to the model.
  EXPECT_NE(server.requests()[1].body.find("sleep.sleep_score"), std::string::npos);
}

TEST(AgentFacadeCommand, RefusesAMissingBase) {
  EXPECT_FALSE(test::runShellCommand(std::string(KESTRUN_BINARY_DIR) + "/tools/agent_turn/kestrun-agent-turn \"hi\""));
}

}  // namespace
}  // namespace kestrun
