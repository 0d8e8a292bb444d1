#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>
#include <mutex>

#include "agent_turn_harness.h"
#include "provider_test_support.h"
#include "core/features/agent/local/llm/llm_http_exception.h"
#include "core/features/agent/local/llm/openai_compatible_provider.h"
#include "core/http/http_client.h"
#include "support/fake_http_server.h"
#include "support/fake_llm_server.h"

namespace kestrun::agent {
namespace {

using namespace provider_test;

// Feeds the body cut at the given byte offsets and returns the events.
Events parseOpenAi(const std::string& body, std::vector<size_t> cuts = {}, bool endOfBody = true) {
  Events events;
  OpenAISseParser parser("m", [&](LLMStreamEvent e) { events.push_back(std::move(e)); });
  size_t from = 0;
  cuts.push_back(body.size());
  for (size_t to : cuts) {
    parser.feed(std::string_view(body).substr(from, to - from));
    from = to;
  }
  if (endOfBody) parser.finish();
  return events;
}

TEST(OpenAICompatibleProviderTest, BaseUrlsAreNormalised) {
  const std::pair<std::string, std::string> cases[] = {
      {"http://127.0.0.1:11434", "http://127.0.0.1:11434/v1"},
      {"http://localhost:1234/", "http://localhost:1234/v1"},
      {"  https://api.openai.com/v1/ ", "https://api.openai.com/v1"},
      {"https://generativelanguage.googleapis.com/v1beta/openai/", "https://generativelanguage.googleapis.com/v1beta/openai"},
      {"https://api.mistral.ai/v1", "https://api.mistral.ai/v1"},
  };
  for (const auto& [base, normalised] : cases)
    EXPECT_EQ((OpenAICompatibleConfig{base, {}, "m"}).normalizedBaseUrl(), normalised) << base;
  EXPECT_EQ(OpenAICompatibleProvider({"http://x/", {}, "m"}).providerId(), "openai_compatible_http://x/");
}

TEST(OpenAICompatibleProviderTest, BodyKeysFollowTheModelAndTools) {
  LLMCompletionOptions options;
  options.temperature = 0.1;
  options.maxTokens = 4096;
  options.toolChoice = LLMToolChoice::required;
  const std::vector<LLMMessage> messages{LLMMessage::system("s"), LLMMessage::user("u")};
  const std::vector<LLMToolDefinition> tools{{"list_tags", "Lists tags", Json::parse(R"({"type":"object"})")}};

  const Json reasoning = OpenAICompatibleProvider({"http://x", {}, "o3-mini"}).requestBody(messages, options, tools);
  EXPECT_EQ(reasoning.dump(),
            R"({"model":"o3-mini","messages":[{"role":"system","content":"s"},{"role":"user","content":"u"}],)"
            R"("stream":true,"max_completion_tokens":4096,"tools":[{"type":"function","function":{"name":"list_tags",)"
            R"("description":"Lists tags","parameters":{"type":"object"}}}],"tool_choice":"required"})");
  const Json plain = OpenAICompatibleProvider({"http://x", {}, "gpt-4o"}).requestBody(messages, options, std::nullopt);
  EXPECT_EQ(plain["temperature"], 0.1);
  EXPECT_EQ(plain["max_tokens"], 4096);
  EXPECT_FALSE(plain.contains("tools") || plain.contains("tool_choice"));
  EXPECT_FALSE(OpenAICompatibleProvider({"http://x", {}, "m"}).requestBody(messages, options, std::vector<LLMToolDefinition>{})
                   .contains("tool_choice"));
  for (const char* model : {"o1-mini", "o3", "GPT-5.1", "o4-mini"}) EXPECT_TRUE(isOpenAiReasoningModel(model)) << model;
  for (const char* model : {"gpt-4o", "llama3", "mistral-large"}) EXPECT_FALSE(isOpenAiReasoningModel(model)) << model;
}

TEST(OpenAICompatibleProviderTest, StreamsTextThinkingToolCallsAndUsage) {
  const std::string body =
      ": keep-alive\r\n"
      "event: ignored\r\n"
      "data: {\"choices\":[{\"delta\":{\"reasoning_content\":\"hmm\"}}]}\r\n\r\n"
      "data: {\"choices\":[{\"delta\":{\"content\":\"Grüße \"}}]}\n\n"
      "data:{\"choices\":[{\"delta\":{\"content\":\"no space: ignored\"}}]}\n"
      "data: not json\n"
      "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":1,\"id\":\"b\",\"function\":{\"name\":\"t2\",\"arguments\":\"\"}}]}}]}\n"
      "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"id\":\"a\",\"function\":{\"name\":\"t1\",\"arguments\":\"{\"}}]}}]}\n"
      "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":1,\"function\":{\"arguments\":\"{}\"}}]}}]}\n"
      "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":5,\"function\":{\"arguments\":\"lost\"}}]}}]}\n"
      "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":1,\"id\":\"c\",\"function\":{\"name\":\"t3\"}}]}}]}\n"
      "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":3,\"completion_tokens\":4,\"total_tokens\":7}}\n"
      "data: [DONE]\n"
      "data: {\"choices\":[{\"delta\":{\"content\":\"after done\"}}]}\n";
  const std::vector<std::string> expected{"think:hmm", "text:Grüße ", "start:1:b:t2", "delta:1:", "start:0:a:t1",
                                          "delta:0:{", "delta:1:{}", "start:1:c:t3", "end", "end", "done:3/4/7"};
  EXPECT_EQ(describeAll(parseOpenAi(body)), expected);
  // Every cut, mid-line and inside the two-byte "ü", gives the same events once.
  const size_t umlaut = body.find("ü") + 1;
  for (size_t cut : {size_t(1), size_t(40), umlaut, body.size() - 3})
    EXPECT_EQ(describeAll(parseOpenAi(body, {cut})), expected) << cut;
}

TEST(OpenAICompatibleProviderTest, EndsWithoutDoneOnErrorChunksAndOnMalformedInput) {
  EXPECT_EQ(describeAll(parseOpenAi(
                "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"id\":\"a\",\"function\":{\"name\":\"t\",\"arguments\":\"{}\"}}]}}]}\n"
                "data: {\"choices\":[],\"usage\":{\"total_tokens\":9}}")),
            (std::vector<std::string>{"start:0:a:t", "delta:0:{}", "end", "done"}));
  EXPECT_EQ(describeAll(parseOpenAi("data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n"
                                    "data: {\"error\":{\"message\":\" overloaded \",\"type\":\"server\"}}\n"
                                    "data: {\"choices\":[{\"delta\":{\"content\":\"b\"}}]}\n")),
            (std::vector<std::string>{"text:a", "error:Model provider error (m): overloaded"}));
  EXPECT_EQ(describeAll(parseOpenAi("data: {\"error\":\"quota\"}\n")),
            (std::vector<std::string>{"error:Model provider error (m): quota"}));
  EXPECT_THROW(parseOpenAi("data: {\"choices\":[{\"delta\":{\"content\":\"\xC3\x28\"}}]}\n"), FormatError);
  EXPECT_THROW(parseOpenAi("data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"id\":\"a\"}]}}]}\n"), FormatError);
  EXPECT_EQ(parseOpenAiUsage(Json::parse(R"({"prompt_tokens":1,"completion_tokens":"2"})")), std::nullopt);
}

TEST(OpenAICompatibleProviderTest, ChunksAreReadAsStrictJson) {
  // Each chunk's text is what a JSON library makes of it; a chunk it rejects gives nothing.
  const std::string chunks[] = {
      R"({"choices":[{"delta":{"content":"a\"b\\c\/d\b\f\n\r\t"}}]})",
      R"({"choices":[{"delta":{"content":"\u00fc\u20AC\ud83d\ude00 ok"}}]})",
      R"( { "choices" : [ { "delta" : { "content" : "spaced" } } ] , "n" : -1.5e3 , "t" : [true,false,null,{}] } )",
      R"({"choices":[{"delta":{"content":"x"}},{"delta":{"content":"second choice ignored"}}]})",
      R"({"choices":[{"delta":{"content":"trailing comma"},}]})",
      R"({"choices":[{"delta":{"content":"lone \udc00"}}]})",
      R"({"choices":[{"delta":{"content":"bad \x escape"}}]})",
      R"({"choices":[{"delta":{"content":"leading zero"}}],"n":01})",
      R"({"choices":[{"delta":{"content":"two roots"}}]} {})",
      R"({"choices":[{"delta":{"content":"unterminated)",
      R"(["not an object"])",
  };
  for (const auto& chunk : chunks) {
    const Json reference = Json::parse(chunk, nullptr, false);
    std::vector<std::string> expected{"done"};
    if (!reference.is_discarded() && reference.is_object())
      expected.insert(expected.begin(), "text:" + reference["choices"][0]["delta"]["content"].get<std::string>());
    EXPECT_EQ(describeAll(parseOpenAi("data: " + chunk + "\n")), expected) << chunk;
  }
  // A tool call's index must be an integer.
  for (const char* index : {"1.0", "\"1\"", "null"})
    EXPECT_THROW(parseOpenAi(std::string("data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":") + index +
                             ",\"id\":\"a\",\"function\":{\"name\":\"t\"}}]}}]}\n"),
                 FormatError)
        << index;
}

// ---- over HTTP ----

class OpenAICompatibleProviderHttpTest : public ::testing::Test {
 protected:
  struct Seen {
    std::string body;
    std::string authorization;
    std::string responseId;
    std::string path;
  };

  // Answers chat completions with `pieces`, each written and flushed on its own.
  void serve(std::vector<std::string> pieces, int status = 200) {
    server.server().Post(R"(/.*)", [this, pieces, status](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard lock(mutex);
        seen.push_back({req.body, req.get_header_value("Authorization"), req.get_header_value("X-Kestrun-Response-Id"),
                        req.path});
      }
      res.status = status;
      if (status != 200) {
        res.set_content(pieces.empty() ? "" : pieces.front(), "application/json");
        return;
      }
      res.set_chunked_content_provider("text/event-stream", [pieces](size_t, httplib::DataSink& sink) {
        for (const auto& p : pieces) sink.write(p.data(), p.size());
        sink.done();
        return true;
      });
    });
    server.start();
  }

  // Runs the stream to its close.
  Events run(const std::shared_ptr<LLMStream>& stream) {
    Events events;
    QEventLoop loop;
    QObject::connect(stream.get(), &LLMStream::eventReceived, &loop,
                     [&](const LLMStreamEvent& e) { events.push_back(e); });
    QObject::connect(stream.get(), &LLMStream::closed, &loop, &QEventLoop::quit);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    if (!stream->isClosed()) loop.exec();
    EXPECT_TRUE(stream->isClosed());
    return events;
  }

  std::mutex mutex;
  std::vector<Seen> seen;
  std::atomic<bool> release = false;
  test::FakeHttpServer server;  // last, so it stops before what its handlers use goes away
};

TEST_F(OpenAICompatibleProviderHttpTest, StreamsFromTheNormalisedUrlWithTheKeyHeader) {
  serve({"data: {\"choices\":[{\"delta\":{\"content\":\"Hel", "lo\"}}]}\n", "data: [DONE]\n"});
  turn_test::AgentLogRecorder log;
  OpenAICompatibleProvider provider({server.baseUrl() + "/", "sk-secret-key-123", "gpt-4o"});
  LLMCompletionOptions options;
  options.xKestrunResponseId = "r1";
  EXPECT_EQ(describeAll(run(provider.chatCompletion({LLMMessage::user("hi")}, options, std::nullopt))),
            (std::vector<std::string>{"text:Hello", "done"}));
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].path, "/v1/chat/completions");
  EXPECT_EQ(seen[0].authorization, "Bearer sk-secret-key-123");
  EXPECT_EQ(seen[0].responseId, "r1");
  EXPECT_EQ(Json::parse(seen[0].body)["model"], "gpt-4o");
  for (const auto& line : log.lines) EXPECT_EQ(line.message.find("sk-secret"), std::string::npos) << line.message;

  OpenAICompatibleProvider keyless({server.baseUrl(), "", "gpt-4o"});
  run(keyless.chatCompletion({LLMMessage::user("hi")}, {}, std::nullopt));
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[1].authorization, "");
}

TEST_F(OpenAICompatibleProviderHttpTest, FailedRequestsBecomeTypedErrorsAndCompleteThrowsThem) {
  serve({R"({"error":{"message":"x"}})"}, 500);
  turn_test::AgentLogRecorder log;
  OpenAICompatibleProvider provider({server.baseUrl(), "sk-secret-key-123", "m"});
  const Events events = run(provider.chatCompletion({LLMMessage::user("hi")}, {}, std::nullopt));
  ASSERT_EQ(events.size(), 1u);
  const auto* error = std::get_if<LLMErrorEvent>(&events[0]);
  ASSERT_TRUE(error);
  try {
    std::rethrow_exception(error->error);
  } catch (const LLMHttpException& e) {
    EXPECT_EQ(e.statusCode, 500);
    EXPECT_EQ(e.eventMessage(), "Model provider request failed (HTTP 500): x");
  }
  bool logged = false;
  for (const auto& line : log.lines)
    logged = logged || (line.level == LocalAgentLogLevel::error && line.error &&
                        line.error->rfind("OpenAI-compatible streaming request failed: request=", 0) == 0);
  EXPECT_TRUE(logged);
  for (const auto& line : log.lines) {
    EXPECT_EQ(line.message.find("sk-secret"), std::string::npos);
    EXPECT_EQ(line.error.value_or("").find("sk-secret"), std::string::npos);
  }

  auto future = provider.complete({LLMMessage::user("hi")}, {});
  QEventLoop loop;
  future.then(&loop, [&](QFuture<LLMMessage>) { loop.quit(); });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  if (!future.isFinished()) loop.exec();
  EXPECT_THROW(future.result(), LLMHttpException);
}

TEST_F(OpenAICompatibleProviderHttpTest, CompleteCollectsTextToolCallsAndUsage) {
  serve({"data: {\"choices\":[{\"delta\":{\"content\":\"Let me look.\"}}]}\n",
         "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"id\":\"c1\",\"function\":{\"name\":\"list_tags\",\"arguments\":\"{\\\"a\\\"\"}}]}}]}\n",
         "data: {\"choices\":[{\"delta\":{\"tool_calls\":[{\"index\":0,\"function\":{\"arguments\":\":1}\"}}]}}]}\n",
         "data: {\"choices\":[],\"usage\":{\"prompt_tokens\":5,\"completion_tokens\":6,\"total_tokens\":11}}\n",
         "data: [DONE]\n"});
  OpenAICompatibleProvider provider({server.baseUrl(), {}, "m"});
  auto future = provider.complete({LLMMessage::user("hi")}, {});
  QEventLoop loop;
  future.then(&loop, [&](QFuture<LLMMessage>) { loop.quit(); });
  QTimer::singleShot(10000, &loop, &QEventLoop::quit);
  if (!future.isFinished()) loop.exec();
  const LLMMessage reply = future.result();
  EXPECT_EQ(reply.content, "Let me look.");
  EXPECT_EQ(reply.toolCalls, (std::vector<LLMToolCall>{{"c1", "list_tags", R"({"a":1})"}}));
  EXPECT_EQ(reply.usage, (LLMUsage{5, 6, 11}));
}

TEST_F(OpenAICompatibleProviderHttpTest, CancelEndsTheStreamWithOneError) {
  // The server sends a first piece and then stays quiet until the test ends.
  server.server().Post(R"(/.*)", [&](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("text/event-stream", [&](size_t, httplib::DataSink& sink) {
      const std::string first = "data: {\"choices\":[{\"delta\":{\"content\":\"a\"}}]}\n";
      sink.write(first.data(), first.size());
      while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      sink.done();
      return true;
    });
  });
  server.start();
  OpenAICompatibleProvider provider({server.baseUrl(), {}, "m"});
  auto stream = provider.chatCompletion({LLMMessage::user("hi")}, {}, std::nullopt);
  QObject::connect(stream.get(), &LLMStream::eventReceived, stream.get(), [&](const LLMStreamEvent& e) {
    if (std::holds_alternative<LLMTextDeltaEvent>(e)) provider.cancel();
  });
  const Events events = run(stream);
  release = true;
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(describe(events[0]), "text:a");
  EXPECT_TRUE(std::holds_alternative<LLMErrorEvent>(events[1]));
}


TEST(OpenAICompatibleProviderTimeoutTest, AStreamThatFallsQuietEndsWithANetworkError) {
  // The receive time-out runs between pieces: the first delta arrives, then nothing more.
  test::FakeLlmServer server(Json{{"routes",
                                   {{{"path", "/v1/chat/completions"},
                                     {"answers", {{{"body", test::FakeLlmServer::sse({Json::parse(R"({"choices":[{"delta":{"content":"a"}}]})")}, false)},
                                                   {"hang", true}}}}}}}});
  server.start();
  OpenAICompatibleProvider provider({server.baseUrl(), {}, "m", std::chrono::milliseconds(150)});
  const Events events = runStream(provider.chatCompletion({LLMMessage::user("hi")}, {}, std::nullopt));
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(describe(events[0]), "text:a");
  EXPECT_EQ(errorAs<LLMHttpException>(events[1]).kind, LLMHttpErrorKind::network);
}

}  // namespace
}  // namespace kestrun::agent
