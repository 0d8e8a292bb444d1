#pragma once
// What one agent turn remembers between its model steps: whether the next step still offers tools, how much
// of the repair budget is spent, how many tool batches failed and whether the widget guard already fired.
#include "core/local_agent_core/events/agent_event.h"

namespace kestrun::agent {

// Only `reportingFailure` changes behaviour: the next model step is offered no tools, so the model has to
// explain the failure in words.
enum class TurnPhase { selectingTool, retryingTool, reportingFailure };

struct TurnState {
  static constexpr int kMaxRepairAttempts = kMaxToolRepairRetries;

  TurnPhase phase = TurnPhase::selectingTool;
  int repairAttemptsUsed = 0;
  int failedToolBatches = 0;  // never reset within a turn
  bool widgetRetryUsed = false;

  bool offersTools() const { return phase != TurnPhase::reportingFailure; }

  // The first failing batch lets the model retry with tools; from the second on, tools stay on offer only
  // while something still works.
  void recordToolBatch(bool anyFailed, bool anySucceeded) {
    if (!anyFailed) {
      phase = TurnPhase::selectingTool;
      return;
    }
    ++failedToolBatches;
    if (failedToolBatches == 1)
      phase = TurnPhase::retryingTool;
    else
      phase = anySucceeded ? TurnPhase::selectingTool : TurnPhase::reportingFailure;
  }
};

}  // namespace kestrun::agent
