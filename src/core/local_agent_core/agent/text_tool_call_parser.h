#pragma once
// Tool calls that a model wrote into its answer text instead of the provider's tool-call channel: the XML
// function form, Hermes, Gemma and LFM2 tags, and bare JSON. Only offered tool names become calls. Every
// scan is a single forward pass, so an unclosed tag in a long reply costs linear time.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/local_agent_core/llm/llm_message_types.h"

namespace kestrun::agent {

struct TextToolCallParser {
  // Ids "call_text_0", "call_text_1", … in the order found; arguments as compact JSON text.
  static std::vector<LLMToolCall> tryParse(std::string_view text, const std::set<std::string>& allowedNames,
                                           bool allowBareJson = true);
  // The text without tool-call markup (an unclosed call cuts the text at its tag), trimmed.
  static std::string stripToolCallMarkup(std::string_view text);
  static bool containsToolLikeMarkup(std::string_view text);
};

// The text trimmed, cut after 12,000 characters with a note of how many were cut; for logs.
std::string modelOutputForDiagnostics(std::string_view text);

}  // namespace kestrun::agent
