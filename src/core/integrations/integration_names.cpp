#include "core/integrations/integration_names.h"

namespace kestrun {

const std::vector<std::string>& getIntegrationNames() {
  static const std::vector<std::string> kNames{"polar", "oura", "garmin", "intervals", "kestrun"};
  return kNames;
}

}  // namespace kestrun
