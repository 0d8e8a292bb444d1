#pragma once
#include <cstdint>

namespace kestrun {

// A colour as stored in records: 32-bit ARGB (alpha in bits 24-31, red 16-23, green 8-15, blue 0-7).
using ArgbColor = uint32_t;
inline constexpr ArgbColor kOpaqueBlack = 0xFF000000u;

}  // namespace kestrun
