#include "core/common/keyed_map.h"

#include <nlohmann/json.hpp>

namespace kestrun {

Json keyedMap(std::span<const KeyPair> keys, std::span<Json> values, std::string_view domainType) {
  Json out = Json::object();
  if (!domainType.empty()) out["domainType"] = domainType;
  for (size_t i = 0; i < keys.size() && i < values.size(); ++i)
    out[std::string(domainType.empty() ? keys[i].first : keys[i].second)] = std::move(values[i]);
  return out;
}

}  // namespace kestrun
