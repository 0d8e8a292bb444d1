#pragma once
// Text forms of stored values, written the way the stored files have always carried them:
// whole reals keep ".0" ("5000.0"), booleans are "true"/"false", texts are unchanged.
#include <cstddef>
#include <string>

#include "core/kernel/json.h"

namespace kestrun {

// Shortest round-trip form of a real: "1.5", "5000.0", "1e-7", "1e+21", "NaN", "Infinity".
std::string realToText(double value);

// Text form of any stored value: texts unchanged, numbers as above, null as "null",
// lists as "[1, 2]" and maps as "{a: 1}".
std::string valueToText(const Json& value);

// Hash of a stored value that agrees with Json equality: 5 and 5.0 are equal and hash alike.
size_t hashJson(const Json& value);

// Equality of stored values where maps compare by their keys, not their key order (lists keep their order).
bool jsonEqualsIgnoringKeyOrder(const Json& a, const Json& b);

inline size_t hashCombine(size_t seed, size_t value) {
  return seed ^ (value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2));
}

}  // namespace kestrun
