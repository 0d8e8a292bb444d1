#pragma once
// CRC-16/ARC as FIT files use it for the header and the whole file.
#include <cstdint>
#include <span>

namespace kestrun::fit {

// Advances the running checksum `crc` (0 to start) over `bytes`.
uint16_t crc16(std::span<const uint8_t> bytes, uint16_t crc = 0);

}  // namespace kestrun::fit
