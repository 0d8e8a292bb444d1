#pragma once
#include <cstdint>
#include <optional>

namespace kestrun {

// A stored summary value that is absent or zero is recomputed from the samples when they are loaded.
inline bool needsRecompute(const std::optional<double>& stored) { return !stored || *stored == 0; }
inline bool needsRecompute(const std::optional<int64_t>& stored) { return !stored || *stored == 0; }

}  // namespace kestrun
