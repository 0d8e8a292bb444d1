// The agent facade: the data context added to the message, the history converter, tool execution and
// rejection through the loop's waiting results, provider updates and the chat event records.
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <stdexcept>

#include "core/features/agent/agent/agent.h"
#include "core/features/agent/local/convert_history.h"
#include "core/local_agent_core/agent/local_confirmation_manager.h"
#include "core/local_agent_core/agent/local_prompt_builder.h"
#include "core/local_agent_core/config/agent_config_service.h"
#include "core/local_agent_core/events/agent_event.h"
#include "core/local_agent_core/tools/local_tool_registry.h"
#include "support/fake_llm_provider.h"
#include "support/log_capture.h"

namespace kestrun {
namespace {

using agent::LLMMessage;
using agent::LLMRole;

void waitForTurn(const std::function<bool()>& done) {
  QEventLoop wait;
  QTimer guard;
  guard.setSingleShot(true);
  bool expired = false;
  QObject::connect(&guard, &QTimer::timeout, &wait, [&] { expired = true; });
  guard.start(10000);
  while (!done() && !expired) wait.processEvents(QEventLoop::WaitForMoreEvents);
  ASSERT_FALSE(expired) << "did not get there";
}

struct Recorded {
  std::vector<SSEEvent> events;
  std::optional<QString> failure;
  bool finished = false;
};

class AgentFacade : public ::testing::Test {
 protected:
  void SetUp() override {
    agent::AgentConfigService::instance()->resetForTesting();
    agent::LocalToolRegistry::invalidateCache();
    mcp_->registerTool("list_tags", [this](const Json&) { return tagsOutput_; });
    mcp_->registerTool("metric_query", [](const Json&) { return Json::array({Json{{"v", 1}}}); });
    mcp_->registerTool("list_metrics", [](const Json&) { return Json::object(); });
  }
  void TearDown() override { agent::AgentConfigService::instance()->resetForTesting(); }

  std::shared_ptr<Agent> makeAgent(std::vector<std::string> integrations = {}, Json sportTypes = Json::object()) {
    AgentDataContext context;
    context.integrationsWithData = [integrations] { return integrations; };
    context.listSportTypes = [sportTypes](const Json&) { return sportTypes; };
    auto agent = std::make_shared<Agent>(agent::NotReadyProvider::instance(), mcp_,
                                         [](const Json& h) { return convertHistory(h); }, context);
    agent->updateProvider(provider_);
    return agent;
  }

  // Runs one turn to its end; `onTool` answers each announced call.
  Recorded run(Agent& agent, const std::string& message, Json history = Json::array(),
               std::function<void(Agent&, const SSEEvent&)> onTool = nullptr, std::string conversation = "conversation-1") {
    Recorded out;
    auto stream = agent.runTurn(std::nullopt, conversation, history, message);
    QObject::connect(stream.get(), &AgentTurnStream::eventReceived, stream.get(), [&](const SSEEvent& e) {
      out.events.push_back(e);
      if (e.type == SSEEventType::toolInstruction) {
        if (onTool)
          onTool(agent, e);
        else
          agent.executeTool(*e.toolInput, *e.toolCallId, *e.tool);
      }
    });
    QObject::connect(stream.get(), &AgentTurnStream::failed, stream.get(), [&](const QString& m) { out.failure = m; });
    QObject::connect(stream.get(), &AgentTurnStream::finished, stream.get(), [&] { out.finished = true; });
    waitForTurn([&] { return out.finished; });
    return out;
  }

  std::string lastUserMessage(size_t request = 0) const {
    return provider_->requests().at(request).messages.back().content.value_or("");
  }

  std::shared_ptr<agent::MCP> mcp_ = std::make_shared<agent::MCP>();
  std::shared_ptr<test::FakeLlmProvider> provider_ = std::make_shared<test::FakeLlmProvider>();
  Json tagsOutput_ = Json::array({Json{{"name", "race"}}});
};

TEST_F(AgentFacade, AddsTheDataContextToTheMessage) {
  struct Case {
    std::vector<std::string> integrations;
    Json sportTypes;
    std::string sent;
  };
  const std::vector<Case> cases = {
      {{}, Json::object(), "hello"},
      {{"oura", "garmin"}, Json::object(), "<user_query>hello</user_query> integrations: oura, garmin"},
      {{}, Json{{"garmin", {"cycling", "running"}}}, "<user_query>hello</user_query> sport_types: {garmin: [cycling, running]}"},
      {{"polar"}, Json{{"polar", {"running"}}, {"garmin", {"swimming"}}},
       "<user_query>hello</user_query> integrations: polar sport_types: {polar: [running], garmin: [swimming]}"},
  };
  for (const auto& c : cases) {
    provider_ = std::make_shared<test::FakeLlmProvider>();
    provider_->addTextReply("Hi!");
    auto agent = makeAgent(c.integrations, c.sportTypes);
    const auto turn = run(*agent, "hello");
    EXPECT_EQ(lastUserMessage(), c.sent);
    ASSERT_FALSE(turn.events.empty());
    EXPECT_EQ(turn.events.back().type, SSEEventType::done);
  }
}

TEST_F(AgentFacade, ConvertsTheHistoryBeforeTheMessage) {
  provider_->addTextReply("Sure.");
  auto agent = makeAgent();
  const Json history = Json::array({Json{{"role", "user"}, {"content", "list my tags"}},
                                    Json{{"role", "assistant"},
                                         {"content", ""},
                                         {"toolResults", Json::array({Json{{"toolCallId", "c0"},
                                                                           {"toolName", "list_tags"},
                                                                           {"arguments", Json::object()},
                                                                           {"success", true},
                                                                           {"result", "[]"}}})}}});
  run(*agent, "and again?", history);
  const auto& messages = provider_->requests().at(0).messages;
  ASSERT_EQ(messages.size(), 5u);  // system, user, assistant with the call, its tool message, the new message
  EXPECT_EQ(messages[1], LLMMessage::user("list my tags"));
  EXPECT_EQ(messages[3], LLMMessage::tool("[]", "c0", "list_tags"));
  EXPECT_EQ(messages[4], LLMMessage::user("and again?"));
}

TEST_F(AgentFacade, AToolThatReportsAFailureStillDeliversItsResult) {
  tagsOutput_ = Json{{"success", false}, {"error", "no tag table"}};
  provider_->addToolCallReply("call_1", "list_tags", "{}");
  provider_->addTextReply("There are no tags.");
  auto agent = makeAgent();
  std::optional<agent::ToolExecutionResult> executed;
  run(*agent, "list my tags", Json::array(), [&](Agent& a, const SSEEvent& e) {
    a.executeTool(*e.toolInput, *e.toolCallId, *e.tool).then([&](agent::ToolExecutionResult r) { executed = r; });
  });
  ASSERT_EQ(provider_->requests().size(), 2u);
  const LLMMessage& toolMessage = provider_->requests()[1].messages.back();
  EXPECT_EQ(toolMessage.role, LLMRole::tool);
  EXPECT_NE(toolMessage.content->find("no tag table"), std::string::npos) << *toolMessage.content;
  waitForTurn([&] { return executed.has_value(); });
  EXPECT_EQ(executed->error, "no tag table");
  EXPECT_EQ(executed->toolCallId, "call_1");
}

TEST_F(AgentFacade, RejectionTexts) {
  for (const auto& [instructions, text] : std::vector<std::pair<std::string, std::string>>{
           {"", "\"Tool call rejected by user\""},
           {"use last week", "Tool call rejected by user. Additional instructions: use last week"}}) {
    provider_ = std::make_shared<test::FakeLlmProvider>();
    provider_->addToolCallReply("call_1", "list_tags", "{}");
    provider_->addTextReply("Okay.");
    auto agent = makeAgent();
    run(*agent, "list my tags", Json::array(),
        [instructions](Agent& a, const SSEEvent& e) { a.rejectTool(*e.toolCallId, instructions); });
    ASSERT_EQ(provider_->requests().size(), 2u);
    EXPECT_NE(provider_->requests()[1].messages.back().content->find(text), std::string::npos)
        << *provider_->requests()[1].messages.back().content;
  }
}

TEST_F(AgentFacade, WithoutAConversationToolCallsAreRefused) {
  testing::LogCapture log;
  auto agent = makeAgent();
  auto result = agent->executeTool(Json::object(), "c1", "list_tags").result();
  EXPECT_EQ(result.error, "No active conversation. Please start a new conversation.");
  EXPECT_EQ(result.toolCallId, "c1");
  agent->rejectTool("c1").waitForFinished();
  EXPECT_TRUE(log.contains("Cannot execute tool: no active conversation"));
  EXPECT_TRUE(log.contains("Cannot send tool rejection: no active conversation"));
}

TEST_F(AgentFacade, UpdateProviderKeepsWhatEarlierCallsStored) {
  auto agent = makeAgent();
  EXPECT_EQ(agent->loop().options().contextSize, Agent::kDefaultContextSize);
  EXPECT_FALSE(agent->loop().options().enableSmallModelWorkarounds);
  EXPECT_FALSE(agent->loop().options().simplifyToolSchemas);

  auto builder = std::make_shared<agent::LocalPromptBuilder>();
  auto confirmations = std::make_shared<agent::LocalConfirmationManager>();
  agent->updateProvider(provider_, 32000, builder, confirmations);
  auto next = std::make_shared<test::FakeLlmProvider>("next");
  const int cancels = provider_->cancelCount();
  agent->updateProvider(next);
  EXPECT_EQ(provider_->cancelCount(), cancels + 1);  // the pending work of the replaced loop
  EXPECT_EQ(agent->provider(), next);
  EXPECT_EQ(agent->loop().options().contextSize, 32000);
  EXPECT_EQ(agent->loop().options().promptBuilder, builder);
  EXPECT_EQ(agent->loop().options().confirmationManager, confirmations);
  EXPECT_EQ(providerTypeName(*next), "FakeLlmProvider");
}

TEST_F(AgentFacade, AListenerThatStopsListeningEndsTheTurn) {
  provider_->addReply(test::FakeLlmProvider::Reply{{agent::LLMTextDeltaEvent{"Hel"}}, true});  // stays open
  provider_->addTextReply("Second answer.");
  auto agent = makeAgent();
  auto stream = agent->runTurn(std::nullopt, "conversation-1", Json::array(), "hello");
  bool finished = false;
  QObject::connect(stream.get(), &AgentTurnStream::finished, stream.get(), [&] { finished = true; });
  waitForTurn([&] { return provider_->requests().size() == 1; });
  stream.reset();  // the model's stream is still open
  EXPECT_FALSE(finished);
  // The agent takes the next turn as usual.
  const auto next = run(*agent, "hello again");
  ASSERT_FALSE(next.events.empty());
  EXPECT_EQ(next.events.back().type, SSEEventType::done);
  EXPECT_EQ(provider_->requests().size(), 2u);
}

TEST_F(AgentFacade, AFailureReachesTheListenerWithTheLogTag) {
  for (const auto& [conversation, tag] : std::vector<std::pair<std::string, std::string>>{
           {"abcde", "[Agent][abcde]"}, {"0f8fad5b-d9cb-469f-a165-70867728950e", "[Agent][0f8fad5b]"}}) {
    testing::LogCapture log;
    AgentDataContext failing;
    failing.integrationsWithData = []() -> std::vector<std::string> { throw StateError("database is closed"); };
    Agent agent(provider_, mcp_, convertHistory, failing);
    const auto turn = run(agent, "hello", Json::array(), nullptr, conversation);
    EXPECT_EQ(turn.failure, "Bad state: database is closed");
    EXPECT_TRUE(turn.events.empty());
    EXPECT_TRUE(log.contains(tag + " Turn stream failed after ")) << tag;
    EXPECT_EQ(agent.conversationId(), conversation);
  }
}

TEST(AgentFacadeEvents, AgentEventsBecomeChatRecords) {
  using agent::AgentEvent;
  const agent::LLMToolCall call{"c1", "list_tags", R"({"q":1})"};
  SSEEvent delta;
  delta.type = SSEEventType::assistantTextDelta;
  delta.delta = "Hi";
  EXPECT_EQ(agentEventToSse(AgentEvent::assistantTextDelta("Hi")), delta);
  const SSEEvent instruction = agentEventToSse(AgentEvent::toolInstruction(call));
  EXPECT_EQ(instruction.type, SSEEventType::toolInstruction);
  EXPECT_EQ(instruction.message, "Executing list_tags...");
  EXPECT_EQ(instruction.toolCallId, "c1");
  EXPECT_EQ(instruction.toolInput, (Json{{"q", 1}}));
  const SSEEvent thinking = agentEventToSse(AgentEvent::schemaValidation(call, "bad", nullptr, 1));
  EXPECT_EQ(thinking.type, SSEEventType::thinking);
  EXPECT_EQ(thinking.message, "");
  EXPECT_FALSE(thinking.toolCallId);
  const SSEEvent error = agentEventToSse(AgentEvent::error("Model failed", Json{{"status", 500}}));
  EXPECT_EQ(error.message, "Model failed");
  EXPECT_EQ(error.errorData, (Json{{"status", 500}}));
  EXPECT_EQ(agentEventToSse(AgentEvent::done()).type, SSEEventType::done);

  agent::ConfirmationRequestData asked{"local_1", "create_training_template", "Create it?",
                                       {{"confirm", "Yes", "Create"}, {"cancel", "No", std::nullopt}}};
  const SSEEvent confirmation = agentEventToSse(AgentEvent::confirmationRequest(asked));
  ASSERT_TRUE(confirmation.confirmationRequest);
  EXPECT_EQ(confirmation.confirmationRequest->confirmationId, "local_1");
  EXPECT_EQ(confirmation.confirmationRequest->confirmationOptions, asked.confirmationOptions);
  EXPECT_EQ(confirmation.confirmationRequest->status, ConfirmationRequestStatus::pending);
  EXPECT_FALSE(confirmation.confirmationRequest->selectedOptionId);

  EXPECT_EQ(coreConfirmationResponse(ConfirmationResponse{"local_1", "confirm"}),
            (agent::ConfirmationResponsePayload{"local_1", "confirm"}));
  EXPECT_FALSE(coreConfirmationResponse(std::nullopt));
  EXPECT_EQ(SSEEvent().debugString(),
            "SSEEvent(type: SSEEventType.done, message: null, delta: null, tool: null, toolCallId: null, "
            "thinkingType: null, planSteps: null)");
}

}  // namespace
}  // namespace kestrun
