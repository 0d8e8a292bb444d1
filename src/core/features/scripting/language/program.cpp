#include "core/features/scripting/language/program.h"

#include <limits>

#include "core/features/scripting/language/parser.h"
#include "core/features/scripting/language/resolver.h"

namespace kestrun::script {

std::map<std::string, std::vector<std::string>> CompileOptions::defaultLibraries() {
  return {
      {"dart:core",
       {"print", "identical", "identityHashCode", "int", "double", "num", "String", "bool", "List", "Map", "Set",
        "Iterable", "Iterator", "MapEntry", "DateTime", "Duration", "Object", "Null", "Function", "Type", "Future",
        "Stream", "Comparable", "Exception", "FormatException", "StateError", "ArgumentError", "RangeError",
        "UnsupportedError", "UnimplementedError", "Error", "TypeError", "IntegerDivisionByZeroException",
        "StackTrace", "StringBuffer", "RegExp", "Match", "Pattern"}},
      {"dart:async", {"Future", "FutureOr", "Completer", "TimeoutException"}},
      {"dart:math",
       {"pi", "e", "ln2", "ln10", "log2e", "log10e", "sqrt1_2", "sqrt2", "min", "max", "sqrt", "pow", "exp", "log",
        "sin", "cos", "tan", "asin", "acos", "atan", "atan2", "Random"}},
      {"dart:convert", {}},
  };
}

const Library* Program::library(std::string_view uri) const {
  for (const Library& l : libraries)
    if (l.uri == uri) return &l;
  return nullptr;
}

const FunctionDecl* Program::topLevelFunction(std::string_view libraryUri, std::string_view functionName) const {
  const Library* l = library(libraryUri);
  auto symbol = findSymbol(functionName);
  if (!l || !symbol) return nullptr;
  auto it = l->names.find(*symbol);
  return it != l->names.end() && it->second.binding == Binding::function ? it->second.function : nullptr;
}

std::optional<Symbol> Program::findSymbol(std::string_view text) const {
  auto it = symbolIndex.find(text);
  if (it == symbolIndex.end()) return std::nullopt;
  return it->second;
}

Symbol Program::intern(std::string_view text) {
  if (auto it = symbolIndex.find(text); it != symbolIndex.end()) return it->second;
  auto symbol = static_cast<Symbol>(symbols.size());
  symbols.emplace_back(text);
  symbolIndex.emplace(symbols.back(), symbol);
  return symbol;
}

CompileResult compileProgram(const std::vector<ScriptSource>& files, const CompileOptions& options) {
  auto program = std::make_shared<Program>();
  program->intern("");
  try {
    if (files.size() > std::numeric_limits<uint16_t>::max())
      throw CompileError(files.front().uri, {}, "A program can't have more than 65535 files");
    for (const ScriptSource& source : files) {
      if (source.text.size() >= std::numeric_limits<uint32_t>::max())
        throw CompileError(source.uri, {}, "The file is too large");
      if (program->library(source.uri)) throw CompileError(source.uri, {}, "The file is given twice");
      program->files.emplace_back(source.uri, source.text);
      parseLibrary(*program, static_cast<uint16_t>(program->files.size() - 1));
    }
    resolveProgram(*program, options);
  } catch (CompileError& error) {
    return CompileResult::failure(std::move(error));
  }
  return CompileResult::success(std::move(program));
}

}  // namespace kestrun::script
