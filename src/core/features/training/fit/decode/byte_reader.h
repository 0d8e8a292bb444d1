#pragma once
// Bounds-checked little/big-endian reads over a byte span. Every read past the end throws RangeError.
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "core/features/training/fit/fields/fit_base_type.h"
#include "core/kernel/errors.h"

namespace kestrun::fit::detail {

[[noreturn]] inline void throwTruncated(size_t offset, size_t wanted, size_t available) {
  throw RangeError("FIT data too short: " + std::to_string(wanted) + " bytes needed at offset " +
                   std::to_string(offset) + ", " + std::to_string(available) + " available");
}

inline std::span<const uint8_t> slice(std::span<const uint8_t> bytes, size_t offset, size_t length) {
  if (offset > bytes.size() || length > bytes.size() - offset)
    throwTruncated(offset, length, offset > bytes.size() ? 0 : bytes.size() - offset);
  return bytes.subspan(offset, length);
}

inline uint64_t readUnsigned(std::span<const uint8_t> bytes, size_t offset, size_t width, Endian endian) {
  auto b = slice(bytes, offset, width);
  uint64_t value = 0;
  if (endian == Endian::little) {
    for (size_t i = width; i-- > 0;) value = (value << 8) | b[i];
  } else {
    for (size_t i = 0; i < width; ++i) value = (value << 8) | b[i];
  }
  return value;
}

}  // namespace kestrun::fit::detail
