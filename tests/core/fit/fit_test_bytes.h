#pragma once
// Hand-built FIT files for the codec tests: records are written byte by byte and wrapped in a
// 12-byte header and the file checksum.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/features/training/fit/fit_crc.h"

namespace kestrun::fit::test {

using Bytes = std::vector<uint8_t>;

// The smallest complete file: a header, one file-id definition and its data message.
inline const Bytes kExample = {0x0C, 0x23, 0x70, 0x08, 0x0B, 0x00, 0x00, 0x00, 0x2E, 0x46, 0x49, 0x54, 0x40,
                               0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x04, 0x57, 0xB2};

inline void appendLe(Bytes& out, uint64_t value, int width) {
  for (int i = 0; i < width; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

inline Bytes fitFile(const Bytes& records, int headerSize = 12) {
  Bytes out{static_cast<uint8_t>(headerSize), 0x23, 0x70, 0x08};
  appendLe(out, records.size(), 4);
  out.insert(out.end(), {'.', 'F', 'I', 'T'});
  if (headerSize == 14) out.insert(out.end(), {0xAA, 0xBB});  // never checked
  out.insert(out.end(), records.begin(), records.end());
  appendLe(out, crc16(out), 2);
  return out;
}

inline Bytes concat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct FieldDef {
  uint8_t id, size, type;
};

// Definition record of `localId` for `globalId`, little-endian unless `arch` says otherwise.
inline Bytes definition(uint8_t localId, uint16_t globalId, std::initializer_list<FieldDef> fields, uint8_t arch = 0) {
  Bytes out{static_cast<uint8_t>(0x40 | localId), 0, arch};
  if (arch == 0)
    appendLe(out, globalId, 2);
  else
    out.insert(out.end(), {static_cast<uint8_t>(globalId >> 8), static_cast<uint8_t>(globalId)});
  out.push_back(static_cast<uint8_t>(fields.size()));
  for (const FieldDef& f : fields) out.insert(out.end(), {f.id, f.size, f.type});
  return out;
}

inline Bytes dataRecord(uint8_t headerByte, const Bytes& content) {
  Bytes out{headerByte};
  out.insert(out.end(), content.begin(), content.end());
  return out;
}

inline Bytes le(uint64_t value, int width) {
  Bytes out;
  appendLe(out, value, width);
  return out;
}

}  // namespace kestrun::fit::test
