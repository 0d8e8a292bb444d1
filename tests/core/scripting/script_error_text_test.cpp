#include <gtest/gtest.h>

#include <string>

#include "core/features/scripting/errors/script_error_message_formatter.h"

namespace kestrun {
namespace {

using F = ScriptErrorMessageFormatter;

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

TEST(ScriptErrorText, MarkersAreTestedInOrder) {
  struct Case {
    const char* error;
    const char* begins;
  };
  const Case cases[] = {
      {"Exception: timed out", "Your script took too long"},
      {"TimeoutException after Division by zero", "Your script took too long"},
      {"Result was expected to return a Map", "Your script must return a Map<String, dynamic>.\n\nExample:\n  dynamic go("},
      {"CompileError: Unexpected token ;", "Your script has a syntax error"},
      {"IntegerDivisionByZeroException", "Your script tried to divide by zero."},
      {"Variable x not provided", "Your script referenced a variable that is not available."},
      {"Tool metric_query failed: no such metric",
       "A data tool (\"metric_query\") failed while your script was running."},
      {"Tool  failed", "A data tool failed while your script was running."},
      {"the tool failed", "Script error: the tool failed\n\nTry checking"},
  };
  for (const auto& c : cases) EXPECT_TRUE(startsWith(F::formatExecutionError(c.error, "go"), c.begins)) << c.error;
}

TEST(ScriptErrorText, GenericTextIsCutAfter200Characters) {
  const std::string exact(200, 'e');
  EXPECT_EQ(F::formatExecutionError(exact, "s"),
            "Script error: " + exact + "\n\nTry checking your script for typos, undefined variables, or incorrect "
            "function calls.");
  EXPECT_TRUE(startsWith(F::formatExecutionError(exact + "f", "s"), "Script error: " + exact + "...\n\n"));
  // Characters, not bytes: 200 two-byte letters stay whole.
  std::string umlauts;
  for (int i = 0; i < 200; ++i) umlauts += "\xC3\xA4";
  EXPECT_EQ(F::truncate(umlauts), umlauts);
  EXPECT_EQ(F::truncate(umlauts + "x"), umlauts + "...");
}

TEST(ScriptErrorText, DateScriptsHaveTheirOwnReturnText) {
  EXPECT_TRUE(startsWith(F::formatDateScriptError("not a Map<String, dynamic>", "trend"),
                         "Date scripts must return a Map<String, dynamic> or a List<Map<String, dynamic>>.\n\n"
                         "Example:\n  dynamic trend(List<Map<String, dynamic>> data) {"));
  EXPECT_EQ(F::formatDateScriptError("Division by zero", "trend"), F::formatExecutionError("Division by zero", "x"));
}

TEST(ScriptErrorText, ExpressionTexts) {
  EXPECT_EQ(F::formatExpressionError("a/", "Invalid expression"),
            "Could not parse expression: a/\n\nSupported operators: + - * / ^ %\nUse parentheses () to group. "
            "Variable names can contain dots (e.g. sleep.sleepScore).");
  EXPECT_TRUE(startsWith(F::formatExpressionError("a", "Error evaluating expression"), "Error calculating expression: a\n\n"));
  EXPECT_TRUE(startsWith(F::formatExpressionError("a", "Variable a not provided"),
                         "Expression references a variable that has no value: a\n\n"));
  EXPECT_EQ(F::formatExpressionError("a", std::string(201, 'z')), "Expression error in \"a\": " + std::string(200, 'z') + "...");
}

}  // namespace
}  // namespace kestrun
