#pragma once
// Numbers inside the text payloads that sample writers receive: surrounding whitespace and one leading "+"
// allowed, nothing else around the digits. from_chars, so the process locale never matters.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>

#include "core/common/text.h"

namespace kestrun {

template <class T>
std::optional<T> readPayloadNumber(std::string_view text) {
  const std::string t = trimmed(text);
  T v{};
  const char* b = t.data();
  const char* e = b + t.size();
  if (b != e && *b == '+') ++b;
  auto [p, ec] = std::from_chars(b, e, v);
  if (t.empty() || ec != std::errc() || p != e) return std::nullopt;
  return v;
}

}  // namespace kestrun
