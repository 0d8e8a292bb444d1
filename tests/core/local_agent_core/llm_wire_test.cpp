#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include "core/kernel/errors.h"
#include "core/local_agent_core/llm/llm_message_types.h"
#include "core/local_agent_core/llm/llm_provider.h"
#include "support/fake_llm_provider.h"

namespace kestrun::agent {
namespace {

LLMToolCall call(std::string id, std::string name, std::string arguments) {
  return {std::move(id), std::move(name), std::move(arguments)};
}

LLMMessage toolMessage(std::optional<std::string> content, std::optional<std::string> callId) {
  LLMMessage m;
  m.role = LLMRole::tool;
  m.content = std::move(content);
  m.toolCallId = std::move(callId);
  m.toolName = "metric_query";  // never on the wire
  return m;
}

struct WireCase {
  const char* name;
  LLMMessage message;
  const char* openAi;
  const char* anthropic;  // nullptr: the conversion fails
};

TEST(LlmWire, EachMessageKindConvertsToBothFormsInKeyOrder) {
  LLMMessage assistantWithUsage = LLMMessage::assistant("Done.");
  assistantWithUsage.usage = LLMUsage{10, 5, 15};
  const std::vector<WireCase> cases = {
      {"assistant without content and two calls",
       LLMMessage::assistant(std::nullopt, std::vector{call("c1", "metric_query", R"({"metrics":["sleep.duration"]})"),
                                                       call("c2", "list_tags", "{}")}),
       R"({"role":"assistant","content":null,"tool_calls":[{"id":"c1","type":"function","function":{"name":"metric_query","arguments":"{\"metrics\":[\"sleep.duration\"]}"}},{"id":"c2","type":"function","function":{"name":"list_tags","arguments":"{}"}}]})",
       R"({"role":"assistant","content":[{"type":"tool_use","id":"c1","name":"metric_query","input":{"metrics":["sleep.duration"]}},{"type":"tool_use","id":"c2","name":"list_tags","input":{}}]})"},
      {"assistant with empty content and one call",
       LLMMessage::assistant("", std::vector{call("c1", "run_code", R"({"code":"x"})")}),
       R"({"role":"assistant","content":"","tool_calls":[{"id":"c1","type":"function","function":{"name":"run_code","arguments":"{\"code\":\"x\"}"}}]})",
       R"({"role":"assistant","content":[{"type":"tool_use","id":"c1","name":"run_code","input":{"code":"x"}}]})"},
      {"assistant with text and a call",
       LLMMessage::assistant("Let me look.", std::vector{call("c1", "get_readiness", "")}),
       R"({"role":"assistant","content":"Let me look.","tool_calls":[{"id":"c1","type":"function","function":{"name":"get_readiness","arguments":""}}]})",
       R"({"role":"assistant","content":[{"type":"text","text":"Let me look."},{"type":"tool_use","id":"c1","name":"get_readiness","input":{}}]})"},
      {"assistant with an empty call list",
       LLMMessage::assistant(std::nullopt, std::vector<LLMToolCall>{}),
       R"({"role":"assistant","content":null,"tool_calls":[]})",
       R"({"role":"assistant","content":""})"},
      {"arguments that are a JSON array",
       LLMMessage::assistant(std::nullopt, std::vector{call("c1", "assign_tag", "[1,2]")}),
       R"({"role":"assistant","content":null,"tool_calls":[{"id":"c1","type":"function","function":{"name":"assign_tag","arguments":"[1,2]"}}]})",
       R"({"role":"assistant","content":[{"type":"tool_use","id":"c1","name":"assign_tag","input":{}}]})"},
      {"arguments that are not JSON",
       LLMMessage::assistant(std::nullopt, std::vector{call("c1", "assign_tag", "{tagId: 1")}),
       R"({"role":"assistant","content":null,"tool_calls":[{"id":"c1","type":"function","function":{"name":"assign_tag","arguments":"{tagId: 1"}}]})",
       R"({"role":"assistant","content":[{"type":"tool_use","id":"c1","name":"assign_tag","input":{}}]})"},
      {"plain assistant reply with usage", assistantWithUsage, R"({"role":"assistant","content":"Done."})",
       R"({"role":"assistant","content":"Done."})"},
      {"tool message", toolMessage(R"({"rows":[]})", "c1"),
       R"({"role":"tool","content":"{\"rows\":[]}","tool_call_id":"c1"})",
       R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"c1","content":"{\"rows\":[]}"}]})"},
      {"tool message without content", toolMessage(std::nullopt, "c1"),
       R"({"role":"tool","content":"","tool_call_id":"c1"})",
       R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"c1","content":""}]})"},
      {"tool message without call id", toolMessage("ok", std::nullopt),
       R"({"role":"tool","content":"ok","tool_call_id":""})",
       R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"","content":"ok"}]})"},
      {"user message", LLMMessage::user("Hello"), R"({"role":"user","content":"Hello"})",
       R"({"role":"user","content":"Hello"})"},
      {"user message without content", LLMMessage{}, R"({"role":"user"})", R"({"role":"user","content":""})"},
      {"system message", LLMMessage::system("Be brief."), R"({"role":"system","content":"Be brief."})", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(toOpenAI(c.message).dump(), c.openAi);
    if (c.anthropic)
      EXPECT_EQ(toAnthropic(c.message).dump(), c.anthropic);
    else
      EXPECT_THROW(toAnthropic(c.message), StateError);
  }
}

TEST(LlmWire, SystemMessagesMustBeExtractedBeforeTheAnthropicForm) {
  try {
    toAnthropic(LLMMessage::system("x"));
    FAIL() << "no error";
  } catch (const StateError& e) {
    EXPECT_STREQ(e.what(),
                 "System messages must be extracted before calling toAnthropic(). The Anthropic provider passes them "
                 "as the top-level `system` parameter.");
  }
}

TEST(LlmWire, RunsOfToolResultsMergeIntoOneAnthropicUserMessage) {
  const std::vector<LLMMessage> history = {
      LLMMessage::user("Compare"),
      LLMMessage::assistant(std::nullopt, std::vector{call("a", "metric_query", "{}"), call("b", "list_tags", "{}"),
                                                      call("c", "get_readiness", "{}")}),
      toolMessage("1", "a"),
      toolMessage("2", "b"),
      toolMessage(std::nullopt, "c"),
      LLMMessage::assistant("All three."),
      toolMessage("4", "d"),
  };
  EXPECT_EQ(
      toAnthropicMessages(history).dump(),
      R"([{"role":"user","content":"Compare"},)"
      R"({"role":"assistant","content":[{"type":"tool_use","id":"a","name":"metric_query","input":{}},{"type":"tool_use","id":"b","name":"list_tags","input":{}},{"type":"tool_use","id":"c","name":"get_readiness","input":{}}]},)"
      R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"a","content":"1"},{"type":"tool_result","tool_use_id":"b","content":"2"},{"type":"tool_result","tool_use_id":"c","content":""}]},)"
      R"({"role":"assistant","content":"All three."},)"
      R"({"role":"user","content":[{"type":"tool_result","tool_use_id":"d","content":"4"}]}])");
  EXPECT_EQ(toAnthropicMessages({}).dump(), "[]");
}

TEST(LlmWire, ParsedArgumentsAreAnObjectOrEmpty) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {R"({"a":1,"b":[true]})", R"({"a":1,"b":[true]})"},
      {"[1,2]", "{}"},
      {"\"text\"", "{}"},
      {"42", "{}"},
      {"", "{}"},
      {"{\"a\":", "{}"},
      {"null", "{}"},
  };
  for (const auto& [arguments, parsed] : cases) EXPECT_EQ(call("x", "t", arguments).parsedArguments().dump(), parsed) << arguments;
}

TEST(LlmWire, ToolChoiceIsSentOnlyWithTools) {
  struct Case {
    bool hasTools;
    LLMToolChoice choice;
    std::optional<std::string> wire;
  };
  for (const Case& c : std::vector<Case>{{false, LLMToolChoice::required, std::nullopt},
                                         {false, LLMToolChoice::automatic, std::nullopt},
                                         {true, LLMToolChoice::required, "required"},
                                         {true, LLMToolChoice::automatic, "auto"},
                                         {true, LLMToolChoice::none, "none"}})
    EXPECT_EQ(openAiToolChoiceWire(c.hasTools, c.choice), c.wire);
}

TEST(LlmWire, DebugTextsNeverShowTheContent) {
  EXPECT_EQ(LLMMessage::user("hello").debugString(), "LLMMessage(role: LLMRole.user, content: 5 chars, toolCalls: 0)");
  EXPECT_EQ(LLMMessage{}.debugString(), "LLMMessage(role: LLMRole.user, content: 0 chars, toolCalls: 0)");
  // Lengths count as the chat counts them: "ä" is one character, "😀" two.
  EXPECT_EQ(LLMMessage::assistant("ä😀", std::vector{call("1", "a", ""), call("2", "b", "")}).debugString(),
            "LLMMessage(role: LLMRole.assistant, content: 3 chars, toolCalls: 2)");
  EXPECT_EQ(call("call_1", "metric_query", "{\"secret\":1}").debugString(), "LLMToolCall(id: call_1, name: metric_query)");
}

// Collects a stream's events until it closes (with a generous guard against a stream that never does).
std::vector<LLMStreamEvent> collect(LLMStream& stream, const std::function<void(const LLMStreamEvent&)>& onEvent = {}) {
  std::vector<LLMStreamEvent> events;
  QEventLoop loop;
  QObject::connect(&stream, &LLMStream::eventReceived, &loop, [&](const LLMStreamEvent& e) {
    events.push_back(e);
    if (onEvent) onEvent(e);
  });
  QObject::connect(&stream, &LLMStream::closed, &loop, &QEventLoop::quit);
  QTimer::singleShot(10'000, &loop, &QEventLoop::quit);
  if (!stream.isClosed()) loop.exec();
  return events;
}

TEST(LlmProvider, TheNotReadyProviderFailsEveryRequest) {
  auto provider = NotReadyProvider::instance();
  EXPECT_EQ(provider->providerId(), "not-ready");
  auto stream = provider->chatCompletion({LLMMessage::user("hi")}, {}, std::nullopt);
  const auto events = collect(*stream);
  ASSERT_EQ(events.size(), 1u);
  const auto* error = std::get_if<LLMErrorEvent>(&events[0]);
  ASSERT_NE(error, nullptr);
  EXPECT_EQ(error->message(), "Agent provider not ready");
  EXPECT_THROW(std::rethrow_exception(error->error), StateError);
  EXPECT_TRUE(stream->isClosed());

  auto reply = provider->complete({LLMMessage::user("hi")}, {});
  EXPECT_THROW(reply.waitForFinished(), StateError);
}

TEST(LlmProvider, AfterCancelAtMostOneErrorPrecedesClosed) {
  auto stream = LLMStream::create();
  std::vector<LLMStreamEvent> seen;
  int closed = 0;
  QObject::connect(stream.get(), &LLMStream::eventReceived, [&](const LLMStreamEvent& e) { seen.push_back(e); });
  QObject::connect(stream.get(), &LLMStream::closed, [&] { ++closed; });
  stream->emitEvent(LLMTextDeltaEvent{"a"});
  stream->cancel();
  stream->emitEvent(LLMTextDeltaEvent{"b"});
  stream->emitEvent(LLMDoneEvent{});
  stream->emitEvent(LLMErrorEvent{std::make_exception_ptr(StateError("aborted"))});
  stream->emitEvent(LLMErrorEvent{std::make_exception_ptr(StateError("again"))});
  stream->close();
  stream->emitEvent(LLMTextDeltaEvent{"late"});
  stream->close();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_TRUE(std::holds_alternative<LLMTextDeltaEvent>(seen[0]));
  EXPECT_EQ(std::get<LLMErrorEvent>(seen[1]).message(), "aborted");
  EXPECT_EQ(closed, 1);
}

TEST(LlmProvider, TheScriptedFakeRecordsRequestsAndPlaysRepliesInOrder) {
  test::FakeLlmProvider provider;
  provider.addToolCallReply("c1", "metric_query", R"({"metrics":["sleep.duration"]})");
  provider.addTextReply("Slept well.");
  provider.addReply({{LLMTextDeltaEvent{"one"}, LLMTextDeltaEvent{"two"}}, /*keepOpen=*/true});

  LLMCompletionOptions options;
  options.temperature = 0.1;
  options.maxTokens = 4096;
  const std::vector<LLMToolDefinition> tools{{"metric_query", "Query", Json{{"type", "object"}}}};
  auto first = collect(*provider.chatCompletion({LLMMessage::user("sleep?")}, options, tools));
  ASSERT_EQ(first.size(), 4u);
  EXPECT_EQ(std::get<LLMToolCallStartEvent>(first[0]).name, "metric_query");
  EXPECT_EQ(std::get<LLMToolCallDeltaEvent>(first[1]).argumentsDelta, R"({"metrics":["sleep.duration"]})");
  EXPECT_TRUE(std::holds_alternative<LLMDoneEvent>(first[3]));
  EXPECT_EQ(std::get<LLMTextDeltaEvent>(collect(*provider.chatCompletion({}, {}, std::nullopt))[0]).text, "Slept well.");

  // A stream held open ends at cancel, dropping nothing already delivered.
  auto open = provider.chatCompletion({}, {}, std::nullopt);
  const auto third = collect(*open, [&](const LLMStreamEvent& e) {
    if (std::holds_alternative<LLMTextDeltaEvent>(e) && std::get<LLMTextDeltaEvent>(e).text == "two") provider.cancel();
  });
  EXPECT_EQ(third.size(), 2u);
  EXPECT_TRUE(open->isClosed());

  ASSERT_EQ(provider.requests().size(), 3u);
  EXPECT_EQ(provider.requests()[0].messages, std::vector{LLMMessage::user("sleep?")});
  EXPECT_EQ(provider.requests()[0].options, options);
  EXPECT_EQ(provider.requests()[0].tools, std::optional{tools});
  EXPECT_EQ(provider.requests()[1].tools, std::nullopt);
  EXPECT_EQ(provider.cancelCount(), 1);

  // Past the script, a request fails like any provider failure.
  const auto past = collect(*provider.chatCompletion({}, {}, std::nullopt));
  ASSERT_EQ(past.size(), 1u);
  EXPECT_TRUE(std::holds_alternative<LLMErrorEvent>(past[0]));
}

}  // namespace
}  // namespace kestrun::agent
