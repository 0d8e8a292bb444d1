#include <gtest/gtest.h>

#include "core/local_agent_core/agent/context_trimmer.h"

namespace kestrun::agent {
namespace {

// Messages whose content makes each one exactly `tokens` tokens (16 characters of frame + content).
LLMMessage sized(LLMRole role, int tokens, const std::string& tag) {
  LLMMessage m;
  m.role = role;
  m.content = tag + std::string(static_cast<size_t>(tokens * 4 - 16) - tag.size(), '.');
  return m;
}
LLMMessage user(const std::string& tag, int tokens = 10) { return sized(LLMRole::user, tokens, tag); }
LLMMessage assistant(const std::string& tag, int tokens = 10) { return sized(LLMRole::assistant, tokens, tag); }
LLMMessage calls(const std::string& tag, int count) {
  LLMMessage m = sized(LLMRole::assistant, 10, tag);
  m.toolCalls = std::vector<LLMToolCall>{};
  for (int i = 0; i < count; ++i) m.toolCalls->push_back({"c" + std::to_string(i), "t", "{}"});
  return m;
}
LLMMessage result(const std::string& tag) {
  LLMMessage m = sized(LLMRole::tool, 10, tag);
  m.toolCallId = "c";
  return m;
}

std::vector<std::string> tags(const std::vector<LLMMessage>& messages) {
  std::vector<std::string> out;
  for (const auto& m : messages) out.push_back(m.content->substr(0, m.content->find('.')));
  return out;
}

TEST(ContextTrimmer, EstimatesCountEveryTextOfAMessage) {
  LLMMessage m = LLMMessage::assistant("abcd", std::vector<LLMToolCall>{{"id", "name", "{\"a\":1}"}});
  m.toolCallId = "x";
  m.toolName = "yz";
  // 16 + 4 + (2 + 4 + 7) + 1 + 2 = 36 characters -> 9 tokens; one more character rounds up.
  EXPECT_EQ(ContextTrimmer::estimateTokens({m}), 9);
  m.content = "abcde";
  EXPECT_EQ(ContextTrimmer::estimateTokens({m}), 10);
  EXPECT_EQ(ContextTrimmer::estimateTokens({}), 0);
}

TEST(ContextTrimmer, DropsWholeGroupsOldestFirst) {
  struct Case {
    const char* name;
    std::vector<LLMMessage> history;
    int budget;
    std::vector<std::string> kept;
  };
  const std::vector<Case> cases = {
      {"within budget", {user("u1"), assistant("a1")}, 20, {"u1", "a1"}},
      {"budget 0 keeps everything", {user("u1"), assistant("a1")}, 0, {"u1", "a1"}},
      {"negative budget keeps everything", {user("u1"), assistant("a1")}, -5, {"u1", "a1"}},
      {"oldest exchange goes first", {user("u1"), assistant("a1"), user("u2"), assistant("a2")}, 20, {"u2", "a2"}},
      {"tool results stay with their calls",
       {user("u1"), calls("call", 2), result("r1"), result("r2"), result("r3"), user("u2")}, 30,
       {"r3", "u2"}},
      {"a third result beyond the calls is its own group",
       {user("u1"), calls("call", 2), result("r1"), result("r2"), result("r3"), user("u2")}, 54,
       {"call", "r1", "r2", "r3", "u2"}},
      {"calls followed by a user message form a group of one", {calls("call", 1), user("u1"), assistant("a1")}, 20,
       {"u1", "a1"}},
      {"the only user message is kept whatever the budget",
       {user("u1"), assistant("a1"), assistant("a2"), assistant("a3")}, 1, {"u1"}},
      {"the first system group is kept",
       {sized(LLMRole::system, 10, "s"), user("u1"), assistant("a1"), user("u2")}, 20, {"s", "u2"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(tags(ContextTrimmer::trim(c.history, c.budget)), c.kept);
  }
  const std::vector<LLMMessage> history{user("u1")};
  const auto copy = ContextTrimmer::trim(history, 100);
  EXPECT_EQ(copy, history);
  EXPECT_NE(copy.data(), history.data());
}

TEST(QueryClassifier, KeywordsDecideGraphAndCodeRequests) {
  const std::vector<std::pair<std::string, bool>> graph = {
      {"Plot my HRV", true},          {"show me a trend of sleep", true}, {"show me a summary", false},
      {"a CHART of steps", true},     {"visualize it", true},             {"trend only", false}};
  for (const auto& [text, expected] : graph) EXPECT_EQ(LocalQueryClassifier::isGraphRequest(text), expected) << text;
  const std::vector<std::pair<std::string, bool>> code = {
      {"calculate my total distance", true}, {"calculate my pace", false},
      {"how many daily steps over 10k", true}, {"Compute weekly load", true},
      {"correlation of sleep and HRV", true}, {"aggregate by month", true},
      {"average pace", false}};
  for (const auto& [text, expected] : code) EXPECT_EQ(LocalQueryClassifier::isRunCodeRequest(text), expected) << text;
}

}  // namespace
}  // namespace kestrun::agent
