#pragma once
// The integrations a user can pick as a data source, in the order pickers list them.
#include <string>
#include <string_view>
#include <vector>

namespace kestrun {

// "polar", "oura", "garmin", "intervals", "kestrun".
const std::vector<std::string>& getIntegrationNames();

// The display name of the key's record in getAvailableIntegrationsMap(), else the key itself
// ("apple_health" answers "apple_health"). Never fails.
std::string getIntegrationDisplayName(std::string_view key);

}  // namespace kestrun
