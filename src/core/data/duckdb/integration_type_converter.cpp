#include "core/data/duckdb/integration_type_converter.h"

#include <array>

namespace kestrun {

int IntegrationTypeConverter::toSql(std::string_view integration) {
  static constexpr std::array<std::string_view, 6> keys = {"polar", "oura", "garmin", "kestrun", "apple_health",
                                                           "intervals"};
  for (size_t i = 0; i < keys.size(); ++i)
    if (keys[i] == integration) return static_cast<int>(i);
  return 6;
}

}  // namespace kestrun
