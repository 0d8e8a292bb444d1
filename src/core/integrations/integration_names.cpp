#include "core/integrations/integration_names.h"

#include <mutex>

namespace kestrun {
namespace {

std::mutex& displayNameLookupMutex() {
  static std::mutex m;
  return m;
}

IntegrationDisplayNameLookup& displayNameLookup() {
  static IntegrationDisplayNameLookup lookup;
  return lookup;
}

}  // namespace

const std::vector<std::string>& getIntegrationNames() {
  static const std::vector<std::string> kNames{"polar", "oura", "garmin", "intervals", "kestrun"};
  return kNames;
}

std::string getIntegrationDisplayName(std::string_view key) {
  IntegrationDisplayNameLookup lookup;
  {
    std::lock_guard lock(displayNameLookupMutex());
    lookup = displayNameLookup();
  }
  if (lookup) {
    try {
      if (auto name = lookup(key)) return *name;
    } catch (...) {
      // A failing registry must not fail a label: the key is the fallback.
    }
  }
  return std::string(key);
}

void setIntegrationDisplayNameLookup(IntegrationDisplayNameLookup lookup) {
  std::lock_guard lock(displayNameLookupMutex());
  displayNameLookup() = std::move(lookup);
}

}  // namespace kestrun
