#pragma once
// Short user texts for errors raised by a custom script or a custom-metric expression: a recognised class of
// error gets a fixed explanation with advice, anything else its raw text cut to a readable length.
#include <string>
#include <string_view>

namespace kestrun {

struct ScriptErrorMessageFormatter {
  static std::string formatExecutionError(std::string_view error, std::string_view scriptName);
  static std::string formatDateScriptError(std::string_view error, std::string_view scriptName);
  static std::string formatExpressionError(std::string_view expression, std::string_view error);
  // At most 200 characters (code points) kept, "..." appended when cut.
  static std::string truncate(std::string_view text);
};

}  // namespace kestrun
