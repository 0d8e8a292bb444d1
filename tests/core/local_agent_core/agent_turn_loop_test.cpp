#include <gtest/gtest.h>

#include <stdexcept>

#include "agent_turn_harness.h"
#include "core/common/text.h"
#include "core/kernel/errors.h"
#include "core/local_agent_core/agent/agent_structured_error.h"
#include "core/local_agent_core/agent/local_confirmation_manager.h"

namespace kestrun::agent::turn_test {
namespace {

const char* const kSleepQuery = R"({"metrics":["sleep.duration"],"dateRange":{"type":"pastRolling7Days"}})";

class HttpLikeError : public std::runtime_error, public AgentStructuredError {
 public:
  HttpLikeError() : std::runtime_error("HTTP 401") {}
  std::string eventMessage() const override { return "Your API key was rejected."; }
  Json eventData() const override { return Json{{"kind", "unauthorized"}, {"status", 401}}; }
};

class AgentTurnLoop : public AgentTurnHarness {};

TEST_F(AgentTurnLoop, AnAnswerWithoutToolsStreamsLive) {
  provider_->addReply({LLMThinkingDeltaEvent{"thinking"}, LLMTextDeltaEvent{"Hel"}, LLMTextDeltaEvent{""},
                       LLMTextDeltaEvent{"lo!"}, LLMDoneEvent{}});
  const TurnRun run = runTurn(request("hello there"));

  EXPECT_EQ(run.types(), (Types{T::assistantMessageStart, T::assistantTextDelta, T::assistantTextDelta,
                                T::assistantMessageDone, T::done}));
  EXPECT_EQ(run.text(), "Hello!");
  const auto& req = provider_->requests().at(0);
  EXPECT_FALSE(req.tools);
  EXPECT_EQ(req.options.temperature, 0.1);
  EXPECT_EQ(req.options.maxTokens, 16384);
  EXPECT_EQ(req.options.toolChoice, LLMToolChoice::automatic);
  EXPECT_EQ(req.options.xKestrunResponseId, "conversation-1:1");
  ASSERT_EQ(req.messages.size(), 2u);
  EXPECT_EQ(req.messages[0].role, LLMRole::system);
  EXPECT_EQ(req.messages[1], LLMMessage::user("hello there"));
  EXPECT_EQ(log_.find(LocalAgentLogLevel::debug, "[LocalAgent] Tool selection:"),
            "[LocalAgent] Tool selection: msg=\"hello there\" mcpTools=21 bm25Selected=0 intent=false \u2192 "
            "advertised=0 (no tool intent \u2192 free-form reply)");
  EXPECT_TRUE(log_.find(LocalAgentLogLevel::debug, "[LocalAgent] System prompt metadata: modules=["));
  EXPECT_EQ(log_.find(LocalAgentLogLevel::debug, "[LocalAgent] Step 0"),
            "[LocalAgent] Step 0: 0 raw \u2192 0 normalized tool call(s), text=6 chars");
}

TEST_F(AgentTurnLoop, AToolUseTurnAnnouncesTheCallAndFeedsItsResultBack) {
  provider_->addToolCallReply("call_1", "metric_query", kSleepQuery);
  provider_->addTextReply("You slept 7 hours a night.");
  const TurnRun run = runTurn(request("how did I sleep this week?"));

  ASSERT_EQ(run.types(), (Types{T::assistantMessageStart, T::toolInstruction, T::assistantTextDelta,
                                T::assistantMessageDone, T::done}))
      << namesOf(run.types());
  const AgentEvent& instruction = run.events[1];
  EXPECT_EQ(instruction.message, "Executing metric_query...");
  EXPECT_EQ(instruction.toolCallId, "call_1");
  EXPECT_EQ(instruction.tool, "metric_query");
  EXPECT_EQ(instruction.arguments, Json::parse(kSleepQuery));
  EXPECT_EQ(run.text(), "You slept 7 hours a night.");

  ASSERT_EQ(provider_->requests().size(), 2u);
  const auto& first = provider_->requests()[0];
  ASSERT_TRUE(first.tools);
  std::vector<std::string> offered;
  for (const auto& d : *first.tools) offered.push_back(d.name);
  EXPECT_EQ(offered, (std::vector<std::string>{"metric_query", "list_metrics"}));
  EXPECT_EQ(first.options.maxTokens, 4096);
  EXPECT_EQ(first.options.toolChoice, LLMToolChoice::required);
  // Once a tool answered, the model may reply in words.
  EXPECT_EQ(provider_->requests()[1].options.toolChoice, LLMToolChoice::automatic);

  const auto& messages = sent(1);
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[2], LLMMessage::assistant(std::nullopt, std::vector<LLMToolCall>{{"call_1", "metric_query", kSleepQuery}}));
  EXPECT_EQ(messages[3], LLMMessage::tool(R"([{"value":1}])", "call_1", "metric_query"));
  EXPECT_TRUE(log_.find(LocalAgentLogLevel::debug, "[LocalAgent] Tool call validated: metric_query args={\"metrics\""));
  EXPECT_EQ(log_.find(LocalAgentLogLevel::debug, "[LocalAgent] Yielding tool instruction:"),
            "[LocalAgent] Yielding tool instruction: metric_query (id=call_1)");
}

TEST_F(AgentTurnLoop, InvalidCallsAreRepairedTwiceThenTheTurnFails) {
  for (int i = 0; i < 3; ++i) provider_->addToolCallReply("bad_" + std::to_string(i), "metric_query", "{not json");
  const TurnRun run = runTurn(request("how did I sleep this week?"));

  ASSERT_EQ(run.types(), (Types{T::assistantMessageStart, T::schemaValidation, T::schemaValidation,
                                T::schemaValidation, T::error}))
      << namesOf(run.types());
  for (int attempt = 1; attempt <= 3; ++attempt) {
    const Json& data = *run.events[attempt].data;
    EXPECT_EQ(data["attempt_number"], attempt);
    EXPECT_EQ(data["max_retries"], 2);
    EXPECT_EQ(data["recovered"], false);
    EXPECT_EQ(data["arguments"], (Json{{"raw", "{not json"}}));
    EXPECT_EQ(data["schema_description"].get<std::string>().rfind("{required: dateRange, properties: metrics, ", 0), 0u);
  }
  EXPECT_EQ(run.events.back().message, "Something went wrong. Please try rephrasing your request.");
  EXPECT_EQ(run.events.back().data, (Json{{"source", "local_agent_loop_tool_repair"}}));
  EXPECT_EQ(provider_->requests().size(), 3u);
  EXPECT_EQ(log_.find(LocalAgentLogLevel::warning, "LocalAgentLoop:"),
            "LocalAgentLoop: tool call repair budget exhausted (1 invalid call(s))");
  EXPECT_EQ(log_.find(LocalAgentLogLevel::debug, "[LocalAgent] Repair attempt"),
            "[LocalAgent] Repair attempt 1/2 for 1 invalid call(s)");

  // The model sees its invalid reply and the correction of each call.
  const auto& messages = sent(1);
  ASSERT_EQ(messages.size(), 4u);
  EXPECT_EQ(messages[2], LLMMessage::assistant("(attempted an invalid tool call)"));
  EXPECT_EQ(messages[3].role, LLMRole::user);
  EXPECT_EQ(messages[3].content->rfind("Your tool call(s) were invalid:\nInvalid arguments for metric_query: Invalid JSON", 0), 0u)
      << *messages[3].content;
}

TEST_F(AgentTurnLoop, AStepWithOneInvalidCallRunsNoneOfItsCalls) {
  provider_->addReply({LLMToolCallStartEvent{"a", "metric_query", 0}, LLMToolCallDeltaEvent{0, kSleepQuery},
                       LLMToolCallStartEvent{"b", "open_sleep_session", 1}, LLMToolCallDeltaEvent{1, "{}"},
                       LLMTextDeltaEvent{"Let me look."}, LLMDoneEvent{}});
  provider_->addToolCallReply("c", "metric_query", kSleepQuery);
  provider_->addTextReply("Done.");
  const TurnRun run = runTurn(request("how did I sleep this week?"));

  ASSERT_EQ(run.types(), (Types{T::assistantMessageStart, T::schemaValidation, T::toolInstruction,
                                T::assistantTextDelta, T::assistantMessageDone, T::done}))
      << namesOf(run.types());
  EXPECT_EQ(run.events[1].data->at("tool_name"), "open_sleep_session");
  EXPECT_EQ(run.events[1].data->at("schema_description"), "unknown");
  EXPECT_EQ(run.events[2].toolCallId, "c");
  EXPECT_EQ(sent(1)[2], LLMMessage::assistant("Let me look."));
  EXPECT_EQ(log_.find(LocalAgentLogLevel::debug, "[LocalAgent] Tool call open_sleep_session"),
            "[LocalAgent] Tool call open_sleep_session was not advertised this turn but is registered; validating "
            "permissively");
}

TEST_F(AgentTurnLoop, FailuresEndTheTurnWithTheirOwnTextOrTheGenericOne) {
  struct Case {
    const char* name;
    std::exception_ptr error;
    std::string message;
    Json data;
  };
  const std::vector<Case> cases = {
      {"structured", std::make_exception_ptr(HttpLikeError()), "Your API key was rejected.",
       Json{{"kind", "unauthorized"}, {"status", 401}}},
      {"state error", std::make_exception_ptr(StateError("Agent provider not ready")), "Agent provider not ready",
       Json{{"source", "local_agent_loop"}}},
      {"anything else", std::make_exception_ptr(std::runtime_error("socket closed")),
       "The local agent encountered an error. Please try again.", Json{{"source", "local_agent_loop"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    log_.lines.clear();
    provider_->addReply({LLMTextDeltaEvent{"Partial"}, LLMErrorEvent{c.error}, LLMTextDeltaEvent{"never"}});
    const TurnRun run = runTurn(request("hello"));
    // Text streamed before the failure stays; neither messageDone nor done follows.
    ASSERT_EQ(run.types(), (Types{T::assistantMessageStart, T::assistantTextDelta, T::error})) << namesOf(run.types());
    EXPECT_EQ(run.events.back().message, c.message);
    EXPECT_EQ(run.events.back().data, c.data);
    ASSERT_FALSE(log_.lines.empty());
    EXPECT_EQ(log_.lines.back().level, LocalAgentLogLevel::error);
    EXPECT_EQ(log_.lines.back().message, "LocalAgentLoop error");
  }
}

TEST_F(AgentTurnLoop, TheNotReadyProviderFailsEveryTurn) {
  loop_ = std::make_unique<LocalAgentLoop>(NotReadyProvider::instance(), host_);
  const TurnRun run = runTurn(request("hello"));
  EXPECT_EQ(run.types(), (Types{T::assistantMessageStart, T::error}));
  EXPECT_EQ(run.events.back().message, "Agent provider not ready");
}

TEST_F(AgentTurnLoop, TheStepBudgetEndsTheTurnQuietly) {
  makeLoop(plainModel());
  for (int i = 0; i < 31; ++i) provider_->addToolCallReply("call_" + std::to_string(i), "list_tags", "{}");
  const TurnRun run = runTurn(request("list my tags"));

  EXPECT_EQ(provider_->requests().size(), 30u);
  EXPECT_EQ(run.ofType(T::toolInstruction).size(), 30u);
  EXPECT_EQ(run.ofType(T::assistantTextDelta).size(), 0u);
  const Types types = run.types();
  const Types tail(types.end() - 2, types.end());
  EXPECT_EQ(tail, (Types{T::assistantMessageDone, T::done}));
}

TEST_F(AgentTurnLoop, AReplyWithOnlyReasoningEndsWithoutText) {
  provider_->addReply({LLMThinkingDeltaEvent{"The user greets me."}, LLMDoneEvent{}});
  const TurnRun run = runTurn(request("good morning"));
  EXPECT_EQ(run.types(), (Types{T::assistantMessageStart, T::assistantMessageDone, T::done}));
  EXPECT_EQ(log_.find(LocalAgentLogLevel::warning, "[LocalAgent] Provider stream collected:"),
            "[LocalAgent] Provider stream collected: textChars=0, textDeltas=0, thinkingChars=19, thinkingDeltas=1, "
            "toolStarts=0, toolArgDeltas=0, toolCalls=0, doneEvents=1, toolsAdvertised=false; provider returned no "
            "usable content");
}

TEST_F(AgentTurnLoop, AGraphRequestWithoutAWidgetIsAskedAgainOnce) {
  struct Case {
    const char* name;
    std::vector<std::string> replies;
    size_t requests;
    std::string shown;
  };
  const std::string widget = "Here it is: @@widget[w1] {\"data\":{}}";
  const std::vector<Case> cases = {
      {"no widget twice", {"Your sleep was fine.", "Still no chart."}, 2, "Still no chart."},
      {"widget after the guard", {"", widget}, 2, widget},
      {"widget at once", {widget}, 1, widget},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    provider_ = std::make_shared<test::FakeLlmProvider>();
    makeLoop(plainModel());
    for (const auto& reply : c.replies) provider_->addTextReply(reply);
    const TurnRun run = runTurn(request("plot my sleep duration"));
    EXPECT_EQ(provider_->requests().size(), c.requests);
    EXPECT_EQ(run.text(), c.shown);
    EXPECT_EQ(run.types().back(), T::done);
    if (c.requests < 2) continue;
    const auto& messages = sent(1);
    const std::string first = c.replies[0].empty() ? "(no widget emitted)" : c.replies[0];
    EXPECT_EQ(messages[messages.size() - 2], LLMMessage::assistant(first));
    const std::string& guard = *messages.back().content;
    EXPECT_EQ(utf16Length(guard), 539u);
    EXPECT_EQ(guard.rfind("Your previous answer did not include a visualization.", 0), 0u);
    for (const char* binding : {"@@widget[id] { ...KestrunWidgetSpecV2... }", "\"weekly\"", "presentation.xAxisType",
                                "presentation.series[].graphType", "year-over-year/period-over-period",
                                "data.metrics[].timeRange", "presentation.periodOverPeriodComparison:true"})
      EXPECT_NE(guard.find(binding), std::string::npos) << binding;
    EXPECT_EQ(guard.substr(guard.size() - 35), "Do not explain, emit the widget(s).");
  }
}

TEST_F(AgentTurnLoop, TheHistoryIsTrimmedToTheBudgetLeftBesideThePrompt) {
  std::vector<LLMMessage> history;
  for (int i = 0; i < 6; ++i) {
    history.push_back(LLMMessage::user("question " + std::to_string(i) + " " + std::string(400, 'q')));
    history.push_back(LLMMessage::assistant("answer " + std::to_string(i) + " " + std::string(400, 'a')));
  }
  // The prompt's size, as the builder estimates it for this turn.
  provider_->addTextReply("ok");
  runTurn(request("hello", history));
  const std::string metadata = *log_.find(LocalAgentLogLevel::debug, "[LocalAgent] System prompt metadata:");
  const size_t at = metadata.find("estTokens=") + 10;
  const int promptTokens = std::stoi(metadata.substr(at));
  EXPECT_EQ(sent(0).size(), 14u);

  struct Case {
    int contextSize;
    size_t messages;  // system + kept history + user
  };
  // 250 tokens left: the last exchange (2 × ~107 tokens) fits, the one before does not. Nothing left, or
  // less than nothing: the history goes whole.
  for (const Case c : {Case{promptTokens + 500 + 250, 4u}, Case{promptTokens + 500, 14u}, Case{promptTokens + 400, 14u}}) {
    SCOPED_TRACE(c.contextSize);
    provider_->addTextReply("ok");
    LocalAgentLoopOptions options;
    options.contextSize = c.contextSize;
    makeLoop(options);
    runTurn(request("hello", history));
    const auto& messages = provider_->requests().back().messages;
    EXPECT_EQ(messages.size(), c.messages);
    EXPECT_EQ(messages.back(), LLMMessage::user("hello"));
    if (c.messages == 4u) {
      EXPECT_EQ(messages[1].content->rfind("question 5", 0), 0u);
    }
  }
}

TEST_F(AgentTurnLoop, ARuleOnTheSecondOfThreeCallsHoldsTheWholeBatchUntilApproved) {
  ConfirmationRule rule;
  rule.intentType = "tag_management";
  rule.toolName = "create_tag";
  rule.prompt = "Create this tag?";
  auto manager = std::make_shared<LocalConfirmationManager>(std::vector{rule}, clock_);
  makeLoop(plainModel(manager));
  provider_->addReply({LLMToolCallStartEvent{"t1", "list_tags", 0}, LLMToolCallDeltaEvent{0, "{}"},
                       LLMToolCallStartEvent{"t2", "create_tag", 1}, LLMToolCallDeltaEvent{1, R"({"name":"hill"})"},
                       LLMToolCallStartEvent{"t3", "assign_tag", 2},
                       LLMToolCallDeltaEvent{2, R"({"tagName":"hill","sessionId":"s1"})"}, LLMDoneEvent{}});
  const TurnRun asked = runTurn(request("tag my last run as hill"));
  ASSERT_EQ(asked.types(), (Types{T::assistantMessageStart, T::confirmationRequest, T::assistantMessageDone, T::done}))
      << namesOf(asked.types());
  const ConfirmationRequestData confirmation = *asked.events[1].confirmation;
  EXPECT_EQ(confirmation.confirmationId, "local_" + std::to_string(clock_->now().microsecondsSinceEpoch()));
  EXPECT_EQ(confirmation.confirmationPrompt, "Create this tag?");

  // Declining a request of another conversation is refused and leaves it pending.
  const TurnRun foreign = runTurn(answer(confirmation, 1, "conversation-2"));
  EXPECT_EQ(foreign.types(), Types{T::error});
  EXPECT_EQ(foreign.events[0].message, "This confirmation does not belong to the current session.");

  provider_->addTextReply("Tagged.");
  const TurnRun approved = runTurn(answer(confirmation, 0));
  ASSERT_EQ(approved.types(), (Types{T::assistantMessageStart, T::toolInstruction, T::toolInstruction,
                                     T::toolInstruction, T::assistantTextDelta, T::assistantMessageDone, T::done}))
      << namesOf(approved.types());
  EXPECT_EQ(approved.events[1].toolCallId, "t1");
  EXPECT_EQ(approved.events[2].toolCallId, "t2");
  EXPECT_EQ(approved.events[3].toolCallId, "t3");
  // The model continues from the saved conversation with the three results.
  const auto& messages = sent(1);
  ASSERT_EQ(messages.size(), 6u);
  EXPECT_EQ(messages[1], LLMMessage::user("tag my last run as hill"));
  EXPECT_EQ(messages[2].toolCalls->size(), 3u);
  EXPECT_EQ(messages[5].toolCallId, "t3");

  const TurnRun again = runTurn(answer(confirmation, 0));
  EXPECT_EQ(again.types(), Types{T::error});
  EXPECT_EQ(again.events[0].message, "This confirmation has already been used or expired.");
  EXPECT_EQ(again.events[0].data, (Json{{"errorCode", "invalidConfirmationResponse"}}));
}

TEST_F(AgentTurnLoop, ADeclinedOrStaleConfirmationRunsNothing) {
  ConfirmationRule rule;
  rule.intentType = "tag_management";
  rule.toolName = "create_tag";
  auto manager = std::make_shared<LocalConfirmationManager>(std::vector{rule}, clock_);
  makeLoop(plainModel(manager));
  for (int i = 0; i < 2; ++i) provider_->addToolCallReply("t" + std::to_string(i), "create_tag", R"({"name":"hill"})");
  const ConfirmationRequestData first = *runTurn(request("create a tag hill")).events[1].confirmation;
  clock_->advance(std::chrono::seconds(1));
  const ConfirmationRequestData second = *runTurn(request("create a tag hill")).events[1].confirmation;

  const TurnRun declined = runTurn(answer(first, 1));
  EXPECT_EQ(declined.types(), (Types{T::assistantMessageStart, T::assistantTextDelta, T::assistantMessageDone, T::done}));
  EXPECT_EQ(declined.text(), "Okay, I won't make that change. Let me know if you'd like to adjust the request.");

  // A new loop (a provider change) has a new manager: the answer is no longer valid.
  makeLoop(plainModel());
  const TurnRun stale = runTurn(answer(second, 0));
  EXPECT_EQ(stale.types(), Types{T::error});
  EXPECT_EQ(stale.events[0].message, "This confirmation request is no longer valid. Please ask again.");
  EXPECT_EQ(provider_->requests().size(), 2u);
}

TEST_F(AgentTurnLoop, CancelPendingCompletesTheWaitAndLaterResultsAreIgnored) {
  makeLoop(plainModel());
  answer_ = [](const AgentEvent&) { return std::nullopt; };
  provider_->addToolCallReply("call_1", "list_tags", "{}");
  provider_->addTextReply("The tool was cancelled.");
  TurnRun run = start(request("list my tags"));
  waitFor([&] { return run.events.size() == 2; });
  ASSERT_EQ(run.events.back().type, T::toolInstruction);

  loop().cancelPending();
  waitFor([&] { return run.finished; });
  EXPECT_EQ(provider_->cancelCount(), 1);
  EXPECT_EQ(sent(1).back(), LLMMessage::tool(R"({"error":"Turn cancelled"})", "call_1", "list_tags"));
  EXPECT_EQ(run.text(), "The tool was cancelled.");

  const size_t events = run.events.size();
  loop().completeToolResult("call_1", successResult("late"));
  QCoreApplication::processEvents();
  EXPECT_EQ(run.events.size(), events);
  EXPECT_EQ(provider_->requests().size(), 2u);
}

TEST_F(AgentTurnLoop, AResultThatNeverComesTimesOut) {
  LocalAgentLoopOptions options = plainModel();
  options.toolResultTimeout = std::chrono::milliseconds(50);
  makeLoop(options);
  answer_ = [](const AgentEvent&) { return std::nullopt; };
  provider_->addToolCallReply("call_1", "list_tags", "{}");
  provider_->addToolCallReply("call_2", "run_code", R"({"code":"main() => 1;"})");
  provider_->addTextReply("Both tools timed out.");
  const TurnRun run = runTurn(request("list my tags"));

  EXPECT_EQ(sent(1).back(), LLMMessage::tool(R"j({"error":"Tool execution timed out (120s)"})j", "call_1", "list_tags"));
  const Json runCode = Json::parse(*sent(2).back().content);
  EXPECT_EQ(runCode["error"], "Tool execution timed out (120s)");
  EXPECT_TRUE(runCode.contains("retry_instruction"));
  EXPECT_EQ(run.types().back(), T::done);
  // The timed-out calls wait no more.
  loop().completeToolResult("call_1", successResult("late"));
  EXPECT_EQ(provider_->requests().size(), 3u);
}

TEST_F(AgentTurnLoop, StoppingOrDeletingATurnEndsItAtOnce) {
  makeLoop(plainModel());
  answer_ = [](const AgentEvent&) { return std::nullopt; };
  for (int i = 0; i < 2; ++i) provider_->addToolCallReply("call_" + std::to_string(i), "list_tags", "{}");

  TurnRun stopped = start(request("list my tags"));
  waitFor([&] { return stopped.events.size() == 2; });
  stopped.turn->stop();
  EXPECT_TRUE(stopped.finished);
  loop().completeToolResult("call_0", successResult(Json::array()));
  QCoreApplication::processEvents();
  EXPECT_EQ(stopped.events.size(), 2u);

  TurnRun deleted = start(request("list my tags"));
  waitFor([&] { return deleted.events.size() == 2; });
  deleted.turn.reset();
  loop().completeToolResult("call_1", successResult(Json::array()));
  QCoreApplication::processEvents();
  EXPECT_EQ(provider_->requests().size(), 2u);

  // A listener may delete the turn from inside its handler of an event.
  TurnRun inHandler = start(request("hello"));
  LocalAgentTurn* turn = inHandler.turn.release();
  QObject::connect(turn, &LocalAgentTurn::eventEmitted, turn, [turn] { delete turn; });
  waitFor([&] { return !inHandler.events.empty(); });
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(inHandler.types(), Types{T::assistantMessageStart});
  EXPECT_FALSE(inHandler.finished);
  EXPECT_EQ(provider_->requests().size(), 2u);
}

TEST_F(AgentTurnLoop, StopFinishesOnceWhereverItIsCalled) {
  // A greeting offers no tools, so its text streams live. Stopped while the model still streams: the
  // stream is let go and nothing more arrives.
  provider_->addReply({{agent::LLMTextDeltaEvent{"Hel"}}, /*keepOpen=*/true});
  TurnRun streaming = start(request("hello"));
  int finishes = 0;
  QObject::connect(streaming.turn.get(), &LocalAgentTurn::finished, [&finishes] { ++finishes; });
  waitFor([&] { return streaming.events.size() == 2; });
  streaming.turn->stop();
  streaming.turn->stop();
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(streaming.types(), (Types{T::assistantMessageStart, T::assistantTextDelta}));
  EXPECT_EQ(finishes, 1);
  EXPECT_TRUE(streaming.turn->isFinished());

  // Stopped by a listener inside its handler of the first event: `finished` follows at once, no event after.
  provider_->addTextReply("Hello there.");
  TurnRun inHandler = start(request("hello"));
  LocalAgentTurn* turn = inHandler.turn.get();
  QObject::connect(turn, &LocalAgentTurn::eventEmitted, turn, [turn] { turn->stop(); });
  waitFor([&] { return inHandler.finished; });
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  EXPECT_EQ(inHandler.types(), Types{T::assistantMessageStart});
  EXPECT_EQ(provider_->requests().size(), 1u);
}

TEST_F(AgentTurnLoop, ATurnOutlivesItsLoop) {
  makeLoop(plainModel());
  provider_->addToolCallReply("call_1", "list_tags", "{}");
  provider_->addTextReply("Your tags.");
  answer_ = [](const AgentEvent&) { return std::nullopt; };
  TurnRun run = start(request("list my tags"));
  waitFor([&] { return run.events.size() == 2; });
  loop().cancelPending();
  loop_.reset();
  waitFor([&] { return run.finished; });
  EXPECT_EQ(run.text(), "Your tags.");
}

}  // namespace
}  // namespace kestrun::agent::turn_test
