#pragma once
// One run of an agent turn (see LocalAgentLoop). It emits each agent event in order and then `finished`
// once. `stop` ends the turn at once (and emits `finished`); deleting it ends the turn silently. Either way no
// further event is emitted, its waiting tool result is dropped (a later result for that call is ignored) and
// its model stream is let go. A handler of its own signals may stop or delete it.
#include <QObject>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/local_agent_core/agent/local_agent_loop.h"
#include "core/local_agent_core/agent/stream_collection.h"
#include "core/local_agent_core/agent/turn_state.h"
#include "core/local_agent_core/events/agent_event.h"
#include "core/local_agent_core/tools/mcp_tool.h"

class QTimer;

namespace kestrun::agent {

class LLMStream;

class LocalAgentTurn : public QObject {
  Q_OBJECT
 public:
  ~LocalAgentTurn() override;

  void stop();
  bool isFinished() const { return ended_; }
  const TurnState& state() const { return state_; }

 signals:
  void eventEmitted(const kestrun::agent::AgentEvent& event);
  void finished();

 private:
  friend class LocalAgentLoop;
  friend struct LocalAgentLoopCore;

  struct Batch {
    std::vector<LLMToolCall> calls;
    size_t index = 0;
    bool anyFailed = false;
    bool anySucceeded = false;
    bool waiting = false;  // the current call is announced and its result not yet taken
    uint64_t token = 0;
    std::optional<Json> result;
  };

  LocalAgentTurn(std::shared_ptr<LocalAgentLoopCore> core, LocalAgentTurnRequest request);

  // Entry points from the event loop: a failure inside ends the turn with an error event.
  template <class F>
  void guarded(F&& step);
  void begin();
  void beginNewTurn();
  void resumeConfirmedBatch();
  void runStep();
  void onStreamEvent(const LLMStreamEvent& event);
  void onStreamClosed();
  void handleReply(const CollectedResponse& reply);
  void startBatch(std::vector<LLMToolCall> calls);
  void advanceBatch();
  void processToolResult();
  void acceptToolResult(uint64_t token, Json result);
  void onToolTimeout();

  // False when the turn ended or was deleted during the emission: the caller must return at once.
  bool emitEvent(const AgentEvent& event);
  void finishDone();
  void finishWith(const AgentEvent& error);
  void fail(std::exception_ptr error);
  void endTurn();
  void releaseStream();
  void useSavedDefinitions(std::vector<LLMToolDefinition> offered);

  std::shared_ptr<LocalAgentLoopCore> core_;
  LocalAgentTurnRequest request_;
  TurnState state_;
  std::string turnMessage_;
  std::vector<LLMMessage> messages_;
  std::vector<LLMToolDefinition> offered_;
  std::set<std::string> offeredNames_;
  std::map<std::string, MCPToolSchema> schemas_;
  int step_ = 0;
  std::shared_ptr<LLMStream> stream_;
  std::optional<StreamCollector> collector_;
  Batch batch_;
  QTimer* toolTimer_ = nullptr;
  bool ended_ = false;
};

}  // namespace kestrun::agent
