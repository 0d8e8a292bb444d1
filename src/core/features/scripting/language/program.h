#pragma once
// A compiled script program: the syntax trees of its files, resolved names and the tables the runtime
// reads. Immutable once compiled, so one program is shared by every run (see ProgramCache).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/data/result.h"
#include "core/features/scripting/language/ast.h"
#include "core/features/scripting/language/source_file.h"

namespace kestrun::script {

struct ScriptSource {
  std::string uri;  // "package:custom_script/main.dart"
  std::string text;
};

// The libraries a script may import and the names each gives. "dart:core" is visible without an import.
// A library listed with no names can be imported but gives nothing until the host lists its names
// (the run-code sandbox does so for "dart:convert").
struct CompileOptions {
  std::map<std::string, std::vector<std::string>> libraries = defaultLibraries();
  static std::map<std::string, std::vector<std::string>> defaultLibraries();
};

struct Import {
  std::string uri;
  uint32_t offset = 0;
  Symbol prefix = 0;
  bool hasPrefix = false;
};

// What a top-level name of a library stands for.
struct TopLevelName {
  Binding binding = Binding::unresolved;
  uint32_t global = 0;
  const FunctionDecl* function = nullptr;
  const FunctionDecl* setter = nullptr;
  const ClassDecl* classDecl = nullptr;
};

struct Library {
  std::string uri;
  uint16_t file = 0;
  std::vector<Import> imports;
  std::vector<FunctionDecl*> functions;  // top-level functions, getters and setters
  std::vector<VarDeclStmt*> variables;
  std::vector<ClassDecl*> classes;
  std::unordered_map<Symbol, TopLevelName> names;  // filled by the resolver
};

// A Program-wide global slot: a top-level or static variable (lazily initialised on first read, as the
// language does) or one value of an enum.
struct GlobalSlot {
  const VariableDecl* variable = nullptr;
  const ClassDecl* enumClass = nullptr;
  int enumIndex = 0;
};

// Lets the symbol table look names up by string_view without making a string.
struct SymbolHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
};

struct Program {
  std::vector<SourceFile> files;
  std::vector<Library> libraries;
  std::vector<GlobalSlot> globals;
  std::vector<std::string> builtins;  // library names the program uses, by Identifier::global
  std::vector<std::string> symbols;   // by Symbol; symbol 0 is the empty name
  std::unordered_map<std::string, Symbol, SymbolHash, std::equal_to<>> symbolIndex;
  std::vector<std::unique_ptr<Node>> nodes;
  std::vector<std::unique_ptr<VariableDecl>> variables;

  const Library* library(std::string_view uri) const;
  // A top-level function of a library; none when there is no such function.
  const FunctionDecl* topLevelFunction(std::string_view libraryUri, std::string_view name) const;
  const std::string& name(Symbol symbol) const { return symbols[symbol]; }
  std::optional<Symbol> findSymbol(std::string_view name) const;
  SourceLocation locate(const Node& node) const { return files[node.file].locate(node.offset); }
  const std::string& uri(const Node& node) const { return files[node.file].uri(); }

  // Building.
  Symbol intern(std::string_view name);
  template <class T>
  T* make(uint16_t file, uint32_t offset) {
    auto node = std::make_unique<T>();
    node->file = file;
    node->offset = offset;
    T* raw = node.get();
    nodes.push_back(std::move(node));
    return raw;
  }
  VariableDecl* makeVariable() {
    variables.push_back(std::make_unique<VariableDecl>());
    return variables.back().get();
  }
};

using CompileResult = Result<std::shared_ptr<const Program>, CompileError>;

// Parses and resolves the files into one program; the first syntax error or unresolved name is the
// CompileError. Never throws for any input text.
CompileResult compileProgram(const std::vector<ScriptSource>& files, const CompileOptions& options = {});

}  // namespace kestrun::script
