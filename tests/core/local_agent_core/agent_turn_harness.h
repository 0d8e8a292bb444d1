#pragma once
// Runs agent turns over the scripted provider, the app's tool names and a fake clock, records every event
// and the agent's log lines, and hands back tool results the way the facade will: through
// completeToolResult after a toolInstruction.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/kernel/clock.h"
#include "core/local_agent_core/agent/local_agent_loop.h"
#include "core/local_agent_core/agent/local_agent_turn.h"
#include "core/local_agent_core/agent/local_confirmation_manager.h"
#include "core/local_agent_core/config/agent_config_service.h"
#include "core/local_agent_core/local_agent_logger.h"
#include "core/local_agent_core/tools/local_tool_registry.h"
#include "support/fake_agent_tool_host.h"
#include "support/fake_llm_provider.h"

namespace kestrun::agent {
inline void PrintTo(AgentEventType type, std::ostream* os) { *os << toName(type); }
}  // namespace kestrun::agent

namespace kestrun::agent::turn_test {

using Types = std::vector<AgentEventType>;
using T = AgentEventType;

inline Types typesOf(const std::vector<AgentEvent>& events) {
  Types types;
  for (const auto& e : events) types.push_back(e.type);
  return types;
}

inline std::string namesOf(const Types& types) {
  std::string out;
  for (auto t : types) out += (out.empty() ? "" : ", ") + std::string(toName(t));
  return out;
}

// Every record of the agent's logger while it lives.
class AgentLogRecorder {
 public:
  struct Line {
    LocalAgentLogLevel level;
    std::string message;
    std::optional<std::string> error;
  };
  AgentLogRecorder() {
    setLocalAgentLogFunction([this](LocalAgentLogLevel level, const std::string& message,
                                    const std::optional<std::string>& error, const std::optional<std::string>&) {
      lines.push_back({level, message, error});
    });
  }
  ~AgentLogRecorder() { setLocalAgentLogFunction(nullptr); }
  AgentLogRecorder(const AgentLogRecorder&) = delete;
  AgentLogRecorder& operator=(const AgentLogRecorder&) = delete;

  // The first line at `level` that starts with `prefix`, or nothing.
  std::optional<std::string> find(LocalAgentLogLevel level, const std::string& prefix) const {
    for (const auto& l : lines)
      if (l.level == level && l.message.rfind(prefix, 0) == 0) return l.message;
    return std::nullopt;
  }

  std::vector<Line> lines;
};

// A recorded run of one turn.
struct TurnRun {
  std::unique_ptr<LocalAgentTurn> turn;
  std::vector<AgentEvent> events;
  bool finished = false;

  Types types() const { return typesOf(events); }
  std::vector<AgentEvent> ofType(AgentEventType type) const {
    std::vector<AgentEvent> out;
    for (const auto& e : events)
      if (e.type == type) out.push_back(e);
    return out;
  }
  std::string text() const {
    std::string out;
    for (const auto& e : events)
      if (e.type == AgentEventType::assistantTextDelta) out += *e.delta;
    return out;
  }
};

inline Json successResult(Json payload) { return Json{{"status", "success"}, {"result", std::move(payload)}}; }

class AgentTurnHarness : public ::testing::Test {
 protected:
  // Answers an announced call: a result map, or nothing to leave the call waiting.
  using ToolAnswer = std::function<std::optional<Json>(const AgentEvent& instruction)>;

  void SetUp() override {
    AgentConfigService::instance()->resetForTesting();
    LocalToolRegistry::invalidateCache();
    clock_ = std::make_shared<FakeClock>(DateTime::local(2026, 1, 14, 10, 30));
    answer_ = [](const AgentEvent&) { return successResult(Json::array({Json{{"value", 1}}})); };
  }
  void TearDown() override {
    loop_.reset();
    AgentConfigService::instance()->resetForTesting();
    LocalToolRegistry::invalidateCache();
  }

  // The loop as the app builds it for a configured provider: no small-model workarounds.
  static LocalAgentLoopOptions plainModel(std::shared_ptr<LocalConfirmationManager> confirmations = nullptr) {
    LocalAgentLoopOptions options;
    options.enableSmallModelWorkarounds = false;
    options.confirmationManager = std::move(confirmations);
    return options;
  }

  LocalAgentLoop& makeLoop(LocalAgentLoopOptions options = {}) {
    if (!options.clock) options.clock = clock_;
    loop_ = std::make_unique<LocalAgentLoop>(provider_, host_, std::move(options));
    return *loop_;
  }
  LocalAgentLoop& loop() { return loop_ ? *loop_ : makeLoop(); }

  static LocalAgentTurnRequest request(std::string message, std::vector<LLMMessage> history = {}) {
    LocalAgentTurnRequest r;
    r.message = std::move(message);
    r.history = std::move(history);
    r.requestId = "conversation-1:1";
    r.sessionId = "conversation-1";
    return r;
  }
  static LocalAgentTurnRequest answer(const ConfirmationRequestData& confirmation, size_t option,
                                      std::string sessionId = "conversation-1") {
    LocalAgentTurnRequest r;
    r.confirmationResponse =
        ConfirmationResponsePayload{confirmation.confirmationId, confirmation.confirmationOptions.at(option).id};
    r.requestId = sessionId + ":2";
    r.sessionId = std::move(sessionId);
    return r;
  }

  // Starts a turn that records its events and answers tool instructions with `answer_`.
  TurnRun start(LocalAgentTurnRequest r) {
    TurnRun run;
    run.turn = loop().startTurn(std::move(r));
    auto* events = &run.events;
    auto* finished = &run.finished;
    QObject::connect(run.turn.get(), &LocalAgentTurn::eventEmitted, run.turn.get(), [this, events](const AgentEvent& e) {
      events->push_back(e);
      if (e.type == AgentEventType::toolInstruction)
        if (auto result = answer_(e)) loop().completeToolResult(*e.toolCallId, *result);
    });
    QObject::connect(run.turn.get(), &LocalAgentTurn::finished, run.turn.get(), [finished] { *finished = true; });
    return run;
  }

  // Processes events until `done` holds; fails the test when it does not within a generous guard time.
  static void waitFor(const std::function<bool()>& done) {
    QEventLoop wait;
    QTimer guard;
    guard.setSingleShot(true);
    bool expired = false;
    QObject::connect(&guard, &QTimer::timeout, &wait, [&] { expired = true; });
    guard.start(10000);
    while (!done() && !expired) wait.processEvents(QEventLoop::WaitForMoreEvents);
    ASSERT_FALSE(expired) << "the turn did not get there";
  }

  TurnRun runTurn(LocalAgentTurnRequest r) {
    TurnRun run = start(std::move(r));
    waitFor([&] { return run.finished; });
    return run;
  }

  // The messages of the n-th model request.
  const std::vector<LLMMessage>& sent(size_t n) const { return provider_->requests().at(n).messages; }

  std::shared_ptr<test::FakeLlmProvider> provider_ = std::make_shared<test::FakeLlmProvider>();
  std::shared_ptr<test::FakeAgentToolHost> host_ = std::make_shared<test::FakeAgentToolHost>();
  std::shared_ptr<FakeClock> clock_;
  std::unique_ptr<LocalAgentLoop> loop_;
  ToolAnswer answer_;
  AgentLogRecorder log_;
};

}  // namespace kestrun::agent::turn_test
