#pragma once
// Raw sample series never reach a model: every key ending in "_samples" is dropped from JSON payloads.
#include "core/kernel/json.h"

namespace kestrun {

// In place, through nested maps and lists; the dropped values are not walked.
void removeSamplePayloadFields(Json& value);

}  // namespace kestrun
