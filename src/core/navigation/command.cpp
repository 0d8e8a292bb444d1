#include "core/navigation/command.h"

#include <cstdio>

namespace kestrun {

std::string_view requiredPageName(RequiredPage page) {
  switch (page) {
    case RequiredPage::any: return "any";
    case RequiredPage::home: return "home";
    case RequiredPage::integrations: return "integrations";
    case RequiredPage::settings: return "settings";
  }
  return "any";
}

std::string Command::deduplicationKey() const {
  return name + "|" + secondaryText.value_or("") + "|" + std::string(requiredPageName(requiredPage));
}

std::string Command::toString() const {
  auto list = [](const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out + "]";
  };
  std::vector<std::string> chips;
  for (const auto& c : subWidgets) chips.push_back(c.label);
  char icon[16];
  std::snprintf(icon, sizeof icon, "U+%04X", static_cast<unsigned>(this->icon));
  return "Command(name: " + name + ", secondaryText: " + secondaryText.value_or("null") +
         ", secondaryWidgets: " + (secondaryWidgets ? list(*secondaryWidgets) : std::string("null")) +
         ", subWidgets: " + (subWidgets.empty() ? std::string("null") : list(chips)) + ", icon: " + icon +
         ", requiredPage: RequiredPage." + std::string(requiredPageName(requiredPage)) +
         ", action: " + (action ? "Closure" : "null") + ")";
}

}  // namespace kestrun
