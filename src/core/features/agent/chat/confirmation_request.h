#pragma once
// The chat's record of a question the agent asked: the options, the option the user chose and where the
// answer stands. The runtime's own form (agent::ConfirmationRequestData) is the question as asked.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/common/enum_names.h"
#include "core/kernel/json.h"
#include "core/local_agent_core/events/confirmation_request_data.h"

namespace kestrun {

enum class ConfirmationRequestStatus { pending, submitting, answered, failed, expired };
KESTRUN_ENUM_NAMES(ConfirmationRequestStatus, "pending", "submitting", "answered", "failed", "expired");

using agent::ConfirmationOption;

struct ConfirmationRequestData {
  std::string confirmationId;
  std::optional<std::string> confirmationPurpose;
  std::string confirmationPrompt;
  std::vector<ConfirmationOption> confirmationOptions;
  std::optional<std::string> selectedOptionId;
  ConfirmationRequestStatus status = ConfirmationRequestStatus::pending;

  ConfirmationRequestData withSubmitting(const std::string& optionId) const;
  ConfirmationRequestData withAnswered(const std::string& optionId) const;
  ConfirmationRequestData withFailure(const std::string& optionId) const;
  ConfirmationRequestData expire() const;  // keeps the chosen option

  // Pending, submitting and failed still wait for an answer that counts; answered and expired do not.
  bool isPending() const;

  // "confirmationId", "confirmationPurpose" (when present), "confirmationPrompt", "confirmationOptions",
  // "selectedOptionId" (when present), "status".
  Json toJson() const;
  // A missing or unknown status reads as answered when an option was chosen, else pending. A non-text id or
  // status, or an option that is not an object, throws TypeError.
  static ConfirmationRequestData fromJson(const Json& map);

  bool operator==(const ConfirmationRequestData&) const = default;
  size_t hash() const;
};

}  // namespace kestrun
