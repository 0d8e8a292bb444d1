#pragma once
// The gap filler proper, shared by the public fillers and the series processor (which knows each row's
// slot already). For .cpp files: it needs the whole JSON library.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <vector>

#include "core/graph/data_processors/series_gap_filling.h"

namespace kestrun::series_gap_filling {

// A row of a calendar axis with what the filler needs to know of it: the instant of its x value and the key
// it lies on (absent: on no slot, or no x).
struct SlottedRow {
  Json row;
  std::optional<int64_t> instant;  // microseconds since the epoch
  std::optional<int64_t> slot;
};

// Empty rows for the unoccupied slots of [firstSlot, lastSlot], linear in rows and slots, then a stable sort
// by instant (rows without one first).
std::vector<Json> fillSlots(SlotKind kind, std::vector<SlottedRow> rows, const KestrunVariable& variable,
                            int64_t firstSlot, int64_t lastSlot);

}  // namespace kestrun::series_gap_filling
