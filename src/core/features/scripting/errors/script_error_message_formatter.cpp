#include "core/features/scripting/errors/script_error_message_formatter.h"

namespace kestrun {

namespace {

constexpr std::size_t kMaxErrorCharacters = 200;

bool has(std::string_view text, std::string_view marker) { return text.find(marker) != std::string_view::npos; }

bool isTimeout(std::string_view t) { return has(t, "timed out") || has(t, "TimeoutException"); }
bool isReturnTypeError(std::string_view t) {
  return has(t, "expected to return a Map") || has(t, "was expected to return a Map") ||
         has(t, "not a Map<String, dynamic>");
}
bool isCompilationError(std::string_view t) {
  return has(t, "CompileError") || has(t, "compile error") || has(t, "SyntaxError") || has(t, "Unexpected token");
}
bool isDivisionByZero(std::string_view t) {
  return has(t, "Division by zero") || has(t, "IntegerDivisionByZeroException");
}
bool isVariableNotFound(std::string_view t) { return has(t, "Variable") && has(t, "not provided"); }
bool isToolError(std::string_view t) { return has(t, "Tool") && has(t, "failed"); }

bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// The first "Tool <word> failed" in the text, its word; empty when there is none.
std::string_view toolName(std::string_view t) {
  for (std::size_t at = t.find("Tool "); at != std::string_view::npos; at = t.find("Tool ", at + 1)) {
    std::size_t end = at + 5;
    while (end < t.size() && isWordChar(t[end])) ++end;
    if (end > at + 5 && t.substr(end).starts_with(" failed")) return t.substr(at + 5, end - at - 5);
  }
  return {};
}

std::string toolText(std::string_view t) {
  const auto name = toolName(t);
  const std::string advice = "Try simplifying the tool call or check that the requested data exists.";
  if (name.empty()) return "A data tool failed while your script was running. " + advice;
  return "A data tool (\"" + std::string(name) + "\") failed while your script was running. " + advice;
}

std::string returnTypeExample(std::string_view intro, std::string_view scriptName, std::string_view signature,
                              std::string_view body) {
  return std::string(intro) + "\n\nExample:\n  dynamic " + std::string(scriptName) + std::string(signature) +
         " {\n    return " + std::string(body) + ";\n  }";
}

}  // namespace

std::string ScriptErrorMessageFormatter::truncate(std::string_view text) {
  std::size_t characters = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;  // continuation byte
    if (characters++ == kMaxErrorCharacters) return std::string(text.substr(0, i)) + "...";
  }
  return std::string(text);
}

std::string ScriptErrorMessageFormatter::formatExecutionError(std::string_view e, std::string_view scriptName) {
  if (isTimeout(e))
    return "Your script took too long to run and was stopped.\n\nTo fix this:\n  - Simplify your calculations\n"
           "  - Avoid loops that process large amounts of data\n  - Make sure there are no infinite loops";
  if (isReturnTypeError(e))
    return returnTypeExample("Your script must return a Map<String, dynamic>.", scriptName,
                             "(Map<String, dynamic> session)", "{\"my_metric\": session[\"distance\"] * 1.1}");
  if (isCompilationError(e))
    return "Your script has a syntax error that prevented it from running.\n\nCheck for:\n"
           "  - Missing semicolons or brackets\n  - Undefined variables or functions\n"
           "  - Incorrect function signatures";
  if (isDivisionByZero(e))
    return "Your script tried to divide by zero.\n\nAdd a check before dividing:\n"
           "  if (divisor != 0) { result = numerator / divisor; }";
  if (isVariableNotFound(e))
    return "Your script referenced a variable that is not available.\n\n"
           "Make sure the variable name is correct and the metric is enabled for this script.";
  if (isToolError(e)) return toolText(e);
  return "Script error: " + truncate(e) +
         "\n\nTry checking your script for typos, undefined variables, or incorrect function calls.";
}

std::string ScriptErrorMessageFormatter::formatDateScriptError(std::string_view e, std::string_view scriptName) {
  if (isReturnTypeError(e))
    return returnTypeExample("Date scripts must return a Map<String, dynamic> or a List<Map<String, dynamic>>.",
                             scriptName, "(List<Map<String, dynamic>> data)",
                             "{\"trend\": data.length.toDouble()}");
  return formatExecutionError(e, scriptName);
}

std::string ScriptErrorMessageFormatter::formatExpressionError(std::string_view expression, std::string_view e) {
  const std::string expr(expression);
  if (has(e, "Invalid expression"))
    return "Could not parse expression: " + expr +
           "\n\nSupported operators: + - * / ^ %\nUse parentheses () to group. Variable names can contain dots "
           "(e.g. sleep.sleepScore).";
  if (has(e, "Error evaluating expression"))
    return "Error calculating expression: " + expr +
           "\n\nThe expression is valid but produced a calculation error. Check that all variables have values.";
  if (isVariableNotFound(e))
    return "Expression references a variable that has no value: " + expr +
           "\n\nMake sure all metrics used in the expression are available.";
  return "Expression error in \"" + expr + "\": " + truncate(e);
}

}  // namespace kestrun
