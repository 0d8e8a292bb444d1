#pragma once
// The one way a tool's "dateRange" argument is read: a range name (canonical or one of its aliases) or an
// object with a "type" or with "start" and "end". This is the agent core's copy, used by the tool-call
// validator: a missing value gives no range.
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/kernel/json.h"

namespace kestrun::agent {

// The 17 range names, in the order of the range enumeration.
std::span<const std::string_view> canonicalKestrunDateRangeTypes();

// "Last 7 days", "past_rolling_7_days" and "PASTROLLING7DAYS" all give "pastRolling7Days"; unknown gives none.
std::optional<std::string> canonicalKestrunDateRangeType(std::string_view text);

// A text with a range name gives {"type": name}; an object comes back as a copy, its "type" made canonical
// when it is a text (an unknown name gives none; a missing or non-text type leaves the copy as it is);
// anything else, null included, gives none.
std::optional<Json> tryCoerceKestrunDateRangeArg(const Json& value);

// "Invalid dateRange (…). Pass an object, e.g. … Valid types: …."
std::string describeInvalidKestrunDateRange(const Json& value);

}  // namespace kestrun::agent
