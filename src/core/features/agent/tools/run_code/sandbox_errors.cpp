#include "core/features/agent/tools/run_code/sandbox_errors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <regex>
#include <sstream>
#include <vector>

namespace kestrun::agent {
namespace {

constexpr std::array<const char*, 8> kBlockedImports = {
    "dart:io", "dart:mirrors", "dart:ffi", "dart:isolate", "package:http", "package:dio", "package:path_provider",
    "package:shared_preferences"};

constexpr std::array<const char*, 21> kBlockedTypes = {
    "File(",          "Directory(",       "Link(",           "FileStat.",         "FileSystemEntity.",
    "Process.run",    "Process.start",    "Process.exec",    "HttpClient(",       "HttpServer(",
    "ServerSocket.",  "RawServerSocket.", "Socket.",         "RawSocket.",        "InternetAddress.",
    "WebSocket.",     "Socket.connect",   "RawSocket.connect", "RawSocket.start", "SecureSocket.",
    "SecureServerSocket."};

// The interpreter's own texts: compile errors read "CompileError: <file>:<line>:<column>: <message>",
// stack frames "#0      main (package:sandbox/main.dart:12:5)".
const std::regex& linePattern() {
  static const std::regex pattern(R"(:(\d+):(\d+))");
  return pattern;
}
const std::regex& compileErrorPattern() {
  static const std::regex pattern(R"((?:CompileError:\s*)?(\S+?):(\d+):(\d+):\s*([\s\S]+))");
  return pattern;
}

constexpr const char* kUndefinedMarker = "undefined name";                   // "Undefined name 'x'"
constexpr const char* kUnsupportedMarker = "is not supported in scripts";  // the parser's refusals

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return text;
}
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::optional<int> parseNumber(const std::string& text) {
  try {
    size_t used = 0;
    const int value = std::stoi(text, &used);
    return used == text.size() ? std::optional<int>(value) : std::nullopt;
  } catch (...) {
    return std::nullopt;
  }
}

std::optional<int> adjustLineForWrapper(std::optional<int> line, int lineOffset) {
  if (!line) return std::nullopt;
  return std::max(1, *line - lineOffset);
}

std::string cleanErrorMessage(const std::string& message) {
  static const std::regex exception(R"(^Exception:\s*)");
  static const std::regex compile(R"(^CompileError:\s*)");
  std::string text = std::regex_replace(message, exception, "", std::regex_constants::format_first_only);
  text = std::regex_replace(text, compile, "", std::regex_constants::format_first_only);
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) return lines;
    start = end + 1;
  }
}

bool isCompileError(const std::string& text) {
  const std::string low = lower(text);
  return contains(text, "CompileError") || contains(low, kUndefinedMarker) || contains(low, kUnsupportedMarker);
}

StructuredError parseCompileError(const std::string& text, const std::string& code, int lineOffset) {
  StructuredError error;
  error.type = ExecutionErrorType::compileError;
  std::string message = text;
  std::optional<int> line;
  std::smatch match;
  if (std::regex_search(text, match, compileErrorPattern())) {
    if (match[4].matched) message = match[4].str();
    line = parseNumber(match[2].str());
    error.column = parseNumber(match[3].str());
  } else if (std::regex_search(text, match, linePattern())) {
    line = parseNumber(match[1].str());
    error.column = parseNumber(match[2].str());
  }
  error.line = adjustLineForWrapper(line, lineOffset);
  error.message = cleanErrorMessage(message);
  if (error.line) error.codeSnippet = ErrorParser::extractSnippet(code, *error.line);
  const std::string low = lower(message);
  if (contains(low, kUndefinedMarker))
    error.fixSuggestion = "Check that the variable or function is defined before use. Ensure correct spelling.";
  else if (contains(low, kUnsupportedMarker))
    error.fixSuggestion =
        "The Kestrun script interpreter does not support this syntax. Try simplifying the code structure.";
  return error;
}

StructuredError parseRuntimeError(const std::string& text, const std::string& stackTrace, const std::string& code,
                                  int lineOffset) {
  StructuredError error;
  error.type = ExecutionErrorType::runtimeError;
  std::smatch match;
  if (std::regex_search(stackTrace, match, linePattern()))
    error.line = adjustLineForWrapper(parseNumber(match[1].str()), lineOffset);
  error.message = cleanErrorMessage(text);
  if (error.line) error.codeSnippet = ErrorParser::extractSnippet(code, *error.line);
  // The interpreter reports a failed cast of null as "type 'Null' is not a subtype of type 'num' …".
  if (contains(lower(text), "type 'null' is not a subtype"))
    error.fixSuggestion =
        "Retry with a nullable numeric cast such as `final value = row['metric'] as num?;`, then skip or provide a "
        "fallback when it is null.";
  std::vector<std::string> lines = splitLines(stackTrace);
  if (lines.size() > 10) lines.resize(10);
  std::string head;
  for (size_t i = 0; i < lines.size(); ++i) head += (i ? "\n" : "") + lines[i];
  error.metadata = Json{{"stack_trace", head}};
  return error;
}

}  // namespace

std::string executionErrorTypeName(ExecutionErrorType type) {
  switch (type) {
    case ExecutionErrorType::compileError: return "compileError";
    case ExecutionErrorType::runtimeError: return "runtimeError";
    case ExecutionErrorType::toolError: return "toolError";
    case ExecutionErrorType::validationError: return "validationError";
    case ExecutionErrorType::securityError: return "securityError";
  }
  return "runtimeError";
}

Json StructuredError::toJson() const {
  Json json = Json::object();
  json["type"] = executionErrorTypeName(type);
  json["message"] = message;
  if (line) json["line"] = *line;
  if (column) json["column"] = *column;
  if (codeSnippet) json["code_snippet"] = *codeSnippet;
  if (fixSuggestion) json["fix_suggestion"] = *fixSuggestion;
  if (toolName) json["tool_name"] = *toolName;
  if (metadata) json["metadata"] = *metadata;
  return json;
}

std::string StructuredError::toString() const {
  std::vector<std::string> parts{message};
  if (line) parts.push_back("Line " + std::to_string(*line) + (column ? ", column " + std::to_string(*column) : ""));
  if (codeSnippet) parts.push_back("```\n" + *codeSnippet + "\n```");
  if (fixSuggestion) parts.push_back("Suggestion: " + *fixSuggestion);
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? "\n" : "") + parts[i];
  return out;
}

ValidationError ValidationError::blockedImport(const std::string& text) {
  return {"Import \"" + text + "\" is not allowed in sandboxed code execution"};
}
ValidationError ValidationError::blockedType(const std::string& text) {
  return {"Type \"" + text + "\" is not allowed in sandboxed code execution"};
}

std::optional<ValidationError> CodeValidation::validateCode(const std::string& code) {
  const std::string low = lower(code);
  for (const char* import : kBlockedImports)
    if (contains(low, std::string("import '") + import) || contains(low, std::string("import \"") + import))
      return ValidationError::blockedImport(import);
  static const std::regex beforeParen(R"(\s+\()");
  static const std::regex aroundDot(R"(\s*\.\s*)");
  std::string compact = std::regex_replace(stripStringsAndComments(code), beforeParen, "(");
  compact = std::regex_replace(compact, aroundDot, ".");
  for (const char* type : kBlockedTypes)
    if (contains(compact, type)) return ValidationError::blockedType(type);
  return std::nullopt;
}

std::string CodeValidation::enhanceCompileError(const std::string& message) {
  if (!contains(message, kUnsupportedMarker)) return message;
  return message +
         "\n\nHint: the Kestrun script interpreter supports only part of the script language's syntax. Simplify the "
         "code or move complex constructs to the top level.";
}

std::string CodeValidation::stripStringsAndComments(const std::string& code) {
  std::string out;
  out.reserve(code.size());
  const size_t n = code.size();
  size_t i = 0;
  while (i < n) {
    const char c = code[i];
    if (c == '/' && i + 1 < n && code[i + 1] == '/') {
      while (i < n && code[i] != '\n') ++i;
      continue;
    }
    if (c == '/' && i + 1 < n && code[i + 1] == '*') {
      size_t j = i + 2;
      while (j < n && !(code[j] == '*' && j + 1 < n && code[j + 1] == '/')) {
        if (code[j] == '\n') out += '\n';
        ++j;
      }
      i = j < n ? j + 2 : n;
      continue;
    }
    size_t quoteAt;
    bool raw = false;
    if (c == 'r' && i + 1 < n && (code[i + 1] == '\'' || code[i + 1] == '"')) {
      raw = true;
      quoteAt = i + 1;
    } else if (c == '\'' || c == '"') {
      quoteAt = i;
    } else {
      out += c;
      ++i;
      continue;
    }
    const char quote = code[quoteAt];
    const bool triple = quoteAt + 2 < n && code[quoteAt + 1] == quote && code[quoteAt + 2] == quote;
    size_t j = quoteAt + (triple ? 3 : 1);
    size_t end = n;  // unterminated: to the end of the code
    while (j < n) {
      if (!raw && code[j] == '\\') {
        j += 2;
        continue;
      }
      if (triple ? (j + 2 < n && code[j] == quote && code[j + 1] == quote && code[j + 2] == quote)
                 : code[j] == quote) {
        end = j + (triple ? 3 : 1);
        break;
      }
      ++j;
    }
    end = std::min(end, n);
    for (size_t k = i; k < end; ++k) out += code[k] == '\n' ? '\n' : ' ';
    i = end;
  }
  return out;
}

StructuredError ErrorParser::parseException(const std::string& error, const std::string& stackTrace,
                                            const std::string& code, int lineOffset) {
  if (isCompileError(error)) return parseCompileError(error, code, lineOffset);
  if (contains(error, "not allowed") || contains(error, "not supported")) return parseValidationError(error);
  return parseRuntimeError(error, stackTrace, code, lineOffset);
}

StructuredError ErrorParser::parseValidationError(const std::string& message) {
  StructuredError error;
  error.message = message;
  if (contains(message, "Import") && contains(message, "not allowed")) {
    error.type = ExecutionErrorType::securityError;
    error.fixSuggestion = "Remove the blocked import and use allowed alternatives.";
  } else if ((contains(message, "Type") && contains(message, "not allowed")) ||
             contains(message, "not allowed in sandboxed")) {
    error.type = ExecutionErrorType::securityError;
    error.fixSuggestion = "This type/class is blocked for security. Use allowed alternatives.";
  } else {
    error.type = ExecutionErrorType::validationError;
  }
  return error;
}

StructuredError ErrorParser::parseToolError(const std::string& toolName, const std::string& error,
                                            std::optional<Json> metadata) {
  StructuredError parsed;
  parsed.type = ExecutionErrorType::toolError;
  parsed.message = error;
  parsed.toolName = toolName;
  parsed.metadata = std::move(metadata);
  if (contains(error, "not found") || contains(error, "does not exist"))
    parsed.fixSuggestion = "Check that the resource exists and you have access to it.";
  else if (contains(error, "invalid") || contains(error, "required"))
    parsed.fixSuggestion = "Check the tool parameters against the schema.";
  else
    parsed.fixSuggestion = "Review the tool documentation and parameters.";
  return parsed;
}

std::string ErrorParser::extractSnippet(const std::string& code, int line) {
  const std::vector<std::string> lines = splitLines(code);
  const int n = int(lines.size());
  const int from = std::clamp(line - 3, 0, std::max(0, n - 1));
  const int to = std::clamp(line + 2, 0, n);
  std::string out;
  for (int i = from; i < to; ++i) {
    if (i > from) out += '\n';
    out += (i + 1 == line ? ">>>" : "   ") + std::string(" ") + std::to_string(i + 1) + ": " + lines[size_t(i)];
  }
  return out;
}

}  // namespace kestrun::agent
