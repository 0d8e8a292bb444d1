#pragma once
// UTF-8 checks for FIT texts.
#include <cstdint>
#include <span>
#include <string>

namespace kestrun::fit::detail {

// Length of the valid UTF-8 sequence starting at `i`, or 0 when it is malformed.
inline size_t utf8SequenceLength(std::span<const uint8_t> b, size_t i) {
  const uint8_t c = b[i];
  if (c < 0x80) return 1;
  size_t n;
  uint32_t cp;
  if ((c & 0xE0) == 0xC0) {
    n = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > b.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((b[i + k] & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b[i + k] & 0x3F);
  }
  if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
      (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return n;
}

inline bool isValidUtf8(std::span<const uint8_t> b) {
  for (size_t i = 0; i < b.size();) {
    size_t n = utf8SequenceLength(b, i);
    if (n == 0) return false;
    i += n;
  }
  return true;
}

// Decodes leniently: each malformed byte becomes U+FFFD.
inline std::string decodeUtf8Lenient(std::span<const uint8_t> b) {
  std::string out;
  out.reserve(b.size());
  for (size_t i = 0; i < b.size();) {
    size_t n = utf8SequenceLength(b, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(reinterpret_cast<const char*>(b.data() + i), n);
      i += n;
    }
  }
  return out;
}

}  // namespace kestrun::fit::detail
