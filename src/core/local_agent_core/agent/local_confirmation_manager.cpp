#include "core/local_agent_core/agent/local_confirmation_manager.h"

#include <QRegularExpression>
#include <algorithm>

#include "core/kernel/clock.h"

namespace kestrun::agent {
namespace {

LocalConfirmationResolution invalidBecause(std::string reason) {
  LocalConfirmationResolution r;
  r.outcome = LocalConfirmationOutcome::invalid;
  r.reason = std::move(reason);
  return r;
}

// A pattern served by the configuration is outside input: when it cannot be compiled or its search fails in
// the engine (a match limit hit by a catastrophic pattern), the call is guarded rather than let through.
bool patternGuards(const std::string& pattern, const std::string& message) {
  const QRegularExpression re(QString::fromStdString(pattern), QRegularExpression::CaseInsensitiveOption);
  if (!re.isValid()) return true;
  const QRegularExpressionMatch match = re.match(QString::fromStdString(message));
  return !match.isValid() || match.hasMatch();
}

}  // namespace

LocalConfirmationManager::LocalConfirmationManager(std::vector<ConfirmationRule> rules, std::shared_ptr<const Clock> clock)
    : rules_(std::move(rules)), clock_(std::move(clock)) {}

std::optional<ConfirmationRule> LocalConfirmationManager::matchForToolCall(const std::string& toolName,
                                                                           const std::string& message) const {
  for (const auto& rule : rules_) {
    if (!rule.toolName || *rule.toolName != toolName) continue;
    if (!rule.matchesInputPattern || rule.matchesInputPattern->empty() || patternGuards(*rule.matchesInputPattern, message))
      return rule;
  }
  return std::nullopt;
}

ConfirmationRequestData LocalConfirmationManager::createConfirmation(const ConfirmationRule& rule,
                                                                     const std::string& sessionId) {
  int64_t micros = (clock_ ? clock_->now() : kestrun::clock().now()).microsecondsSinceEpoch();
  std::string id = "local_" + std::to_string(micros);
  while (pending_.count(id)) id = "local_" + std::to_string(++micros);

  const std::string purpose = rule.purpose.value_or(rule.intentType);
  ConfirmationOption confirm{rule.confirmOptionId.value_or(purpose + ".confirm"), rule.confirmLabel.value_or("Confirm"),
                             rule.confirmDescription};
  ConfirmationOption cancel{rule.cancelOptionId.value_or(purpose + ".cancel"), rule.cancelLabel.value_or("Cancel"),
                            rule.cancelDescription};
  pending_[id] = Pending{sessionId, purpose, {confirm, cancel}, cancel.id, "pending"};

  ConfirmationRequestData request;
  request.confirmationId = id;
  request.confirmationPurpose = purpose;
  request.confirmationPrompt = rule.prompt;
  request.confirmationOptions = {std::move(confirm), std::move(cancel)};
  return request;
}

LocalConfirmationResolution LocalConfirmationManager::resolve(const ConfirmationResponsePayload& payload,
                                                              const std::string& sessionId) {
  const auto it = pending_.find(payload.confirmationId);
  if (it == pending_.end()) return invalidBecause("This confirmation request is no longer valid. Please ask again.");
  Pending& pending = it->second;
  if (pending.sessionId != sessionId) return invalidBecause("This confirmation does not belong to the current session.");
  if (pending.status != "pending") return invalidBecause("This confirmation has already been used or expired.");
  const bool known = std::any_of(pending.options.begin(), pending.options.end(),
                                 [&](const ConfirmationOption& o) { return o.id == payload.optionId; });
  if (!known) return invalidBecause("The selected confirmation option is not valid.");
  pending.status = "answered";
  LocalConfirmationResolution r;
  r.outcome = payload.optionId == pending.cancelOptionId ? LocalConfirmationOutcome::cancelled
                                                         : LocalConfirmationOutcome::approved;
  r.purpose = pending.purpose;
  r.optionId = payload.optionId;
  return r;
}

}  // namespace kestrun::agent
