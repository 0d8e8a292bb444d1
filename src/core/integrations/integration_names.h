#pragma once
// The integrations a user can pick as a data source, in the order pickers list them.
#include <string>
#include <vector>

namespace kestrun {

// "polar", "oura", "garmin", "intervals", "kestrun".
const std::vector<std::string>& getIntegrationNames();

}  // namespace kestrun
