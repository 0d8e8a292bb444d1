#pragma once
// The text of the JSON view and its coloured tokens.
#include <string>
#include <vector>

#include "core/kernel/json.h"

namespace kestrun {

enum class JsonTokenKind { key, string, number, boolean, null, plain };

struct JsonSpan {
  std::string text;
  JsonTokenKind kind;
};

// A JSON text pretty-printed with a two-space indent; a text that does not decode stays as it is.
std::string prettyJsonText(const std::string& text);
std::string prettyJsonValue(const Json& value);
// Successive tokens; text between tokens (and structure, whitespace) is `plain`.
std::vector<JsonSpan> tokenizeJson(const std::string& text);

}  // namespace kestrun
