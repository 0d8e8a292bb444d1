#include "core/features/agent/chat/confirmation_request.h"

#include <functional>

#include "core/common/json_fields.h"
#include "core/common/json_text.h"

namespace kestrun {
namespace {

ConfirmationRequestData withStatus(ConfirmationRequestData copy, std::optional<std::string> optionId,
                                   ConfirmationRequestStatus status) {
  if (optionId) copy.selectedOptionId = std::move(optionId);
  copy.status = status;
  return copy;
}

}  // namespace

ConfirmationRequestData ConfirmationRequestData::withSubmitting(const std::string& optionId) const {
  return withStatus(*this, optionId, ConfirmationRequestStatus::submitting);
}
ConfirmationRequestData ConfirmationRequestData::withAnswered(const std::string& optionId) const {
  return withStatus(*this, optionId, ConfirmationRequestStatus::answered);
}
ConfirmationRequestData ConfirmationRequestData::withFailure(const std::string& optionId) const {
  return withStatus(*this, optionId, ConfirmationRequestStatus::failed);
}
ConfirmationRequestData ConfirmationRequestData::expire() const {
  return withStatus(*this, std::nullopt, ConfirmationRequestStatus::expired);
}

bool ConfirmationRequestData::isPending() const {
  return status == ConfirmationRequestStatus::pending || status == ConfirmationRequestStatus::submitting ||
         status == ConfirmationRequestStatus::failed;
}

Json ConfirmationRequestData::toJson() const {
  Json out = Json::object();
  out["confirmationId"] = confirmationId;
  if (confirmationPurpose) out["confirmationPurpose"] = *confirmationPurpose;
  out["confirmationPrompt"] = confirmationPrompt;
  Json options = Json::array();
  for (const auto& option : confirmationOptions) options.push_back(option.toJson());
  out["confirmationOptions"] = std::move(options);
  if (selectedOptionId) out["selectedOptionId"] = *selectedOptionId;
  out["status"] = std::string(toName(status));
  return out;
}

ConfirmationRequestData ConfirmationRequestData::fromJson(const Json& map) {
  using namespace json_fields;
  ConfirmationRequestData out;
  out.confirmationId = requireText(map, "confirmationId");
  out.confirmationPurpose = optText(map, "confirmationPurpose");
  out.confirmationPrompt = text(map, "confirmationPrompt");
  out.confirmationOptions =
      objectList<ConfirmationOption>(map, "confirmationOptions", [](const Json& e) { return ConfirmationOption::fromJson(e); });
  out.selectedOptionId = optText(map, "selectedOptionId");
  const auto status = optText(map, "status");
  const auto named = status ? fromName<ConfirmationRequestStatus>(*status) : std::nullopt;
  out.status = named ? *named
                     : (out.selectedOptionId ? ConfirmationRequestStatus::answered : ConfirmationRequestStatus::pending);
  return out;
}

size_t ConfirmationRequestData::hash() const {
  size_t h = std::hash<std::string>()(confirmationId);
  h = hashCombine(h, std::hash<std::string>()(confirmationPurpose.value_or("\x01")));
  h = hashCombine(h, std::hash<std::string>()(confirmationPrompt));
  for (const auto& o : confirmationOptions) {
    h = hashCombine(h, std::hash<std::string>()(o.id));
    h = hashCombine(h, std::hash<std::string>()(o.label));
    h = hashCombine(h, std::hash<std::string>()(o.description.value_or("\x01")));
  }
  h = hashCombine(h, std::hash<std::string>()(selectedOptionId.value_or("\x01")));
  return hashCombine(h, static_cast<size_t>(status));
}

}  // namespace kestrun
