#include <gtest/gtest.h>

#include "core/local_agent_core/agent/text_tool_call_parser.h"

namespace kestrun::agent {
namespace {

using Calls = std::vector<std::tuple<std::string, std::string, std::string>>;  // id, name, arguments

Calls parse(const std::string& text, std::set<std::string> allowed, bool bareJson = true) {
  Calls out;
  for (const auto& call : TextToolCallParser::tryParse(text, allowed, bareJson)) out.emplace_back(call.id, call.name, call.arguments);
  return out;
}

const std::set<std::string> kTools{"list_metrics", "list_tags", "metric_query", "get_readiness"};

TEST(TextToolCallParser, EachMarkupFormGivesCalls) {
  struct Case {
    const char* name;
    std::string text;
    std::set<std::string> allowed;
    Calls calls;
  };
  const std::vector<Case> cases = {
      {"XML function form",
       "Let me check.\n<tool_call>\n<function=list_metrics>\n<parameter=domain>\nsleep\n</parameter>\n"
       "<parameter=limit> 7 </parameter>\n<parameter=search>seven</parameter>\n<parameter=note></parameter>\n"
       "<parameter=filters>[{\"a\":1}]</parameter>\n</function>\n</tool_call>",
       kTools,
       {{"call_text_0", "list_metrics", R"({"domain":"sleep","limit":7,"search":"seven","note":"","filters":[{"a":1}]})"}}},
      {"XML beats Hermes",
       "<tool_call><function=list_tags></function></tool_call> <tool_call>{\"name\":\"get_readiness\"}</tool_call>",
       kTools,
       {{"call_text_0", "list_tags", "{}"}}},
      {"Hermes blocks then LFM2, numbered in order",
       "<tool_call>{\"name\":\"list_tags\",\"arguments\":{}}</tool_call> text "
       "<|tool_call_start|>[{\"name\":\"get_readiness\"}]<|tool_call_end|> "
       "<tool_call>{\"name\":\"list_metrics\",\"arguments\":\"{\\\"domain\\\":\\\"sleep\\\"}\"}</tool_call>",
       kTools,
       {{"call_text_0", "list_tags", "{}"},
        {"call_text_1", "list_metrics", R"({"domain":"sleep"})"},
        {"call_text_2", "get_readiness", "{}"}}},
      {"Gemma call syntax with bare keys and quote tokens",
       "<|tool_call>call:list_metrics{domain:<|\"|>sleep<|\"|>, onlyAvailable: true}<tool_call|>",
       kTools,
       {{"call_text_0", "list_metrics", R"({"domain":"sleep","onlyAvailable":true})"}}},
      {"Gemma empty call", "<|tool_call|>call:get_readiness{}<|tool_call|>", kTools,
       {{"call_text_0", "get_readiness", "{}"}}},
      {"Gemma call of a tool not offered", "<|tool_call>call:run_code{code: 1}<tool_call|>", kTools, {}},
      {"kimi end tag", "<|tool_call_start|>{\"name\":\"list_tags\"}<|redacted_tool_call_end_kimi|>", kTools,
       {{"call_text_0", "list_tags", "{}"}}},
      {"a tag naming a tool not offered gives nothing, even with one tool",
       "<tool_call>{\"name\":\"run_code\",\"arguments\":{}}</tool_call>", {"list_tags"}, {}},
      {"a tag without a name gives nothing (no fallback inside tags)",
       "<tool_call>{\"domain\":\"sleep\"}</tool_call>", {"list_metrics"}, {}},
      {"tool-name key with the rest merged",
       R"(<tool_call>{"list_metrics":{"domain":"sleep"},"search":"hr"}</tool_call>)", kTools,
       {{"call_text_0", "list_metrics", R"({"domain":"sleep","search":"hr"})"}}},
      {"a bare date range under the tool's key",
       R"({"metric_query":{"type":"pastRolling7Days"},"metrics":["sleep.duration"]})", kTools,
       {{"call_text_0", "metric_query", R"({"metrics":["sleep.duration"],"dateRange":{"type":"pastRolling7Days"}})"}}},
      {"two tool-name keys give nothing", R"({"list_tags":{},"get_readiness":{}})", kTools, {}},
      {"bare JSON falls back to the single offered tool", R"({"domain":"sleep"})", {"list_metrics"},
       {{"call_text_0", "list_metrics", R"({"domain":"sleep"})"}}},
      {"bare JSON with two offered tools gives nothing", R"({"domain":"sleep"})", {"list_metrics", "list_tags"}, {}},
      {"a fence marked JSON in capitals", "```JSON\n{\"name\":\"list_tags\"}\n```", kTools,
       {{"call_text_0", "list_tags", "{}"}}},
      {"a plain fence and a list", "```\n[{\"name\":\"list_tags\"},{\"name\":\"get_readiness\",\"arguments\":null}]\n```",
       kTools, {{"call_text_0", "list_tags", "{}"}, {"call_text_1", "get_readiness", "{}"}}},
      {"arguments that are no object give no call", R"({"name":"list_tags","arguments":"[1]"})", kTools, {}},
      {"prose is no call", "I would call list_tags here.", kTools, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(parse(c.text, c.allowed), c.calls);
  }
  EXPECT_TRUE(parse(R"({"domain":"sleep"})", {"list_metrics"}, false).empty());
}

TEST(TextToolCallParser, MarkupIsStrippedFromShownText) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Here you go.\n<tool_call>{\"name\":\"list_tags\"}</tool_call>\nDone.", "Here you go.\n\nDone."},
      {"Answer first. <tool_call>{\"name\":\"metric_query\",\"argum", "Answer first."},
      {"Before <|tool_call_end|> after", "Before"},
      {"Before </tool_call> after", "Before  after"},
      {"A <|tool_call>call:x{}<tool_call|> B <|tool_call_start|>{}<|tool_call_end|> C", "A  B  C"},
      {"Plain answer with <b>html</b>.", "Plain answer with <b>html</b>."},
      {"<tool_response>ok</tool_response> tail", ""},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(TextToolCallParser::stripToolCallMarkup(text), shown) << text;

  for (const char* marked : {"x <tool_call>", "<|tool_call>", R"({"arguments": 1})", R"({"name": "a"})"})
    EXPECT_TRUE(TextToolCallParser::containsToolLikeMarkup(marked)) << marked;
  EXPECT_FALSE(TextToolCallParser::containsToolLikeMarkup("name: arguments"));
}

TEST(TextToolCallParser, DiagnosticsTextIsCutAfterTwelveThousandCharacters) {
  const std::string exact(12000, 'a');
  EXPECT_EQ(modelOutputForDiagnostics("  " + exact + "\n"), exact);
  EXPECT_EQ(modelOutputForDiagnostics(exact + "b"), exact + "\n[truncated 1 characters]");
  // Characters, not bytes: "ä" is one.
  const std::string umlauts = std::string("\xc3\xa4") + std::string(12000, 'x');
  EXPECT_EQ(modelOutputForDiagnostics(umlauts), std::string("\xc3\xa4") + std::string(11999, 'x') + "\n[truncated 1 characters]");
}

TEST(TextToolCallParser, AnUnclosedTagInALongReplyIsScannedOnce) {
  std::string reply;
  for (int i = 0; i < 200; ++i) reply += std::string(300, 'x') + "<tool_call><function=list_tags>";
  EXPECT_TRUE(parse(reply, kTools).empty());
  EXPECT_EQ(TextToolCallParser::stripToolCallMarkup(reply), std::string(300, 'x'));
}

}  // namespace
}  // namespace kestrun::agent
