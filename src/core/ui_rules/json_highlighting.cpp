#include "core/ui_rules/json_highlighting.h"

#include <nlohmann/json.hpp>

#include <regex>

namespace kestrun {

std::string prettyJsonText(const std::string& text) {
  try {
    return Json::parse(text).dump(2, ' ', false, Json::error_handler_t::strict);
  } catch (...) {
    return text;
  }
}

std::string prettyJsonValue(const Json& value) { return value.dump(2, ' ', false, Json::error_handler_t::replace); }

std::vector<JsonSpan> tokenizeJson(const std::string& text) {
  static const std::regex token(
      R"(("(?:[^"\\]|\\.)*")|(\b\d+\.?\d*\b)|(\btrue\b|\bfalse\b)|(\bnull\b)|([{}\[\],:])|(\s+))");
  std::vector<JsonSpan> spans;
  size_t last = 0;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), token); it != std::sregex_iterator(); ++it) {
    const std::smatch& m = *it;
    const size_t pos = static_cast<size_t>(m.position(0));
    if (pos > last) spans.push_back({text.substr(last, pos - last), JsonTokenKind::plain});
    JsonTokenKind kind = JsonTokenKind::plain;
    if (m[1].matched) {
      size_t after = pos + static_cast<size_t>(m.length(0));
      while (after < text.size() && std::isspace(static_cast<unsigned char>(text[after]))) ++after;
      kind = after < text.size() && text[after] == ':' ? JsonTokenKind::key : JsonTokenKind::string;
    } else if (m[2].matched) {
      kind = JsonTokenKind::number;
    } else if (m[3].matched) {
      kind = JsonTokenKind::boolean;
    } else if (m[4].matched) {
      kind = JsonTokenKind::null;
    }
    spans.push_back({m.str(0), kind});
    last = pos + static_cast<size_t>(m.length(0));
  }
  if (last < text.size()) spans.push_back({text.substr(last), JsonTokenKind::plain});
  return spans;
}

}  // namespace kestrun
