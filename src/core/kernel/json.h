#pragma once
// Maps and JSON keep insertion order and keep integers apart from reals.
#include <nlohmann/json_fwd.hpp>

namespace kestrun {
using Json = nlohmann::ordered_json;
}
