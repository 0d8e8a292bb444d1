#include "core/features/training/fit/fit_crc.h"

#include <array>

namespace kestrun::fit {

namespace {
constexpr uint16_t kNibbleTable[16] = {0x0000, 0xCC01, 0xD801, 0x1400, 0xF001, 0x3C00, 0x2800, 0xE401,
                                       0xA001, 0x6C00, 0x7800, 0xB401, 0x5000, 0x9C01, 0x8801, 0x4400};

// The format's four-bits-at-a-time step: low nibble first, then high nibble.
constexpr uint16_t nibbleStep(uint16_t crc, uint8_t byte) {
  uint16_t t = kNibbleTable[crc & 0xF];
  crc = (crc >> 4) & 0x0FFF;
  crc = crc ^ t ^ kNibbleTable[byte & 0xF];
  t = kNibbleTable[crc & 0xF];
  crc = (crc >> 4) & 0x0FFF;
  return crc ^ t ^ kNibbleTable[(byte >> 4) & 0xF];
}

// The same CRC a byte at a time: the step is linear, so step(crc, b) = (crc >> 8) ^ table[(crc ^ b) & 0xFF].
constexpr std::array<uint16_t, 256> makeByteTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) table[i] = nibbleStep(0, static_cast<uint8_t>(i));
  return table;
}
constexpr auto kByteTable = makeByteTable();

// Slicing by eight: table k is the checksum of byte i followed by k zero bytes, so eight bytes fold in
// with eight independent look-ups.
constexpr std::array<std::array<uint16_t, 256>, 8> makeSlices() {
  std::array<std::array<uint16_t, 256>, 8> t{};
  t[0] = kByteTable;
  for (size_t k = 1; k < 8; ++k)
    for (unsigned i = 0; i < 256; ++i) t[k][i] = static_cast<uint16_t>((t[k - 1][i] >> 8) ^ kByteTable[t[k - 1][i] & 0xFF]);
  return t;
}
constexpr auto kSlices = makeSlices();
static_assert(nibbleStep(0x1234, 0x56) == ((0x1234 >> 8) ^ kByteTable[(0x1234 ^ 0x56) & 0xFF]));
static_assert(nibbleStep(0xBEEF, 0xA5) == ((0xBEEF >> 8) ^ kByteTable[(0xBEEF ^ 0xA5) & 0xFF]));
}  // namespace

uint16_t crc16(std::span<const uint8_t> bytes, uint16_t crc) {
  const uint8_t* p = bytes.data();
  size_t n = bytes.size();
  for (; n >= 8; n -= 8, p += 8) {
    const uint16_t x = static_cast<uint16_t>(crc ^ (p[0] | (p[1] << 8)));
    crc = static_cast<uint16_t>(kSlices[7][x & 0xFF] ^ kSlices[6][x >> 8] ^ kSlices[5][p[2]] ^ kSlices[4][p[3]] ^
                                kSlices[3][p[4]] ^ kSlices[2][p[5]] ^ kSlices[1][p[6]] ^ kSlices[0][p[7]]);
  }
  for (; n > 0; --n, ++p) crc = static_cast<uint16_t>((crc >> 8) ^ kByteTable[(crc ^ *p) & 0xFF]);
  return crc;
}

}  // namespace kestrun::fit
