#pragma once
// Decides which tool calls must wait for the user's agreement, issues the confirmation request the chat
// shows, and checks the user's answer. One manager serves one agent loop; its pending confirmations are lost
// with it, so an answer that reaches a newer manager is refused as no longer valid.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/local_agent_core/config/agent_config.h"
#include "core/local_agent_core/events/confirmation_request_data.h"

namespace kestrun {
class Clock;
}

namespace kestrun::agent {

enum class LocalConfirmationOutcome { approved, cancelled, invalid };

struct LocalConfirmationResolution {
  LocalConfirmationOutcome outcome = LocalConfirmationOutcome::invalid;
  std::optional<std::string> purpose;   // approved and cancelled
  std::optional<std::string> optionId;  // approved and cancelled
  std::optional<std::string> reason;    // invalid

  bool isCancelled() const { return outcome == LocalConfirmationOutcome::cancelled; }
  bool isInvalid() const { return outcome == LocalConfirmationOutcome::invalid; }
  bool operator==(const LocalConfirmationResolution&) const = default;
};

class LocalConfirmationManager {
 public:
  // `rules` in configuration order. Ids come from `clock`, else from the process clock.
  explicit LocalConfirmationManager(std::vector<ConfirmationRule> rules = {}, std::shared_ptr<const Clock> clock = nullptr);

  // The first rule guarding a call of this canonical tool name in a turn with this user message. A rule's
  // input pattern is searched case-insensitively; a pattern that cannot be compiled, or whose search stops
  // on an engine error, guards the call.
  std::optional<ConfirmationRule> matchForToolCall(const std::string& toolName, const std::string& message) const;
  // Registers a pending confirmation of the conversation `sessionId`; its id is "local_" + microseconds,
  // unique within this manager.
  ConfirmationRequestData createConfirmation(const ConfirmationRule& rule, const std::string& sessionId);
  // Checks an answer; only the first valid answer of a confirmation is accepted. Never throws.
  LocalConfirmationResolution resolve(const ConfirmationResponsePayload& payload, const std::string& sessionId);

  const std::vector<ConfirmationRule>& rules() const { return rules_; }

 private:
  struct Pending {
    std::string sessionId;
    std::string purpose;
    std::vector<ConfirmationOption> options;
    std::string cancelOptionId;
    std::string status;  // "pending", then "answered"
  };

  std::vector<ConfirmationRule> rules_;
  std::shared_ptr<const Clock> clock_;
  std::map<std::string, Pending> pending_;
};

}  // namespace kestrun::agent
