#pragma once
// The integrations a user can pick as a data source, in the order pickers list them.
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrun {

// "polar", "oura", "garmin", "intervals", "kestrun".
const std::vector<std::string>& getIntegrationNames();

// The display name of an integration in the registry of available integrations, the key itself when the
// registry has no entry for it (or no registry is installed yet). Never fails.
std::string getIntegrationDisplayName(std::string_view key);

// Installed once by the integration registry: the display name of a key it knows, absent otherwise.
using IntegrationDisplayNameLookup = std::function<std::optional<std::string>(std::string_view key)>;
void setIntegrationDisplayNameLookup(IntegrationDisplayNameLookup lookup);

}  // namespace kestrun
