#include "core/integrations/integration_names.h"

#include "core/integrations/available_integration.h"

namespace kestrun {

const std::vector<std::string>& getIntegrationNames() {
  static const std::vector<std::string> kNames = [] {
    std::vector<std::string> names;
    for (const auto& [key, record] : getAvailableIntegrationsMap()) names.push_back(key);
    return names;
  }();
  return kNames;
}

std::string getIntegrationDisplayName(std::string_view key) {
  for (const auto& [name, record] : getAvailableIntegrationsMap())
    if (name == key) return record.displayName;
  return std::string(key);
}

}  // namespace kestrun
