// The run_code pre-check and its error reports.
#include <gtest/gtest.h>

#include "core/features/agent/tools/run_code/sandboxed_code_executor.h"
#include "core/features/scripting/language/program.h"

namespace kestrun::agent {
namespace {

TEST(SandboxValidation, BlockedImportsAndTypes) {
  struct Case {
    const char* code;
    const char* message;  // empty: accepted
  } cases[] = {
      {"// import 'dart:io';\nmain() {}", "Import \"dart:io\" is not allowed in sandboxed code execution"},
      {"IMPORT \"DART:FFI\";", "Import \"dart:ffi\" is not allowed in sandboxed code execution"},
      {"final s = \"import 'package:http/http.dart'\";", "Import \"package:http\" is not allowed in sandboxed code execution"},
      {"main() { final f = File ('a'); }", "Type \"File(\" is not allowed in sandboxed code execution"},
      {"main() { Socket . connect ('h', 1); }", "Type \"Socket.\" is not allowed in sandboxed code execution"},
      {"main() { myFile(1); }", "Type \"File(\" is not allowed in sandboxed code execution"},
      {"main() { RawSocket.connect('h', 1); }", "Type \"Socket.\" is not allowed in sandboxed code execution"},
      {"main() { Process.run('ls', []); }", "Type \"Process.run\" is not allowed in sandboxed code execution"},
      {"main() { final s = 'File(x)'; }", ""},
      {"main() { final s = r'''Directory(\n'''; } // File(\n/* Link( */", ""},
      {"main() { final s = 'it\\'s File('; }", ""},
      {"import 'dart:math';\nmain() => max(1, 2);", ""},
  };
  for (const auto& c : cases) {
    const auto finding = CodeValidation::validateCode(c.code);
    EXPECT_EQ(finding ? finding->message : std::string(), c.message) << c.code;
  }
}

TEST(SandboxValidation, StrippingKeepsLinesAndStringLengths) {
  EXPECT_EQ(CodeValidation::stripStringsAndComments("a = 'x\\'y'; // c\nb /* 1\n2 */ = r\"\"\"q\n\"\"\";"),
            "a =       ; \nb \n =      \n   ;");
  EXPECT_EQ(CodeValidation::stripStringsAndComments("x = 'open\n/* never"), "x =      \n        ");
}

TEST(SandboxValidation, CompileErrorsMapLinesBack) {
  const StructuredError e = ErrorParser::parseException(
      "CompileError: package:sandbox/main.dart:40:5: Undefined name 'foo'", "", std::string(50, '\n'), 30);
  EXPECT_EQ(e.type, ExecutionErrorType::compileError);
  EXPECT_EQ(e.line, 10);
  EXPECT_EQ(e.column, 5);
  EXPECT_EQ(e.message, "Undefined name 'foo'");
  EXPECT_EQ(e.fixSuggestion, "Check that the variable or function is defined before use. Ensure correct spelling.");
  // Inside the prelude: line 1.
  EXPECT_EQ(ErrorParser::parseException("CompileError: package:sandbox/main.dart:3:1: x", "", "a", 30).line, 1);

  // The parser's real text goes through the same classifier.
  const auto compiled = script::compileProgram({{"package:sandbox/main.dart", "main() {\n  return nope;\n}\n"}});
  ASSERT_TRUE(compiled.isFailure());
  const StructuredError real = ErrorParser::parseException(compiled.failure().what(), "", "main() {\n  return nope;\n}\n", 0);
  EXPECT_EQ(real.type, ExecutionErrorType::compileError);
  EXPECT_EQ(real.line, 2);
  EXPECT_EQ(real.message, "Undefined name 'nope'");
}

TEST(SandboxValidation, RuntimeAndValidationErrors) {
  const StructuredError noLine = ErrorParser::parseException("Exception: boom", "#0      main (core)", "a\nb", 0);
  EXPECT_EQ(noLine.type, ExecutionErrorType::runtimeError);
  EXPECT_EQ(noLine.message, "boom");
  EXPECT_FALSE(noLine.line.has_value());
  EXPECT_FALSE(noLine.codeSnippet.has_value());
  EXPECT_EQ(noLine.metadata, (Json{{"stack_trace", "#0      main (core)"}}));

  const StructuredError timeout = ErrorParser::parseValidationError("Code execution timed out after 30s");
  EXPECT_EQ(timeout.type, ExecutionErrorType::validationError);
  EXPECT_FALSE(timeout.fixSuggestion.has_value());
  EXPECT_EQ(timeout.toJson(), (Json{{"type", "validationError"}, {"message", "Code execution timed out after 30s"}}));

  EXPECT_EQ(ErrorParser::parseException("Type \"File(\" is not allowed in sandboxed code execution", "", "", 0).type,
            ExecutionErrorType::securityError);
  struct ToolCase {
    const char* error;
    const char* suggestion;
  } tools[] = {{"Tag does not exist", "Check that the resource exists and you have access to it."},
               {"metrics is required", "Check the tool parameters against the schema."},
               {"boom", "Review the tool documentation and parameters."}};
  for (const auto& t : tools) EXPECT_EQ(ErrorParser::parseToolError("x", t.error, std::nullopt).fixSuggestion, t.suggestion);
}

TEST(SandboxValidation, SnippetAndDisplayForm) {
  std::string code;
  for (int i = 1; i <= 10; ++i) code += "line" + std::to_string(i) + (i < 10 ? "\n" : "");
  EXPECT_EQ(ErrorParser::extractSnippet(code, 1), ">>> 1: line1\n    2: line2\n    3: line3");
  EXPECT_EQ(ErrorParser::extractSnippet(code, 10), "    8: line8\n    9: line9\n>>> 10: line10");
  EXPECT_EQ(ErrorParser::extractSnippet(code, 12), "    10: line10");

  StructuredError e;
  e.message = "bad";
  e.line = 2;
  e.column = 3;
  e.codeSnippet = ">>> 2: x";
  e.fixSuggestion = "fix it";
  EXPECT_EQ(e.toString(), "bad\nLine 2, column 3\n```\n>>> 2: x\n```\nSuggestion: fix it");
}

TEST(SandboxValidation, PreludeCompilesWithAliasWrappers) {
  const WrappedCode wrapped = SandboxedCodeExecutor::wrapCodeWithBridges(
      "// a program\nimport 'dart:math';\n\nimport 'dart:convert';\nmain() => max(1, 2);");
  EXPECT_EQ(wrapped.program, "// a program\nmain() => max(1, 2);");
  EXPECT_TRUE(wrapped.source.starts_with("import 'dart:math';\n\nimport 'dart:convert';\nclass Logger {\n"));
  const std::string prelude = wrapped.source.substr(0, wrapped.source.find("// a program"));
  EXPECT_EQ(wrapped.lineOffset, int(std::count(prelude.begin(), prelude.end(), '\n')));
  // Named wrappers in table order, each alias after its tool, then the map-argument wrappers.
  std::vector<size_t> at;
  for (const char* name : {"metric_query({", "kestrun_query({", "sqlite_query({", "list_metrics({", "get_users_metrics({",
                           "list_tags()", "get_users_tags()", "create_tag({", "remove_tag({", "untag({",
                           "get_training_session({", "get_training_session_by_id({",
                           "create_or_update_dashboard_widget(Map", "list_scheduled_sessions(Map"}) {
    at.push_back(wrapped.source.find(std::string("Future<dynamic> ") + name));
    EXPECT_NE(at.back(), std::string::npos) << name;
  }
  EXPECT_TRUE(std::is_sorted(at.begin(), at.end()));
  script::CompileOptions options;
  options.libraries["dart:convert"] = {"jsonEncode", "jsonDecode"};
  const auto compiled = script::compileProgram({{SandboxedCodeExecutor::libraryUri(), wrapped.source}}, options);
  EXPECT_FALSE(compiled.isFailure()) << (compiled.isFailure() ? compiled.failure().what() : "");
}

}  // namespace
}  // namespace kestrun::agent
