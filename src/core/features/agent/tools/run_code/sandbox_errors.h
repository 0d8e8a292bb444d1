#pragma once
// The run_code sandbox's pre-check of model-written code and its error reports: every failure of a run
// becomes a StructuredError with a cleaned message, a line mapped back into the program, a snippet and a
// suggestion for the model. All functions are pure and do not throw on ordinary input.
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "core/kernel/json.h"

namespace kestrun::agent {

enum class ExecutionErrorType { compileError, runtimeError, toolError, validationError, securityError };
// The value's name, the only form in which it crosses.
std::string executionErrorTypeName(ExecutionErrorType type);

struct StructuredError {
  ExecutionErrorType type = ExecutionErrorType::runtimeError;
  std::string message;
  std::optional<int> line;  // 1-based, within the program as the sandbox ran it
  std::optional<int> column;
  std::optional<std::string> codeSnippet;
  std::optional<std::string> fixSuggestion;
  std::optional<std::string> toolName;
  std::optional<Json> metadata;

  Json toJson() const;
  std::string toString() const;  // the display form
};

struct ValidationError {
  std::string message;
  static ValidationError blockedImport(const std::string& text);
  static ValidationError blockedType(const std::string& text);
};

struct CodeValidation {
  static std::optional<ValidationError> validateCode(const std::string& code);
  // Adds a hint for the syntax the interpreter does not support.
  static std::string enhanceCompileError(const std::string& message);
  // Strings blanked (line breaks kept), comments removed.
  static std::string stripStringsAndComments(const std::string& code);
};

struct ErrorParser {
  static StructuredError parseException(const std::string& error, const std::string& stackTrace,
                                        const std::string& code, int lineOffset);
  static StructuredError parseValidationError(const std::string& message);
  static StructuredError parseToolError(const std::string& toolName, const std::string& error,
                                        std::optional<Json> metadata);
  // Two numbered lines either side of the line, the line itself marked ">>>".
  static std::string extractSnippet(const std::string& code, int line);
};

}  // namespace kestrun::agent
