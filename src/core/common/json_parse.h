#pragma once
// JSON text to values, as Json::parse reads it (same values and number kinds, key order, a repeated key's
// last value at its first place, the same errors), several times faster on large files.
#include <string_view>

#include "core/kernel/json.h"

namespace kestrun {

// Throws Json's parse_error for malformed text, as Json::parse does.
Json parseJsonText(std::string_view text);

}  // namespace kestrun
