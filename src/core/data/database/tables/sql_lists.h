#pragma once
#include <string>

namespace kestrun {

// "(?, ?, ?)" for an IN list of `count` bound values; "(NULL)" for none, which matches nothing.
inline std::string placeholders(size_t count) {
  if (count == 0) return "(NULL)";
  std::string out = "(";
  for (size_t i = 0; i < count; ++i) out += i ? ", ?" : "?";
  return out + ")";
}

}  // namespace kestrun
