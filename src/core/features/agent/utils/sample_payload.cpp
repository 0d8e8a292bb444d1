#include "core/features/agent/utils/sample_payload.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace kestrun {

void removeSamplePayloadFields(Json& value) {
  if (value.is_array()) {
    for (Json& element : value) removeSamplePayloadFields(element);
    return;
  }
  if (!value.is_object()) return;
  std::vector<std::string> dropped;
  for (auto& [key, element] : value.items()) {
    if (key.size() >= 8 && key.compare(key.size() - 8, 8, "_samples") == 0)
      dropped.push_back(key);
    else
      removeSamplePayloadFields(element);
  }
  for (const auto& key : dropped) value.erase(key);
}

}  // namespace kestrun
