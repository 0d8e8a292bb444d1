#pragma once
// A confirmation the agent asks of the user before a guarded tool batch runs, its options, and the answer.
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun::agent {

// One option; the chat stores options in the same JSON form.
struct ConfirmationOption {
  std::string id;
  std::string label;  // the button text, also sent as the user's answer
  std::optional<std::string> description;

  // "id" and "label" must be texts (TypeError otherwise); "description" is a text, null or absent.
  static ConfirmationOption fromJson(const Json& json);
  Json toJson() const;  // "id", "label", then "description" only when present
  bool operator==(const ConfirmationOption&) const = default;
};

// The question as the runtime asks it: never answered yet, so its status is always "pending".
struct ConfirmationRequestData {
  std::string confirmationId;
  std::optional<std::string> confirmationPurpose;
  std::optional<std::string> confirmationPrompt;
  std::vector<ConfirmationOption> confirmationOptions;  // confirm first, then cancel

  // "confirmationId", "confirmationPurpose" (null when absent), "confirmationPrompt", "confirmationOptions",
  // "status": "pending".
  Json toJson() const;
  bool operator==(const ConfirmationRequestData&) const = default;
};

// The user's answer to a confirmation.
struct ConfirmationResponsePayload {
  std::string confirmationId;
  std::string optionId;

  Json toJson() const;  // "confirmationId", "optionId"
  bool operator==(const ConfirmationResponsePayload&) const = default;
};

}  // namespace kestrun::agent
