#pragma once
// The colour a stored JSON value names in widget specifications: an ARGB integer, a colour name, hex text
// (#rgb, #argb, #rrggbb, #aarrggbb, 0x...) or an integer literal in text. Absent for anything else.
#include <optional>

#include "core/common/argb_color.h"
#include "core/kernel/json.h"

namespace kestrun {

std::optional<ArgbColor> tryParseKestrunColor(const Json& value);

}  // namespace kestrun
