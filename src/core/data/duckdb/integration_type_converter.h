#pragma once
#include <string_view>

namespace kestrun {

// The integer code of an integration key as the sample store keeps it: "polar" 0, "oura" 1, "garmin" 2,
// "kestrun" 3, "apple_health" 4, "intervals" 5, any other text 6 (exact, case-sensitive).
struct IntegrationTypeConverter {
  static int toSql(std::string_view integration);
};

}  // namespace kestrun
