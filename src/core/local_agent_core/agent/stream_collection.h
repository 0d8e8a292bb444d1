#pragma once
// Turning the event stream of one model step into one reply: its text, its tool calls and whether the text
// was already shown live. Calls a small model wrote into its text or its reasoning instead of the tool-call
// channel are recovered from there when the step offered tools.
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/local_agent_core/llm/llm_message_types.h"

namespace kestrun::agent {

struct CollectedResponse {
  std::string text;  // the whole raw text, markup included
  std::vector<LLMToolCall> toolCalls;
  bool streamedLive = false;
};

// The request options of a model step. Tools are forced on small models until a tool has answered once.
LLMCompletionOptions stepCompletionOptions(const std::vector<LLMMessage>& messages, bool offersTools,
                                           bool smallModelWorkarounds, const std::string& requestId);

class StreamCollector {
 public:
  // `offeredToolNames`: the names of the step's tool definitions (empty when it offers none).
  StreamCollector(std::set<std::string> offeredToolNames, bool streamLive)
      : offered_(std::move(offeredToolNames)), streamLive_(streamLive) {}

  // Takes one stream event; answers the text piece to show live, if any. Error events are the caller's.
  std::optional<std::string> add(const LLMStreamEvent& event);
  // The reply once the stream has closed, with the text and reasoning fallbacks applied; logs the summary.
  CollectedResponse finish();

 private:
  struct Accumulator {
    std::string id;
    std::string name;
    std::string arguments;
  };

  std::vector<LLMToolCall> recoveredFrom(const std::string& text, const char* source) const;

  std::set<std::string> offered_;
  bool streamLive_;
  bool streamed_ = false;
  std::string text_;
  std::string reasoning_;
  std::vector<int> order_;               // stream indexes in order of first start
  std::map<int, Accumulator> calls_;     // by stream index
  int textDeltas_ = 0;
  int thinkingDeltas_ = 0;
  int toolStarts_ = 0;
  int toolArgDeltas_ = 0;
  int doneEvents_ = 0;
};

}  // namespace kestrun::agent
