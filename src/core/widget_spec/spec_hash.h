#pragma once
// Hash pieces shared by the widget specification's records (their .cpp files only).
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "core/common/json_text.h"

namespace kestrun::spec_hash {

inline size_t text(const std::string& s) { return std::hash<std::string>()(s); }

// The combined hash of a list's elements, each hashed by its own hash().
template <class T>
size_t each(const std::vector<T>& list) {
  size_t h = 0x1157;
  for (const auto& e : list) h = hashCombine(h, e.hash());
  return h;
}

inline size_t texts(const std::vector<std::string>& list) {
  size_t h = 0x2a3;
  for (const auto& e : list) h = hashCombine(h, text(e));
  return h;
}

}  // namespace kestrun::spec_hash
