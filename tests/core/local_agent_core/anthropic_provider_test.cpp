#include <gtest/gtest.h>

#include "core/features/agent/local/llm/anthropic_provider.h"
#include "core/http/http_exception.h"
#include "core/kernel/errors.h"
#include "provider_test_support.h"
#include "support/fake_llm_server.h"

namespace kestrun::agent {
namespace {

using namespace provider_test;
using test::FakeLlmServer;

Events parseAnthropic(const std::string& body, std::vector<size_t> cuts = {}) {
  Events events;
  AnthropicSseParser parser("claude-x", [&](LLMStreamEvent e) { events.push_back(std::move(e)); });
  size_t from = 0;
  cuts.push_back(body.size());
  for (size_t to : cuts) {
    if (parser.feed(std::string_view(body).substr(from, to - from))) return events;
    from = to;
  }
  parser.finish();
  return events;
}

TEST(AnthropicProviderTest, BodiesSplitSystemTextsAndFollowTheOptions) {
  AnthropicProvider provider({"key", "claude-x", "http://x"});
  const std::vector<LLMMessage> messages{LLMMessage::system("one"), LLMMessage::user("hi"), LLMMessage::system("two")};
  const std::vector<LLMToolDefinition> tools{{"list_tags", "Lists tags", Json::parse(R"({"type":"object"})")}};
  LLMCompletionOptions options;
  options.temperature = 0.2;
  options.toolChoice = LLMToolChoice::required;
  EXPECT_EQ(provider.requestBody(messages, options, tools, true).dump(),
            R"({"model":"claude-x","max_tokens":4096,"messages":[{"role":"user","content":"hi"}],"stream":true,)"
            R"("system":"one\n\ntwo","temperature":0.2,"tools":[{"name":"list_tags","description":"Lists tags",)"
            R"("input_schema":{"type":"object"}}],"tool_choice":{"type":"any"}})");
  // The one-shot form: no stream and no tool choice; no system message means no "system".
  options.maxTokens = 100;
  const Json oneShot = provider.requestBody({LLMMessage::user("hi")}, options, tools, false);
  EXPECT_EQ(oneShot["max_tokens"], 100);
  EXPECT_FALSE(oneShot.contains("stream") || oneShot.contains("tool_choice") || oneShot.contains("system"));
  EXPECT_FALSE(provider.requestBody({LLMMessage::user("hi")}, {}, std::vector<LLMToolDefinition>{}, true).contains("tools"));
  for (auto [choice, wire] : {std::pair{LLMToolChoice::automatic, "auto"}, std::pair{LLMToolChoice::none, "none"}}) {
    options.toolChoice = choice;
    EXPECT_EQ(provider.requestBody(messages, options, tools, true)["tool_choice"]["type"], wire);
  }
  EXPECT_EQ(provider.providerId(), "anthropic_claude-x");
}

TEST(AnthropicProviderTest, StreamsBlocksUsageAndEndsOnce) {
  const std::string body =
      "event: message_start\ndata: {\"message\":{\"usage\":{\"input_tokens\":12,\"output_tokens\":1}}}\n\n"
      "event: ping\ndata: {}\n\n"
      "event: content_block_delta\r\n"
      "data: {\"index\":0,\"delta\":{\"type\":\"thinking_delta\",\"thinking\":\"hmm\"}}\r\n"
      "data: {\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"Grüße\"}}\r\n\r\n"
      "data: not json\n"
      "event: content_block_start\ndata: {\"content_block\":{\"type\":\"tool_use\",\"id\":\"t1\",\"name\":\"list_tags\"}}\n"
      "event: content_block_start\ndata: {\"content_block\":{\"type\":\"tool_use\",\"id\":\"t2\",\"name\":\"get_skill\"}}\n"
      "event: content_block_start\ndata: {\"index\":5,\"content_block\":{\"type\":\"text\",\"text\":\"\"}}\n"
      "event: content_block_delta\n"
      "data: {\"index\":1,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"{\\\"a\\\":\"}}\n"
      "data: {\"index\":1,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"\"}}\n"
      "data: {\"index\":7,\"delta\":{\"type\":\"input_json_delta\",\"partial_json\":\"lost\"}}\n"
      "event: content_block_stop\ndata: {\"index\":1}\n"
      "event: message_delta\ndata: {\"delta\":{\"stop_reason\":\"tool_use\"},\"usage\":{\"output_tokens\":40}}\n"
      "event: message_stop\ndata: {}\n"
      "event: content_block_delta\ndata: {\"delta\":{\"type\":\"text_delta\",\"text\":\"after stop\"}}\n";
  // The delta's usage brings no total, so the start's total (12 + 1) stays.
  const std::vector<std::string> expected{"think:hmm", "text:Grüße", "start:0:t1:list_tags", "start:1:t2:get_skill",
                                          "delta:1:{\"a\":", "end", "end", "end", "done:12/40/13"};
  EXPECT_EQ(describeAll(parseAnthropic(body)), expected);
  const size_t umlaut = body.find("ü") + 1;
  for (size_t cut : {size_t(3), size_t(60), umlaut, body.size() - 2})
    EXPECT_EQ(describeAll(parseAnthropic(body, {cut})), expected) << cut;

  // Without message_stop the end events and the usage so far still come.
  EXPECT_EQ(describeAll(parseAnthropic(
                "event: message_start\ndata: {\"message\":{\"usage\":{\"input_tokens\":3,\"output_tokens\":4}}}\n"
                "event: content_block_start\ndata: {\"index\":0,\"content_block\":{\"type\":\"tool_use\",\"id\":\"a\",\"name\":\"t\"}}\n")),
            (std::vector<std::string>{"start:0:a:t", "end", "done:3/4/7"}));
}

TEST(AnthropicProviderTest, AnErrorEventEndsTheCallAsAnError) {
  // An overloaded model must not pass for an empty answer.
  EXPECT_EQ(describeAll(parseAnthropic(
                "event: content_block_delta\ndata: {\"index\":0,\"delta\":{\"type\":\"text_delta\",\"text\":\"Hi\"}}\n"
                "event: error\ndata: {\"type\":\"error\",\"error\":{\"type\":\"overloaded_error\",\"message\":\"Overloaded\"}}\n"
                "event: message_stop\ndata: {}\n")),
            (std::vector<std::string>{"text:Hi", "error:Model provider error (claude-x): Overloaded"}));
  EXPECT_EQ(describeAll(parseAnthropic("event: error\ndata: {\"error\":\"busy\"}\n")),
            (std::vector<std::string>{"error:Model provider error (claude-x): busy"}));
  EXPECT_THROW(parseAnthropic("event: content_block_start\ndata: {\"content_block\":{\"type\":\"tool_use\",\"id\":7,\"name\":\"t\"}}\n"),
               FormatError);
  EXPECT_THROW(parseAnthropic("event: content_block_delta\ndata: {\"delta\":{\"type\":\"text_delta\",\"text\":\"\xC3\x28\"}}\n"),
               FormatError);
}

TEST(AnthropicProviderTest, OneShotAnswersKeepToolCallsOnlyForToolUse) {
  const Json content = Json::parse(R"([{"type":"text","text":"Let me "},{"type":"text","text":"look."},
      {"type":"tool_use","id":"t1","name":"list_tags","input":{"b":1,"a":[2]}}])");
  const LLMMessage toolUse = AnthropicProvider::messageFromResponse(
      Json{{"content", content}, {"stop_reason", "tool_use"}, {"usage", {{"input_tokens", 5}, {"output_tokens", 6}}}});
  EXPECT_EQ(toolUse.content, "Let me look.");
  EXPECT_EQ(toolUse.toolCalls, (std::vector<LLMToolCall>{{"t1", "list_tags", R"({"b":1,"a":[2]})"}}));
  EXPECT_EQ(toolUse.usage, (LLMUsage{5, 6, 11}));
  const LLMMessage endTurn = AnthropicProvider::messageFromResponse(Json{{"content", content}, {"stop_reason", "end_turn"}});
  EXPECT_EQ(endTurn.content, "Let me look.");
  EXPECT_EQ(endTurn.toolCalls, std::nullopt);
  EXPECT_EQ(endTurn.usage, std::nullopt);
  EXPECT_EQ(AnthropicProvider::messageFromResponse(Json{{"content", Json::array()}}).content, std::nullopt);
}

// ---- over HTTP, against the scripted fake ----

TEST(AnthropicProviderTest, StreamsFromTheMessagesPathWithItsHeaders) {
  const std::string body = FakeLlmServer::events(
      {{"content_block_delta", {{"index", 0}, {"delta", {{"type", "text_delta"}, {"text", "Hello"}}}}}, {"message_stop", Json::object()}});
  FakeLlmServer server(Json{{"routes", {{{"path", "/v1/messages"}, {"answers", {{{"body", body}, {"splitAt", {20, 41}}}}}}}}});
  server.start();
  AnthropicProvider provider({"", "claude-x", server.baseUrl() + "/"});
  LLMCompletionOptions options;
  options.xKestrunResponseId = "conv:1";
  EXPECT_EQ(describeAll(runStream(provider.chatCompletion({LLMMessage::user("hi")}, options, std::nullopt))),
            (std::vector<std::string>{"text:Hello", "done"}));
  const auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v1/messages");
  EXPECT_EQ(requests[0].header("x-api-key"), "");  // the network layer drops a header without a value
  EXPECT_EQ(requests[0].header("anthropic-version"), "2023-06-01");
  EXPECT_EQ(requests[0].header("X-Kestrun-Response-Id"), "conv:1");
  EXPECT_EQ(requests[0].json()["stream"], true);
}

TEST(AnthropicProviderTest, HttpFailuresArriveUnconvertedAndCompleteThrowsThem) {
  FakeLlmServer server(Json{{"routes",
                             {{{"path", "/v1/messages"},
                               {"answers", {{{"status", 529}, {"json", {{"error", {{"message", "Overloaded"}}}}}}}}}}}});
  server.start();
  AnthropicProvider provider({"sk-ant-test-key", "claude-x", server.baseUrl()});
  const Events events = runStream(provider.chatCompletion({LLMMessage::user("hi")}, {}, std::nullopt));
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(errorAs<http::HttpException>(events[0]).statusCode(), 529);
  EXPECT_EQ(server.requests().at(0).header("x-api-key"), "sk-ant-test-key");

  auto future = provider.complete({LLMMessage::user("hi")}, {});
  waitFor(future);
  EXPECT_THROW(future.result(), http::HttpException);
  EXPECT_FALSE(server.requests().at(1).json().contains("stream"));
}

TEST(AnthropicProviderTest, CompleteReadsTheOneShotAnswer) {
  FakeLlmServer server(Json{{"routes",
                             {{{"path", "/v1/messages"},
                               {"answers",
                                {{{"json",
                                   {{"content", {{{"type", "tool_use"}, {"id", "t1"}, {"name", "list_tags"}, {"input", Json::object()}}}},
                                    {"stop_reason", "tool_use"}}}}}}}}}});
  server.start();
  AnthropicProvider provider({"k", "claude-x", server.baseUrl()});
  LLMCompletionOptions options;
  options.xKestrunResponseId = "r";
  auto future = provider.complete({LLMMessage::user("hi")}, options);
  waitFor(future);
  EXPECT_EQ(future.result().toolCalls, (std::vector<LLMToolCall>{{"t1", "list_tags", "{}"}}));
  EXPECT_FALSE(server.requests().at(0).hasHeader("X-Kestrun-Response-Id"));
}

TEST(AnthropicProviderTest, CancelClosesTheStreamAtOnceWithoutMoreEvents) {
  const std::string first = FakeLlmServer::events({{"content_block_delta", {{"delta", {{"type", "text_delta"}, {"text", "a"}}}}}});
  FakeLlmServer server(Json{{"routes", {{{"path", "/v1/messages"}, {"answers", {{{"body", first}, {"hang", true}}}}}}}});
  server.start();
  AnthropicProvider provider({"k", "claude-x", server.baseUrl()});
  auto stream = provider.chatCompletion({LLMMessage::user("hi")}, {}, std::nullopt);
  QObject::connect(stream.get(), &LLMStream::eventReceived, stream.get(), [&](const LLMStreamEvent& e) {
    if (std::holds_alternative<LLMTextDeltaEvent>(e)) provider.cancel();
  });
  EXPECT_EQ(describeAll(runStream(stream)), (std::vector<std::string>{"text:a"}));
}

}  // namespace
}  // namespace kestrun::agent
