#pragma once
// The two map forms of a record whose fields each have a plain key and a domain-prefixed key: the plain
// map, and the prefixed map that starts with "domainType".
#include <span>
#include <string_view>
#include <utility>

#include "core/kernel/json.h"

namespace kestrun {

using KeyPair = std::pair<std::string_view, std::string_view>;  // (plain key, prefixed key)

// `values[i]` under `keys[i]`; with a `domainType`, "domainType" first and the prefixed keys.
Json keyedMap(std::span<const KeyPair> keys, std::span<Json> values, std::string_view domainType = {});

}  // namespace kestrun
