#pragma once
// The hypnogram phase and the one table of stored phase codes per source, used by writers and readers alike.
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/common/enum_names.h"

namespace kestrun {

// Positions 0 to 3 in this order; named "rem", "deep", "light", "awake" where stored as text.
enum class SleepPhase { rem, deep, light, awake };
KESTRUN_ENUM_NAMES(SleepPhase, "rem", "deep", "light", "awake");

std::optional<SleepPhase> sleepPhaseFromPosition(int64_t position);
int sleepPhasePosition(SleepPhase phase);

// The phase a stored code stands for, by the sleep's source; codes outside a source's table are awake.
// garmin: 0 awake, 1 light, 2 deep, 3 rem. apple_health and polar: the enumeration's own order.
// oura and any other source: 0 awake, 1 rem, 2 and 3 light, 4 deep.
SleepPhase decodeSleepPhase(std::string_view source, int64_t code);
// The code a writer stores for a phase of that source (the first code that decodes to it).
int encodeSleepPhase(std::string_view source, SleepPhase phase);

}  // namespace kestrun
