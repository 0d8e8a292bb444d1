#include "core/local_agent_core/agent/context_trimmer.h"

#include <optional>

#include "core/common/text.h"

namespace kestrun::agent {
namespace {

size_t characters(const LLMMessage& m) {
  size_t n = 16 + (m.content ? utf16Length(*m.content) : 0);
  if (m.toolCalls)
    for (const auto& call : *m.toolCalls) n += utf16Length(call.id) + utf16Length(call.name) + utf16Length(call.arguments);
  if (m.toolCallId) n += utf16Length(*m.toolCallId);
  if (m.toolName) n += utf16Length(*m.toolName);
  return n;
}

int tokensOf(size_t characterCount) { return static_cast<int>((characterCount + 3) / 4); }

struct Group {
  size_t first = 0;
  size_t count = 0;
  size_t characters = 0;
  bool kept = true;
};


}  // namespace

int ContextTrimmer::estimateTokens(const std::vector<LLMMessage>& messages) {
  size_t total = 0;
  for (const auto& m : messages) total += characters(m);
  return tokensOf(total);
}

std::vector<LLMMessage> ContextTrimmer::trim(const std::vector<LLMMessage>& messages, int budget) {
  if (messages.empty() || budget < 1 || estimateTokens(messages) <= budget) return messages;

  std::vector<Group> groups;
  for (size_t i = 0; i < messages.size();) {
    Group g{i, 1, characters(messages[i])};
    const auto& calls = messages[i].toolCalls;
    if (messages[i].role == LLMRole::assistant && calls && !calls->empty())
      while (g.count <= calls->size() && i + g.count < messages.size() && messages[i + g.count].role == LLMRole::tool)
        g.characters += characters(messages[i + g.count++]);
    groups.push_back(g);
    i += g.count;
  }

  std::optional<size_t> firstSystem;
  std::optional<size_t> lastUser;
  for (size_t g = 0; g < groups.size(); ++g) {
    if (!firstSystem && messages[groups[g].first].role == LLMRole::system) firstSystem = g;
    for (size_t m = groups[g].first; m < groups[g].first + groups[g].count; ++m)
      if (messages[m].role == LLMRole::user) lastUser = g;
  }

  size_t kept = 0;
  for (const auto& g : groups) kept += g.characters;
  for (size_t g = 0; g < groups.size() && tokensOf(kept) > budget; ++g) {
    if (g == firstSystem || g == lastUser) continue;
    groups[g].kept = false;
    kept -= groups[g].characters;
  }

  std::vector<LLMMessage> out;
  for (const auto& g : groups)
    if (g.kept) out.insert(out.end(), messages.begin() + g.first, messages.begin() + g.first + g.count);
  return out;
}

bool LocalQueryClassifier::isGraphRequest(const std::string& text) {
  const std::string t = asciiLower(text);
  for (const char* word : {"graph", "chart", "visualiz", "plot"})
    if (textContains(t, word)) return true;
  return textContains(t, "show me a") && textContains(t, "trend");
}

bool LocalQueryClassifier::isRunCodeRequest(const std::string& text) {
  const std::string t = asciiLower(text);
  if (textContains(t, "calculate") && (textContains(t, "average") || textContains(t, "total"))) return true;
  if (textContains(t, "daily steps") && textContains(t, "10k")) return true;
  return textContains(t, "compute") || textContains(t, "correlation") || textContains(t, "aggregate");
}

}  // namespace kestrun::agent
