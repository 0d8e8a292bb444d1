#include "core/local_agent_core/events/confirmation_request_data.h"

#include "core/kernel/errors.h"

namespace kestrun::agent {
namespace {

std::string requiredText(const Json& json, const char* key) {
  const auto it = json.find(key);
  if (it == json.end() || !it->is_string())
    throw TypeError(std::string("Confirmation option: \"") + key + "\" must be a text");
  return it->get<std::string>();
}

}  // namespace

ConfirmationOption ConfirmationOption::fromJson(const Json& json) {
  if (!json.is_object()) throw TypeError("Confirmation option: not a JSON object");
  ConfirmationOption option{requiredText(json, "id"), requiredText(json, "label"), std::nullopt};
  const auto description = json.find("description");
  if (description != json.end() && !description->is_null()) {
    if (!description->is_string()) throw TypeError("Confirmation option: \"description\" must be a text");
    option.description = description->get<std::string>();
  }
  return option;
}

Json ConfirmationOption::toJson() const {
  Json out{{"id", id}, {"label", label}};
  if (description) out["description"] = *description;
  return out;
}

Json ConfirmationRequestData::toJson() const {
  Json options = Json::array();
  for (const auto& option : confirmationOptions) options.push_back(option.toJson());
  return Json{{"confirmationId", confirmationId},
              {"confirmationPurpose", confirmationPurpose ? Json(*confirmationPurpose) : Json(nullptr)},
              {"confirmationPrompt", confirmationPrompt ? Json(*confirmationPrompt) : Json(nullptr)},
              {"confirmationOptions", std::move(options)},
              {"status", "pending"}};
}

Json ConfirmationResponsePayload::toJson() const {
  return Json{{"confirmationId", confirmationId}, {"optionId", optionId}};
}

}  // namespace kestrun::agent
