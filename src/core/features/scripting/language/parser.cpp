#include "core/features/scripting/language/parser.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/features/scripting/language/lexer.h"

namespace kestrun::script {
namespace {

using K = TokenKind;
constexpr uint32_t kNoMatch = std::numeric_limits<uint32_t>::max();
// Look-ahead over a type never scans further than this many tokens, so trying a type at every
// statement start stays linear.
constexpr size_t kMaxTypeLookahead = 256;

bool isAssignmentOp(K k) {
  switch (k) {
    case K::assign: case K::plusEq: case K::minusEq: case K::starEq: case K::slashEq: case K::tildeSlashEq:
    case K::percentEq: case K::questionQuestionEq: case K::ampEq: case K::pipeEq: case K::caretEq: case K::shlEq:
      return true;
    default:
      return false;
  }
}

Op assignmentOp(K k) {
  switch (k) {
    case K::plusEq: return Op::add;
    case K::minusEq: return Op::sub;
    case K::starEq: return Op::mul;
    case K::slashEq: return Op::div;
    case K::tildeSlashEq: return Op::intDiv;
    case K::percentEq: return Op::mod;
    case K::questionQuestionEq: return Op::ifNull;
    case K::ampEq: return Op::bitAnd;
    case K::pipeEq: return Op::bitOr;
    case K::caretEq: return Op::bitXor;
    case K::shlEq: return Op::shl;
    default: return Op::none;
  }
}

bool isAssignable(const Expr* e) {
  return e->kind == NodeKind::identifier || e->kind == NodeKind::propertyGet || e->kind == NodeKind::indexGet;
}

class Parser {
 public:
  Parser(Program& program, uint16_t file) : program_(program), file_(file), source_(program.files[file]) {
    lexed_ = lex(source_.text());
    matchBrackets();
  }

  void parse() {
    Library library;
    library.uri = source_.uri();
    library.file = file_;
    while (cur().kind != K::endOfFile) parseTopLevel(library);
    program_.libraries.push_back(std::move(library));
  }

 private:
  // ---- Tokens.

  const Token& tokenAt(size_t i) const {
    const auto& tokens = lexed_.tokens;
    return tokens[i < tokens.size() ? i : tokens.size() - 1];
  }
  K kindAt(size_t i) const { return tokenAt(i).kind; }
  const Token& cur() {
    const Token& t = tokenAt(pos_);
    if (t.kind == K::error) fail(t.offset, lexed_.messages[t.value]);
    return t;
  }
  K kind() { return cur().kind; }
  std::string_view textOf(const Token& t) const { return std::string_view(source_.text()).substr(t.offset, t.length); }
  bool isWord(size_t i, std::string_view word) const {
    return kindAt(i) == K::identifier && textOf(tokenAt(i)) == word;
  }
  bool atWord(std::string_view word) { return kind() == K::identifier && textOf(cur()) == word; }
  const Token& advance() {
    const Token& t = cur();
    if (t.kind != K::endOfFile) ++pos_;
    return t;
  }
  bool accept(K k) {
    if (kind() != k) return false;
    advance();
    return true;
  }
  uint32_t offset() { return cur().offset; }
  bool adjacent(size_t i) const { return tokenAt(i).offset + tokenAt(i).length == tokenAt(i + 1).offset; }

  [[noreturn]] void fail(uint32_t at, std::string message) const {
    throw CompileError(source_.uri(), source_.locate(at), std::move(message));
  }

  std::string describe(const Token& t) const {
    switch (t.kind) {
      case K::endOfFile: return "the end of the file";
      case K::identifier: return "'" + std::string(textOf(t)) + "'";
      case K::intLiteral: case K::doubleLiteral: return "the number " + std::string(textOf(t));
      case K::stringLiteral: case K::stringBegin: case K::stringMiddle: case K::stringEnd: return "a string";
      default: return std::string(tokenKindName(t.kind));
    }
  }

  // "Expected X": reported after the previous token when the offending token is on a later line (a missing
  // ';' belongs to the line it is missing from), else at the offending token.
  [[noreturn]] void failExpected(std::string_view what) {
    const Token& t = cur();
    if (pos_ > 0) {
      const Token& previous = tokenAt(pos_ - 1);
      uint32_t end = previous.offset + previous.length;
      if (t.kind == K::endOfFile || source_.locate(t.offset).line > source_.locate(end).line)
        fail(end, "Expected " + std::string(what) + " after " + describe(previous));
    }
    fail(t.offset, "Expected " + std::string(what) + " but found " + describe(t));
  }

  const Token& expect(K k) {
    if (kind() != k) failExpected(tokenKindName(k));
    return advance();
  }

  Symbol expectIdentifier(std::string_view what = "a name") {
    if (kind() != K::identifier) {
      if (kind() >= K::kwAssert && kind() <= K::kwWith)
        fail(offset(), "'" + std::string(textOf(cur())) + "' is a reserved word and can't be used as a name");
      failExpected(what);
    }
    return program_.intern(textOf(advance()));
  }

  void matchBrackets() {
    const auto& tokens = lexed_.tokens;
    match_.assign(tokens.size(), kNoMatch);
    std::vector<uint32_t> open;
    for (uint32_t i = 0; i < tokens.size(); ++i) {
      K k = tokens[i].kind;
      if (k == K::lParen || k == K::lBracket || k == K::lBrace) {
        open.push_back(i);
      } else if (k == K::rParen || k == K::rBracket || k == K::rBrace) {
        K opener = k == K::rParen ? K::lParen : k == K::rBracket ? K::lBracket : K::lBrace;
        if (!open.empty() && tokens[open.back()].kind == opener) {
          match_[open.back()] = i;
          match_[i] = open.back();
          open.pop_back();
        }
      }
    }
  }

  // ---- Nesting.

  struct Nesting {
    explicit Nesting(Parser& p) : parser(p) { parser.enter(); }
    void deeper() {
      parser.enter();
      ++levels;
    }
    ~Nesting() { parser.depth_ -= levels; }
    Parser& parser;
    int levels = 1;
  };
  void enter() {
    if (++depth_ > kMaxNesting) {
      --depth_;
      fail(tokenAt(pos_).offset, "The code is nested too deeply (more than " + std::to_string(kMaxNesting) + " levels)");
    }
  }

  template <class T>
  T* make(uint32_t at) {
    return program_.make<T>(file_, at);
  }

  // ---- Types.

  // The index after a type starting at i, or none. Never looks further than kMaxTypeLookahead tokens.
  std::optional<size_t> skipType(size_t i) const {
    size_t limit = i + kMaxTypeLookahead;
    return skipTypeBounded(i, limit);
  }
  std::optional<size_t> skipTypeBounded(size_t i, size_t limit) const {
    if (i >= limit) return std::nullopt;
    if (kindAt(i) == K::kwVoid) {
      ++i;
    } else if (kindAt(i) == K::identifier) {
      bool isFunction = textOf(tokenAt(i)) == "Function";
      ++i;
      if (kindAt(i) == K::dot && kindAt(i + 1) == K::identifier) i += 2;
      if (kindAt(i) == K::less) {
        auto after = skipTypeArgumentsBounded(i, limit);
        if (!after) return std::nullopt;
        i = *after;
      }
      if (isFunction && kindAt(i) == K::lParen) {
        if (match_[i] == kNoMatch) return std::nullopt;
        i = match_[i] + 1;
      }
      if (kindAt(i) == K::question) ++i;
    } else {
      return std::nullopt;
    }
    // Function types: `int Function(String)`.
    while (isWord(i, "Function") && i < limit) {
      ++i;
      if (kindAt(i) == K::less) {
        auto after = skipTypeArgumentsBounded(i, limit);
        if (!after) return std::nullopt;
        i = *after;
      }
      if (kindAt(i) != K::lParen || match_[i] == kNoMatch) return std::nullopt;
      i = match_[i] + 1;
      if (kindAt(i) == K::question) ++i;
    }
    return i;
  }
  std::optional<size_t> skipTypeArgumentsBounded(size_t i, size_t limit) const {
    if (kindAt(i) != K::less) return std::nullopt;
    ++i;
    while (true) {
      auto after = skipTypeBounded(i, limit);
      if (!after) return std::nullopt;
      i = *after;
      if (kindAt(i) == K::comma) {
        ++i;
        continue;
      }
      if (kindAt(i) == K::greater) return i + 1;
      return std::nullopt;
    }
  }

  // `inExpression`: after `is`/`as` a `?` belongs to the type only where no expression can follow it.
  const TypeRef* parseType(bool inExpression = false) {
    Nesting nesting(*this);
    auto* type = make<TypeRef>(offset());
    if (kind() == K::kwVoid) {
      advance();
      type->name = "void";
    } else {
      if (kind() != K::identifier) failExpected("a type");
      type->name = std::string(textOf(advance()));
      if (kind() == K::dot && kindAt(pos_ + 1) == K::identifier) {  // a type through an import prefix
        advance();
        type->name += "." + std::string(textOf(advance()));
      }
      if (kind() == K::less) type->args = parseTypeArguments();
      if (type->name == "Function" && kind() == K::lParen) skipBalanced();
      parseNullableMark(type, inExpression);
    }
    while (atWord("Function")) {
      advance();
      if (kind() == K::less) parseTypeArguments();
      if (kind() != K::lParen) failExpected("'(' of a function type");
      skipBalanced();
      type = make<TypeRef>(type->offset);
      type->name = "Function";
      parseNullableMark(type, inExpression);
    }
    return type;
  }
  void parseNullableMark(TypeRef* type, bool inExpression) {
    if (kind() != K::question) return;
    if (inExpression) {
      switch (kindAt(pos_ + 1)) {
        case K::rParen: case K::comma: case K::semicolon: case K::rBracket: case K::rBrace: case K::colon:
        case K::ampAmp: case K::pipePipe: case K::eq: case K::notEq: case K::question: case K::questionQuestion:
        case K::dotDot: case K::endOfFile:
          break;
        default:
          return;  // the `?` of a conditional expression
      }
    }
    advance();
    type->nullable = true;
  }
  std::vector<const TypeRef*> parseTypeArguments() {
    expect(K::less);
    std::vector<const TypeRef*> args;
    do {
      args.push_back(parseType());
    } while (accept(K::comma));
    expect(K::greater);
    return args;
  }
  void skipBalanced() {
    uint32_t close = match_[pos_];
    if (close == kNoMatch) failExpected("a closing bracket");
    pos_ = close + 1;
  }
  std::vector<Symbol> parseTypeParameters() {
    std::vector<Symbol> names;
    expect(K::less);
    do {
      names.push_back(expectIdentifier("a type parameter"));
      if (accept(K::kwExtends)) parseType();
    } while (accept(K::comma));
    expect(K::greater);
    return names;
  }

  // ---- Top level.

  void skipMetadata() {
    while (kind() == K::at) {
      advance();
      expectIdentifier("an annotation name");
      while (kind() == K::dot) {
        advance();
        expectIdentifier("an annotation name");
      }
      if (kind() == K::lParen) skipBalanced();
    }
  }

  [[noreturn]] void unsupported(uint32_t at, std::string_view construct) {
    fail(at, std::string(construct) + " is not supported in scripts");
  }

  void parseTopLevel(Library& library) {
    skipMetadata();
    uint32_t at = offset();
    if (atWord("import")) return parseImport(library);
    if (atWord("export")) unsupported(at, "'export'");
    if (atWord("library")) unsupported(at, "'library'");
    if (atWord("part")) unsupported(at, "'part'");
    if (atWord("typedef")) unsupported(at, "'typedef'");
    if (atWord("mixin")) unsupported(at, "'mixin'");
    if (atWord("extension")) unsupported(at, "'extension'");
    if (atWord("external")) unsupported(at, "'external'");
    if (kind() == K::kwClass) return library.classes.push_back(parseClass(false));
    if (atWord("abstract") && kindAt(pos_ + 1) == K::kwClass) {
      advance();
      return library.classes.push_back(parseClass(true));
    }
    if (atWord("sealed") || atWord("base") || atWord("interface") || atWord("final") || atWord("mixin"))
      if (kindAt(pos_ + 1) == K::kwClass) unsupported(at, "'" + std::string(textOf(cur())) + " class'");
    if (kind() == K::kwEnum) return library.classes.push_back(parseEnum());
    if (kind() == K::kwVar || kind() == K::kwFinal || kind() == K::kwConst || atWord("late")) {
      library.variables.push_back(parseVariables(false));
      expectSemicolon();
      return;
    }
    // A function, getter, setter or typed variable.
    const TypeRef* type = nullptr;
    if (!atAccessor()) {
      if (auto afterType = skipType(pos_); afterType && kindAt(*afterType) == K::identifier) type = parseType();
    }
    if (atWord("get") && kindAt(pos_ + 1) == K::identifier) {
      advance();
      return library.functions.push_back(parseFunctionRest(at, type, expectIdentifier(), FunctionShape::getter));
    }
    if (atWord("set") && kindAt(pos_ + 1) == K::identifier) {
      advance();
      return library.functions.push_back(parseFunctionRest(at, type, expectIdentifier(), FunctionShape::setter));
    }
    if (kind() != K::identifier) failExpected("a declaration");
    if (kindAt(pos_ + 1) == K::lParen || kindAt(pos_ + 1) == K::less) {
      Symbol name = expectIdentifier();
      return library.functions.push_back(parseFunctionRest(at, type, name, FunctionShape::plain));
    }
    if (!type) failExpected("a declaration");
    library.variables.push_back(parseVariablesAfterType(at, type, false, false, false));
    expectSemicolon();
  }

  // `get x` / `set x`: these words can't be type names, so they start an accessor.
  bool atAccessor() { return (atWord("get") || atWord("set")) && kindAt(pos_ + 1) == K::identifier; }

  void parseImport(Library& library) {
    Import import;
    import.offset = offset();
    advance();
    if (kind() != K::stringLiteral) failExpected("the library's address as a string");
    import.uri = lexed_.strings[advance().value].toStdString();
    if (atWord("as")) {
      advance();
      import.prefix = expectIdentifier("an import prefix");
      import.hasPrefix = true;
      prefixes_.push_back(import.prefix);
    }
    if (atWord("show") || atWord("hide") || atWord("deferred")) unsupported(offset(), "'" + std::string(textOf(cur())) + "' in an import");
    expectSemicolon();
    library.imports.push_back(std::move(import));
  }

  void expectSemicolon() {
    if (kind() != K::semicolon) failExpected("';'");
    advance();
  }

  // ---- Variables.

  VarDeclStmt* parseVariables(bool isStatic) {
    uint32_t at = offset();
    bool isLate = false, isFinal = false, isConst = false;
    if (atWord("late")) {
      advance();
      isLate = true;
    }
    if (kind() == K::kwFinal) {
      advance();
      isFinal = true;
    } else if (kind() == K::kwConst) {
      advance();
      isConst = true;
    } else if (kind() == K::kwVar) {
      advance();
    }
    const TypeRef* type = nullptr;
    if (auto afterType = skipType(pos_); afterType && kindAt(*afterType) == K::identifier) type = parseType();
    (void)isStatic;
    return parseVariablesAfterType(at, type, isFinal, isConst, isLate);
  }

  VarDeclStmt* parseVariablesAfterType(uint32_t at, const TypeRef* type, bool isFinal, bool isConst, bool isLate) {
    auto* stmt = make<VarDeclStmt>(at);
    do {
      VariableDecl* variable = program_.makeVariable();
      variable->offset = offset();
      variable->name = expectIdentifier("a variable name");
      variable->type = type;
      variable->isFinal = isFinal || isConst;
      variable->isConst = isConst;
      variable->isLate = isLate;
      if (accept(K::assign)) variable->initializer = parseExpression();
      else if (isConst) failExpected("'=' and the constant's value");
      stmt->variables.push_back(variable);
    } while (accept(K::comma));
    return stmt;
  }

  // ---- Functions.

  enum class FunctionShape { plain, getter, setter, op, constructor };

  FunctionDecl* parseFunctionRest(uint32_t at, const TypeRef* returnType, Symbol name, FunctionShape shape) {
    auto* fn = make<FunctionDecl>(at);
    fn->name = name;
    fn->hasName = true;
    fn->returnType = returnType;
    fn->isGetter = shape == FunctionShape::getter;
    fn->isSetter = shape == FunctionShape::setter;
    fn->isOperator = shape == FunctionShape::op;
    if (kind() == K::less) parseTypeParameters();
    if (!fn->isGetter) parseParameters(fn);
    if (fn->isSetter && (fn->parameters.size() != 1 || fn->parameters[0].kind != ParameterKind::positional))
      fail(at, "A setter takes exactly one parameter");
    parseFunctionBody(fn, true);
    return fn;
  }

  void parseParameters(FunctionDecl* fn) {
    expect(K::lParen);
    ParameterKind group = ParameterKind::positional;
    K groupEnd = K::rParen;
    while (kind() != K::rParen) {
      if (group == ParameterKind::positional && kind() == K::lBracket) {
        advance();
        group = ParameterKind::optionalPositional;
        groupEnd = K::rBracket;
        continue;
      }
      if (group == ParameterKind::positional && kind() == K::lBrace) {
        advance();
        group = ParameterKind::named;
        groupEnd = K::rBrace;
        continue;
      }
      if (group != ParameterKind::positional && kind() == groupEnd) {
        advance();
        if (kind() != K::rParen) failExpected("')'");
        break;
      }
      fn->parameters.push_back(parseParameter(group));
      if (kind() == K::comma) {
        advance();
      } else if (kind() != K::rParen && kind() != groupEnd) {
        failExpected(group == ParameterKind::positional ? "',' or ')'" : "',' or the end of the parameter group");
      }
    }
    expect(K::rParen);
    for (const Parameter& p : fn->parameters) {
      if (p.kind == ParameterKind::positional) ++fn->requiredPositional;
      if (p.kind != ParameterKind::named) ++fn->positionalCount;
    }
  }

  Parameter parseParameter(ParameterKind group) {
    skipMetadata();
    Parameter p;
    p.kind = group;
    if (atWord("required") && (kindAt(pos_ + 1) == K::identifier || kindAt(pos_ + 1) == K::kwThis ||
                               kindAt(pos_ + 1) == K::kwFinal || kindAt(pos_ + 1) == K::kwVoid)) {
      if (group != ParameterKind::named) fail(offset(), "Only named parameters can be 'required'");
      advance();
      p.required = true;
    }
    if (atWord("covariant")) advance();
    if (kind() == K::kwFinal || kind() == K::kwVar) advance();
    if (kind() == K::kwConst) fail(offset(), "A parameter can't be 'const'");
    if (kind() != K::kwThis && kind() != K::kwSuper) {
      if (auto afterType = skipType(pos_); afterType && (kindAt(*afterType) == K::identifier || kindAt(*afterType) == K::kwThis))
        p.type = parseType();
    }
    p.offset = offset();
    if (kind() == K::kwSuper) unsupported(offset(), "A 'super.' parameter");
    if (kind() == K::kwThis) {
      advance();
      expect(K::dot);
      p.fieldFormal = true;
    }
    p.name = expectIdentifier("a parameter name");
    if (kind() == K::lParen) unsupported(p.offset, "A function-typed parameter of the old form (write 'Function' types)");
    if (kind() == K::assign || (kind() == K::colon && group == ParameterKind::named)) {
      if (group == ParameterKind::positional) fail(offset(), "Only optional parameters can have a default value");
      advance();
      p.defaultValue = parseExpression();
    }
    return p;
  }

  // `declaration`: a declaration's arrow body ends with ';'; a function literal's does not.
  void parseFunctionBody(FunctionDecl* fn, bool declaration) {
    if (atWord("async")) {
      advance();
      if (kind() == K::star) unsupported(offset(), "'async*'");
      fn->isAsync = true;
    } else if (atWord("sync") && kindAt(pos_ + 1) == K::star) {
      unsupported(offset(), "'sync*'");
    }
    // A function body starts a new context: no enclosing loop, label or catch reaches into it.
    FunctionContext context;
    context.isAsync = fn->isAsync;
    std::swap(context, function_);
    if (kind() == K::arrow) {
      advance();
      fn->arrowBody = parseExpression();
      if (declaration) expectSemicolon();
    } else if (kind() == K::lBrace) {
      fn->body = parseBlock();
    } else if (declaration && kind() == K::semicolon) {
      advance();  // abstract
    } else {
      failExpected("a function body");
    }
    fn->endOffset = pos_ > 0 ? tokenAt(pos_ - 1).offset : 0;
    std::swap(context, function_);
  }

  // ---- Classes.

  ClassDecl* parseClass(bool isAbstract) {
    auto* cls = make<ClassDecl>(offset());
    expect(K::kwClass);
    cls->isAbstract = isAbstract;
    cls->name = expectIdentifier("a class name");
    if (kind() == K::less) parseTypeParameters();
    if (accept(K::kwExtends)) cls->superType = parseType();
    if (kind() == K::kwWith) unsupported(offset(), "'with' (mixins)");
    if (atWord("implements")) {
      advance();
      do {
        cls->interfaces.push_back(parseType());
      } while (accept(K::comma));
    }
    expect(K::lBrace);
    while (kind() != K::rBrace) {
      if (kind() == K::endOfFile) failExpected("'}' to close the class");
      parseMember(cls);
    }
    advance();
    return cls;
  }

  ClassDecl* parseEnum() {
    auto* cls = make<ClassDecl>(offset());
    expect(K::kwEnum);
    cls->isEnum = true;
    cls->name = expectIdentifier("an enum name");
    expect(K::lBrace);
    while (kind() != K::rBrace) {
      skipMetadata();
      cls->enumValues.push_back(expectIdentifier("an enum value"));
      if (kind() == K::lParen || kind() == K::semicolon) unsupported(offset(), "An enum with members");
      if (!accept(K::comma)) break;
    }
    expect(K::rBrace);
    if (cls->enumValues.empty()) fail(cls->offset, "An enum needs at least one value");
    return cls;
  }

  void parseMember(ClassDecl* cls) {
    skipMetadata();
    uint32_t at = offset();
    if (kind() == K::semicolon) {
      advance();
      return;
    }
    if (atWord("external")) unsupported(at, "'external'");
    bool isStatic = false;
    if (atWord("static")) {
      advance();
      isStatic = true;
    }
    if (atWord("factory")) {
      advance();
      FunctionDecl* fn = parseConstructor(cls, at);
      fn->isFactory = true;
      if (!fn->body && !fn->arrowBody) fail(at, "A factory constructor needs a body");
      return;
    }
    if (kind() == K::kwConst && kindAt(pos_ + 1) == K::identifier && textOf(tokenAt(pos_ + 1)) == program_.name(cls->name) &&
        (kindAt(pos_ + 2) == K::lParen || kindAt(pos_ + 2) == K::dot)) {
      advance();
    }
    if (!isStatic && kind() == K::identifier && textOf(cur()) == program_.name(cls->name) &&
        (kindAt(pos_ + 1) == K::lParen || (kindAt(pos_ + 1) == K::dot && kindAt(pos_ + 2) == K::identifier))) {
      parseConstructor(cls, at);
      return;
    }
    if (atWord("covariant")) advance();
    if (kind() == K::kwVar || kind() == K::kwFinal || kind() == K::kwConst || atWord("late")) {
      addFields(cls, parseVariables(isStatic), isStatic);
      expectSemicolon();
      return;
    }
    const TypeRef* type = nullptr;
    if (!atAccessor()) {
      if (auto afterType = skipType(pos_); afterType && kindAt(*afterType) == K::identifier) type = parseType();
    }
    FunctionDecl* fn = nullptr;
    if (atWord("get") && kindAt(pos_ + 1) == K::identifier) {
      advance();
      fn = parseFunctionRest(at, type, expectIdentifier(), FunctionShape::getter);
    } else if (atWord("set") && kindAt(pos_ + 1) == K::identifier) {
      advance();
      fn = parseFunctionRest(at, type, expectIdentifier(), FunctionShape::setter);
    } else if (atWord("operator")) {
      advance();
      fn = parseFunctionRest(at, type, parseOperatorName(), FunctionShape::op);
    } else if (kind() == K::identifier && (kindAt(pos_ + 1) == K::lParen || kindAt(pos_ + 1) == K::less)) {
      Symbol name = expectIdentifier();
      fn = parseFunctionRest(at, type, name, FunctionShape::plain);
    } else if (type && kind() == K::identifier) {
      addFields(cls, parseVariablesAfterType(at, type, false, false, false), isStatic);
      expectSemicolon();
      return;
    } else {
      failExpected("a class member");
    }
    fn->isStatic = isStatic;
    fn->owner = cls;
    if (isStatic && fn->isOperator) fail(at, "An operator can't be static");
    cls->members.push_back(fn);
  }

  Symbol parseOperatorName() {
    uint32_t at = offset();
    K k = kind();
    std::string name;
    switch (k) {
      case K::plus: case K::minus: case K::star: case K::slash: case K::tildeSlash: case K::percent: case K::eq:
      case K::less: case K::lessEq: case K::greaterEq: case K::amp: case K::pipe: case K::caret: case K::tilde:
      case K::shl:
        name = std::string(tokenKindName(k).substr(1, tokenKindName(k).size() - 2));
        advance();
        break;
      case K::greater:
        advance();
        name = ">";
        if (kind() == K::greater && adjacent(pos_ - 1)) {
          advance();
          name = ">>";
        }
        break;
      case K::lBracket:
        advance();
        expect(K::rBracket);
        name = "[]";
        if (kind() == K::assign && adjacent(pos_ - 1)) {
          advance();
          name = "[]=";
        }
        break;
      default:
        fail(at, "Expected an operator after 'operator'");
    }
    if (name == "-" && kind() == K::lParen && kindAt(pos_ + 1) == K::rParen) name = "unary-";
    return program_.intern("operator" + name);
  }

  void addFields(ClassDecl* cls, VarDeclStmt* stmt, bool isStatic) {
    for (VariableDecl* variable : stmt->variables) cls->fields.push_back(FieldDecl{variable, isStatic, 0});
  }

  FunctionDecl* parseConstructor(ClassDecl* cls, uint32_t at) {
    if (kind() != K::identifier || textOf(cur()) != program_.name(cls->name))
      fail(offset(), "A constructor must be named after its class '" + program_.name(cls->name) + "'");
    advance();
    auto* fn = make<FunctionDecl>(at);
    fn->isConstructor = true;
    fn->owner = cls;
    if (accept(K::dot)) {
      fn->name = expectIdentifier("a constructor name");
      fn->hasName = true;
    }
    parseParameters(fn);
    if (kind() == K::assign) unsupported(offset(), "A redirecting factory");
    if (accept(K::colon)) parseInitializers(fn);
    bool redirects = !fn->initializers.empty() && fn->initializers.back().kind == Initializer::Kind::redirect;
    if (redirects && kind() != K::semicolon) fail(offset(), "A redirecting constructor can't have a body");
    if (kind() == K::semicolon) {
      advance();
    } else {
      parseFunctionBody(fn, true);
      if (fn->isAsync) fail(at, "A constructor can't be 'async'");
    }
    cls->constructors.push_back(fn);
    return fn;
  }

  void parseInitializers(FunctionDecl* fn) {
    do {
      Initializer init;
      init.offset = offset();
      if (kind() == K::kwSuper) {
        advance();
        init.kind = Initializer::Kind::superCall;
        if (accept(K::dot)) {
          init.name = expectIdentifier("a constructor name");
          init.hasName = true;
        }
        init.arguments = parseArguments();
      } else if (kind() == K::kwThis && (kindAt(pos_ + 1) == K::lParen ||
                                         (kindAt(pos_ + 1) == K::dot && kindAt(pos_ + 3) == K::lParen))) {
        advance();
        init.kind = Initializer::Kind::redirect;
        if (accept(K::dot)) {
          init.name = expectIdentifier("a constructor name");
          init.hasName = true;
        }
        init.arguments = parseArguments();
        if (fn->initializers.size() > 0) fail(init.offset, "A redirecting constructor can't have other initializers");
      } else if (kind() == K::kwAssert) {
        advance();
        init.kind = Initializer::Kind::assertion;
        expect(K::lParen);
        init.value = parseExpression();
        if (accept(K::comma) && kind() != K::rParen) {
          init.message = parseExpression();
          accept(K::comma);
        }
        expect(K::rParen);
      } else {
        if (kind() == K::kwThis) {
          advance();
          expect(K::dot);
        }
        init.kind = Initializer::Kind::field;
        init.name = expectIdentifier("a field name");
        expect(K::assign);
        init.value = parseConditionalNoCascade();
      }
      if (!fn->initializers.empty() && fn->initializers.back().kind == Initializer::Kind::redirect)
        fail(init.offset, "A redirecting constructor can't have other initializers");
      fn->initializers.push_back(std::move(init));
    } while (accept(K::comma));
  }

  // ---- Statements.

  Block* parseBlock() {
    Nesting nesting(*this);
    auto* block = make<Block>(offset());
    uint32_t closuresBefore = closures_;
    expect(K::lBrace);
    while (kind() != K::rBrace) {
      if (kind() == K::endOfFile) failExpected("'}'");
      block->statements.push_back(parseStatement());
    }
    advance();
    block->holdsClosure = closures_ != closuresBefore;
    return block;
  }

  // A statement in its own scope (the branch of an if, a loop body): a declaration there is a block of one.
  Stmt* parseScopedStatement() {
    uint32_t closuresBefore = closures_;
    Stmt* stmt = parseStatement();
    if (stmt->kind == NodeKind::varDecl || stmt->kind == NodeKind::localFunction) {
      auto* block = make<Block>(stmt->offset);
      block->statements.push_back(stmt);
      block->holdsClosure = closures_ != closuresBefore;
      return block;
    }
    return stmt;
  }

  bool looksLikeLocalFunction(size_t i) const {
    // name( … ) {   or   name( … ) =>   or   name( … ) async
    if (kindAt(i) != K::identifier || kindAt(i + 1) != K::lParen) return false;
    uint32_t close = match_[i + 1];
    if (close == kNoMatch) return false;
    K after = kindAt(close + 1);
    return after == K::lBrace || after == K::arrow || isWord(close + 1, "async");
  }

  Stmt* parseStatement() {
    Nesting nesting(*this);
    uint32_t at = offset();
    switch (kind()) {
      case K::lBrace: return parseBlock();
      case K::semicolon: advance(); return make<EmptyStmt>(at);
      case K::kwIf: return parseIf();
      case K::kwFor: return parseFor();
      case K::kwWhile: {
        advance();
        auto* stmt = make<WhileStmt>(at);
        expect(K::lParen);
        stmt->condition = parseExpression();
        expect(K::rParen);
        stmt->body = parseLoopBody();
        return stmt;
      }
      case K::kwDo: {
        advance();
        auto* stmt = make<DoStmt>(at);
        stmt->body = parseLoopBody();
        expect(K::kwWhile);
        expect(K::lParen);
        stmt->condition = parseExpression();
        expect(K::rParen);
        expectSemicolon();
        return stmt;
      }
      case K::kwSwitch: return parseSwitch();
      case K::kwTry: return parseTry();
      case K::kwReturn: {
        advance();
        auto* stmt = make<ReturnStmt>(at);
        if (kind() != K::semicolon) stmt->value = parseExpression();
        expectSemicolon();
        return stmt;
      }
      case K::kwBreak:
      case K::kwContinue: {
        bool isBreak = kind() == K::kwBreak;
        advance();
        auto* stmt = make<JumpStmt>(at);
        stmt->kind = isBreak ? NodeKind::breakStmt : NodeKind::continueStmt;
        if (kind() == K::identifier) {
          stmt->label = expectIdentifier();
          stmt->hasLabel = true;
          if (std::find(labels_.begin(), labels_.end(), stmt->label) == labels_.end())
            fail(at, "No enclosing statement has the label '" + program_.name(stmt->label) + "'");
        } else if (isBreak ? breakable_ == 0 : loops_ == 0) {
          fail(at, isBreak ? "'break' outside of a loop or switch" : "'continue' outside of a loop");
        }
        expectSemicolon();
        return stmt;
      }
      case K::kwRethrow: {
        advance();
        if (catches_ == 0) fail(at, "'rethrow' outside of a catch clause");
        expectSemicolon();
        return make<RethrowStmt>(at);
      }
      case K::kwAssert: {
        advance();
        auto* stmt = make<AssertStmt>(at);
        expect(K::lParen);
        stmt->condition = parseExpression();
        if (accept(K::comma) && kind() != K::rParen) {
          stmt->message = parseExpression();
          accept(K::comma);
        }
        expect(K::rParen);
        expectSemicolon();
        return stmt;
      }
      case K::kwVar:
      case K::kwFinal: {
        auto* stmt = parseVariables(false);
        expectSemicolon();
        return stmt;
      }
      case K::kwConst:
        if (kindAt(pos_ + 1) == K::identifier) {
          auto* stmt = parseVariables(false);
          expectSemicolon();
          return stmt;
        }
        break;
      case K::kwClass: fail(at, "A class can only be declared at the top level");
      case K::kwEnum: fail(at, "An enum can only be declared at the top level");
      case K::identifier:
        if (kindAt(pos_ + 1) == K::colon) return parseLabeled();
        if (atWord("late") && (kindAt(pos_ + 1) == K::identifier || kindAt(pos_ + 1) == K::kwFinal)) {
          auto* stmt = parseVariables(false);
          expectSemicolon();
          return stmt;
        }
        if (atWord("await") && isWord(pos_ + 1, "for")) unsupported(at, "'await for'");
        if (looksLikeLocalFunction(pos_)) return parseLocalFunction(nullptr);
        [[fallthrough]];
      case K::kwVoid:
        if (atWord("await")) break;  // `await x;` waits; no type is named await
        if (auto afterType = skipType(pos_); afterType && kindAt(*afterType) == K::identifier) {
          K next = kindAt(*afterType + 1);
          if (next == K::assign || next == K::semicolon || next == K::comma) {
            const TypeRef* type = parseType();
            auto* stmt = parseVariablesAfterType(at, type, false, false, false);
            expectSemicolon();
            return stmt;
          }
          if (next == K::lParen || next == K::less) {
            size_t nameAt = *afterType;
            if (next == K::less || looksLikeLocalFunction(nameAt)) return parseLocalFunction(parseType());
          }
        }
        break;
      default:
        break;
    }
    auto* stmt = make<ExprStmt>(at);
    stmt->expression = parseExpression();
    expectSemicolon();
    return stmt;
  }

  Stmt* parseLocalFunction(const TypeRef* returnType) {
    auto* stmt = make<LocalFunction>(offset());
    ++closures_;
    Symbol name = expectIdentifier("a function name");
    stmt->function = parseFunctionRest(stmt->offset, returnType, name, FunctionShape::plain);
    return stmt;
  }

  Stmt* parseLabeled() {
    auto* stmt = make<LabeledStmt>(offset());
    while (kind() == K::identifier && kindAt(pos_ + 1) == K::colon) {
      stmt->labels.push_back(expectIdentifier());
      advance();
    }
    size_t before = labels_.size();
    labels_.insert(labels_.end(), stmt->labels.begin(), stmt->labels.end());
    stmt->body = parseScopedStatement();
    labels_.resize(before);
    return stmt;
  }

  Stmt* parseLoopBody() {
    ++loops_;
    ++breakable_;
    Stmt* body = parseScopedStatement();
    --loops_;
    --breakable_;
    return body;
  }

  Stmt* parseIf() {
    auto* stmt = make<IfStmt>(offset());
    advance();
    expect(K::lParen);
    stmt->condition = parseExpression();
    expect(K::rParen);
    stmt->then = parseScopedStatement();
    if (accept(K::kwElse)) stmt->otherwise = parseScopedStatement();
    return stmt;
  }

  // After `for (`: the loop's head up to and including `)`.
  void parseForParts(ForParts& parts) {
    if (atWord("await")) unsupported(offset(), "'await for'");
    expect(K::lParen);
    uint32_t at = offset();
    bool declares = kind() == K::kwVar || kind() == K::kwFinal || kind() == K::kwConst || atWord("late");
    if (!declares && (kind() == K::identifier || kind() == K::kwVoid)) {
      auto afterType = skipType(pos_);
      declares = afterType && kindAt(*afterType) == K::identifier;
    }
    if (declares) {
      VarDeclStmt* decl = parseVariables(false);
      if (kind() == K::kwIn) {
        if (decl->variables.size() != 1 || decl->variables[0]->initializer)
          fail(at, "A for-in loop declares exactly one variable without a value");
        advance();
        parts.isForIn = true;
        parts.variable = decl->variables[0];
        parts.iterable = parseExpression();
        expect(K::rParen);
        return;
      }
      parts.init = decl;
    } else if (kind() == K::identifier && kindAt(pos_ + 1) == K::kwIn) {
      auto* target = make<Identifier>(offset());
      target->name = expectIdentifier();
      advance();
      parts.isForIn = true;
      parts.target = target;
      parts.iterable = parseExpression();
      expect(K::rParen);
      return;
    } else if (kind() != K::semicolon) {
      auto* init = make<ExprStmt>(at);
      init->expression = parseExpression();
      parts.init = init;
    }
    expectSemicolon();
    if (kind() != K::semicolon) parts.condition = parseExpression();
    expectSemicolon();
    while (kind() != K::rParen) {
      parts.updates.push_back(parseExpression());
      if (!accept(K::comma)) break;
    }
    expect(K::rParen);
  }

  Stmt* parseFor() {
    auto* stmt = make<ForStmt>(offset());
    uint32_t closuresBefore = closures_;
    advance();
    parseForParts(stmt->parts);
    stmt->body = parseLoopBody();
    stmt->parts.holdsClosure = closures_ != closuresBefore;
    return stmt;
  }

  Stmt* parseSwitch() {
    auto* stmt = make<SwitchStmt>(offset());
    advance();
    expect(K::lParen);
    stmt->subject = parseExpression();
    expect(K::rParen);
    expect(K::lBrace);
    ++breakable_;
    bool sawDefault = false;
    while (kind() != K::rBrace) {
      SwitchCase c;
      uint32_t at = offset();
      if (accept(K::kwCase)) {
        c.labels.push_back(parseExpression());
        if (atWord("when")) unsupported(offset(), "A 'when' guard");
        if (kind() == K::pipePipe || kind() == K::comma) unsupported(offset(), "A case pattern");
      } else if (accept(K::kwDefault)) {
        if (sawDefault) fail(at, "A switch can have only one 'default'");
        sawDefault = true;
        c.isDefault = true;
      } else {
        failExpected("'case', 'default' or '}'");
      }
      expect(K::colon);
      auto* body = make<Block>(offset());
      uint32_t closuresBefore = closures_;
      while (kind() != K::kwCase && kind() != K::kwDefault && kind() != K::rBrace) {
        if (kind() == K::endOfFile) failExpected("'}'");
        body->statements.push_back(parseStatement());
      }
      body->holdsClosure = closures_ != closuresBefore;
      c.body = body;
      stmt->cases.push_back(std::move(c));
    }
    --breakable_;
    advance();
    return stmt;
  }

  Stmt* parseTry() {
    auto* stmt = make<TryStmt>(offset());
    advance();
    stmt->body = parseBlock();
    while (atWord("on") || kind() == K::kwCatch) {
      CatchClause clause;
      if (atWord("on")) {
        advance();
        clause.onType = parseType();
      }
      if (accept(K::kwCatch)) {
        expect(K::lParen);
        clause.exceptionName = expectIdentifier("the exception's name");
        clause.hasException = true;
        if (accept(K::comma)) {
          clause.stackTraceName = expectIdentifier("the stack trace's name");
          clause.hasStackTrace = true;
        }
        expect(K::rParen);
      }
      ++catches_;
      clause.body = parseBlock();
      --catches_;
      stmt->catches.push_back(clause);
    }
    if (atWord("finally")) fail(offset(), "'finally' is a reserved word");
    if (accept(K::kwFinally)) stmt->finallyBlock = parseBlock();
    if (stmt->catches.empty() && !stmt->finallyBlock) failExpected("'on', 'catch' or 'finally'");
    return stmt;
  }

  // ---- Expressions.

  Expr* parseExpression() {
    Nesting nesting(*this);
    if (kind() == K::kwThrow) {
      auto* e = make<ThrowExpr>(offset());
      advance();
      e->value = parseExpression();
      return e;
    }
    Expr* e = parseConditional();
    if (isAssignmentOp(kind())) return parseAssignment(e, true);
    if (kind() == K::dotDot || kind() == K::questionDotDot) return parseCascade(e);
    return e;
  }

  // An expression that can't have a cascade (a cascade section's right side, a field initializer).
  Expr* parseExpressionWithoutCascade() {
    Nesting nesting(*this);
    if (kind() == K::kwThrow) {
      auto* e = make<ThrowExpr>(offset());
      advance();
      e->value = parseExpressionWithoutCascade();
      return e;
    }
    Expr* e = parseConditional();
    if (isAssignmentOp(kind())) return parseAssignment(e, false);
    return e;
  }

  Expr* parseConditionalNoCascade() { return parseExpressionWithoutCascade(); }

  Expr* parseAssignment(Expr* target, bool allowCascade) {
    if (!isAssignable(target)) fail(target->offset, "This expression can't be assigned to");
    auto* e = make<Assign>(target->offset);
    e->op = assignmentOp(kind());
    advance();
    e->target = target;
    e->value = allowCascade ? parseExpression() : parseExpressionWithoutCascade();
    return e;
  }

  Expr* parseCascade(Expr* target) {
    auto* cascade = make<Cascade>(target->offset);
    cascade->target = target;
    cascade->nullAware = kind() == K::questionDotDot;
    Nesting nesting(*this);
    while (kind() == K::dotDot || kind() == K::questionDotDot) {
      if (kind() == K::questionDotDot && !cascade->sections.empty())
        fail(offset(), "Only the first section of a cascade can be '?..'");
      advance();
      nesting.deeper();
      Expr* receiver = make<CascadeReceiver>(offset());
      Expr* section;
      if (kind() == K::lBracket) {
        section = receiver;
      } else {
        uint32_t at = offset();
        Symbol name = expectIdentifier("a member name");
        if (kind() == K::lParen) {
          auto* call = make<MethodCall>(at);
          call->target = receiver;
          call->name = name;
          call->arguments = parseArguments();
          section = call;
        } else {
          auto* get = make<PropertyGet>(at);
          get->target = receiver;
          get->name = name;
          section = get;
        }
      }
      section = parseSelectors(section, nesting);
      if (isAssignmentOp(kind())) section = parseAssignment(section, false);
      cascade->sections.push_back(section);
    }
    return cascade;
  }

  Expr* parseConditional() {
    Expr* condition = parseBinary(1);
    if (kind() != K::question) return condition;
    Nesting nesting(*this);
    auto* e = make<Conditional>(condition->offset);
    advance();
    e->condition = condition;
    e->then = parseExpressionWithoutCascade();
    expect(K::colon);
    e->otherwise = parseExpressionWithoutCascade();
    return e;
  }

  struct BinaryOperator {
    int precedence = 0;  // 0: not a binary operator here
    Op op = Op::none;
    int tokens = 1;
  };

  // Precedences: 1 ??, 2 ||, 3 &&, 4 equality, 5 relational (and is/as), 6 |, 7 ^, 8 &, 9 shifts,
  // 10 additive, 11 multiplicative.
  BinaryOperator binaryOperator() {
    switch (kind()) {
      case K::questionQuestion: return {1, Op::ifNull};
      case K::pipePipe: return {2, Op::or_};
      case K::ampAmp: return {3, Op::and_};
      case K::eq: return {4, Op::eq};
      case K::notEq: return {4, Op::ne};
      case K::less: return {5, Op::lt};
      case K::lessEq: return {5, Op::le};
      case K::greaterEq: return {5, Op::ge};
      case K::greater:
        if (kindAt(pos_ + 1) == K::greater && adjacent(pos_)) {
          if (kindAt(pos_ + 2) == K::greater && adjacent(pos_ + 1)) {
            if (kindAt(pos_ + 3) == K::assign && adjacent(pos_ + 2)) return {};
            return {9, Op::ushr, 3};
          }
          if (kindAt(pos_ + 2) == K::assign && adjacent(pos_ + 1)) return {};
          return {9, Op::shr, 2};
        }
        if (kindAt(pos_ + 1) == K::greaterEq && adjacent(pos_)) return {};
        return {5, Op::gt};
      case K::kwIs: return {5, Op::none};
      case K::identifier: return atWord("as") ? BinaryOperator{5, Op::none} : BinaryOperator{};
      case K::pipe: return {6, Op::bitOr};
      case K::caret: return {7, Op::bitXor};
      case K::amp: return {8, Op::bitAnd};
      case K::shl: return {9, Op::shl};
      case K::plus: return {10, Op::add};
      case K::minus: return {10, Op::sub};
      case K::star: return {11, Op::mul};
      case K::slash: return {11, Op::div};
      case K::tildeSlash: return {11, Op::intDiv};
      case K::percent: return {11, Op::mod};
      default: return {};
    }
  }

  Expr* parseBinary(int minPrecedence) {
    Nesting nesting(*this);
    Expr* left = parseUnary();
    while (true) {
      BinaryOperator op = binaryOperator();
      if (op.precedence == 0 || op.precedence < minPrecedence) return left;
      nesting.deeper();
      if (kind() == K::kwIs) {
        advance();
        auto* e = make<IsExpr>(left->offset);
        e->negated = accept(K::bang);
        e->operand = left;
        e->type = parseType(true);
        left = e;
        continue;
      }
      if (op.op == Op::none) {  // as
        advance();
        auto* e = make<AsExpr>(left->offset);
        e->operand = left;
        e->type = parseType(true);
        left = e;
        continue;
      }
      for (int i = 0; i < op.tokens; ++i) advance();
      bool logical = op.op == Op::ifNull || op.op == Op::or_ || op.op == Op::and_;
      auto* e = make<Binary>(left->offset);
      e->kind = logical ? NodeKind::logical : NodeKind::binary;
      e->op = op.op;
      e->left = left;
      e->right = parseBinary(op.precedence + 1);
      left = e;
    }
  }

  Expr* parseUnary() {
    Nesting nesting(*this);
    uint32_t at = offset();
    switch (kind()) {
      case K::minus: {
        advance();
        if (kind() == K::intLiteral && textOf(cur()) == "9223372036854775808" && !selectorAt(pos_ + 1)) {
          advance();  // the smallest integer is written as a negated literal
          auto* e = make<IntLiteral>(at);
          e->value = std::numeric_limits<int64_t>::min();
          return e;
        }
        auto* e = make<Unary>(at);
        e->op = Op::neg;
        e->operand = parseUnary();
        return e;
      }
      case K::bang:
      case K::tilde: {
        auto* e = make<Unary>(at);
        e->op = kind() == K::bang ? Op::not_ : Op::bitNot;
        advance();
        e->operand = parseUnary();
        return e;
      }
      case K::plusPlus:
      case K::minusMinus: {
        auto* e = make<UpdateExpr>(at);
        e->kind = NodeKind::prefixUpdate;
        e->op = kind() == K::plusPlus ? Op::inc : Op::dec;
        advance();
        e->target = parseUnary();
        if (!isAssignable(e->target)) fail(e->target->offset, "This expression can't be incremented or decremented");
        return e;
      }
      case K::identifier:
        if (atWord("await") && startsExpression(pos_ + 1)) {
          if (!function_.isAsync) fail(at, "'await' can only be used in an 'async' function");
          auto* e = make<AwaitExpr>(at);
          advance();
          e->operand = parseUnary();
          return e;
        }
        break;
      default:
        break;
    }
    return parsePostfix();
  }

  bool startsExpression(size_t i) const {
    switch (kindAt(i)) {
      case K::identifier: case K::intLiteral: case K::doubleLiteral: case K::stringLiteral: case K::stringBegin:
      case K::lParen: case K::lBracket: case K::lBrace: case K::less: case K::minus: case K::bang: case K::tilde:
      case K::plusPlus: case K::minusMinus: case K::kwThis: case K::kwSuper: case K::kwNull: case K::kwTrue:
      case K::kwFalse: case K::kwNew: case K::kwConst: case K::kwThrow:
        return true;
      default:
        return false;
    }
  }

  Expr* parsePostfix() {
    Nesting nesting(*this);
    Expr* e = parsePrimary();
    e = parseSelectors(e, nesting);
    if ((kind() == K::plusPlus || kind() == K::minusMinus) && isAssignable(e)) {
      auto* update = make<UpdateExpr>(e->offset);
      update->kind = NodeKind::postfixUpdate;
      update->op = kind() == K::plusPlus ? Op::inc : Op::dec;
      update->target = e;
      advance();
      return update;
    }
    return e;
  }

  // `?[`: a null-aware index unless the bracket closes before the `:` of a conditional.
  bool atNullAwareIndex() {
    if (kind() != K::question || kindAt(pos_ + 1) != K::lBracket || !adjacent(pos_)) return false;
    uint32_t close = match_[pos_ + 1];
    return close != kNoMatch && kindAt(close + 1) != K::colon;
  }

  Expr* parseSelectors(Expr* e, Nesting& nesting) {
    while (true) {
      uint32_t at = offset();
      bool nullAwareIndex = false;
      switch (kind()) {
        case K::dot:
        case K::questionDot: {
          bool nullAware = kind() == K::questionDot;
          advance();
          nesting.deeper();
          if (e->kind == NodeKind::superExpr && nullAware) fail(at, "'super?.' is not allowed");
          Symbol name = expectIdentifier("a member name");
          if (kind() == K::less) skipCallTypeArguments();
          if (kind() == K::lParen) {
            auto* call = make<MethodCall>(e->offset);
            call->target = e;
            call->name = name;
            call->nullAware = nullAware;
            call->arguments = parseArguments();
            e = call;
          } else {
            auto* get = make<PropertyGet>(e->offset);
            get->target = e;
            get->name = name;
            get->nullAware = nullAware;
            e = get;
          }
          break;
        }
        case K::question:
          if (!atNullAwareIndex()) return e;
          advance();
          nullAwareIndex = true;
          [[fallthrough]];
        case K::lBracket: {
          bool nullAware = nullAwareIndex;
          advance();
          nesting.deeper();
          auto* index = make<IndexGet>(e->offset);
          index->target = e;
          index->nullAware = nullAware;
          index->index = parseExpression();
          expect(K::rBracket);
          e = index;
          break;
        }
        case K::lParen: {
          nesting.deeper();
          if (e->kind == NodeKind::superExpr) fail(at, "'super(…)' is only allowed in a constructor's initializer list");
          auto* call = make<Call>(e->offset);
          call->callee = e;
          call->arguments = parseArguments();
          e = call;
          break;
        }
        case K::bang: {
          nesting.deeper();
          auto* assertion = make<NullAssert>(e->offset);
          assertion->operand = e;
          advance();
          e = assertion;
          break;
        }
        case K::less:
          // Generic method call `f<int>(x)`.
          if (auto after = skipTypeArgumentsBounded(pos_, pos_ + kMaxTypeLookahead); after && kindAt(*after) == K::lParen) {
            skipCallTypeArguments();
            break;
          }
          return e;
        default:
          if (e->kind == NodeKind::superExpr) fail(e->offset, "'super' must be followed by a member access");
          return e;
      }
    }
  }

  void skipCallTypeArguments() { parseTypeArguments(); }

  Arguments parseArguments() {
    Arguments args;
    expect(K::lParen);
    while (kind() != K::rParen) {
      if (kind() == K::identifier && kindAt(pos_ + 1) == K::colon) {
        Symbol name = expectIdentifier();
        advance();
        for (const NamedArgument& a : args.named)
          if (a.name == name) fail(tokenAt(pos_ - 2).offset, "The argument '" + program_.name(name) + "' is given twice");
        args.named.push_back(NamedArgument{name, parseExpression()});
      } else {
        args.positional.push_back(parseExpression());
      }
      if (!accept(K::comma)) break;
    }
    if (kind() != K::rParen) failExpected("',' or ')'");
    advance();
    return args;
  }

  // `(` at pos_ opens a function literal: its matching `)` is followed by a body.
  bool atFunctionLiteral() const {
    uint32_t close = match_[pos_];
    if (close == kNoMatch) return false;
    K after = kindAt(close + 1);
    return after == K::lBrace || after == K::arrow || (isWord(close + 1, "async") &&
                                                       (kindAt(close + 2) == K::lBrace || kindAt(close + 2) == K::arrow || kindAt(close + 2) == K::star)) ||
           (isWord(close + 1, "sync") && kindAt(close + 2) == K::star);
  }

  Expr* parseFunctionLiteral() {
    auto* e = make<FunctionExpr>(offset());
    ++closures_;
    auto* fn = make<FunctionDecl>(offset());
    parseParameters(fn);
    parseFunctionBody(fn, false);
    e->function = fn;
    return e;
  }

  Expr* parsePrimary() {
    Nesting nesting(*this);
    uint32_t at = offset();
    const Token& t = cur();
    switch (t.kind) {
      case K::intLiteral: return parseInt(advance());
      case K::doubleLiteral: {
        advance();
        auto* e = make<DoubleLiteral>(at);
        std::string_view text = textOf(t);
        auto result = std::from_chars(text.data(), text.data() + text.size(), e->value);
        if (result.ec == std::errc::result_out_of_range) e->value = std::numeric_limits<double>::infinity();
        return e;
      }
      case K::stringLiteral:
      case K::stringBegin: return parseStrings();
      case K::kwNull: advance(); return make<NullLiteral>(at);
      case K::kwTrue:
      case K::kwFalse: {
        auto* e = make<BoolLiteral>(at);
        e->value = t.kind == K::kwTrue;
        advance();
        return e;
      }
      case K::kwThis: advance(); return make<ThisExpr>(at);
      case K::kwSuper: advance(); return make<SuperExpr>(at);
      case K::lParen: {
        if (atFunctionLiteral()) return parseFunctionLiteral();
        advance();
        Expr* e = parseExpression();
        expect(K::rParen);
        return e;
      }
      case K::lBracket: return parseList(at, nullptr, false);
      case K::lBrace: return parseMapOrSet(at, {}, false);
      case K::less: {
        auto args = parseTypeArguments();
        if (kind() == K::lBracket) {
          if (args.size() != 1) fail(at, "A list literal takes one type argument");
          return parseList(at, args[0], false);
        }
        if (kind() == K::lBrace) return parseMapOrSet(at, args, false);
        if (kind() == K::lParen) unsupported(at, "A generic function literal");
        failExpected("'[' or '{' after the type arguments");
      }
      case K::kwConst:
      case K::kwNew: {
        bool isConst = t.kind == K::kwConst;
        advance();
        if (isConst && kind() == K::lBracket) return parseList(at, nullptr, true);
        if (isConst && kind() == K::lBrace) return parseMapOrSet(at, {}, true);
        if (isConst && kind() == K::less) {
          auto args = parseTypeArguments();
          if (kind() == K::lBracket && args.size() == 1) return parseList(at, args[0], true);
          if (kind() == K::lBrace) return parseMapOrSet(at, args, true);
          failExpected("'[' or '{' after the type arguments");
        }
        if (kind() != K::identifier) failExpected("a class name");
        return parseConstructorReference();
      }
      case K::identifier: {
        if (atWord("await")) fail(at, "'await' needs an expression to wait for");
        auto* e = make<Identifier>(at);
        e->name = program_.intern(textOf(advance()));
        readThroughPrefix(e);
        // `List<int>.filled(…)`, `Map<String, dynamic>.from(…)`, `Foo<int>(…)`: type arguments are dropped.
        if (kind() == K::less) {
          if (auto after = skipTypeArgumentsBounded(pos_, pos_ + kMaxTypeLookahead);
              after && (kindAt(*after) == K::dot || kindAt(*after) == K::lParen))
            parseTypeArguments();
        }
        return e;
      }
      case K::hash: unsupported(at, "A symbol literal");
      case K::kwSwitch: unsupported(at, "A switch expression");
      case K::kwVoid: fail(at, "'void' can't be used as a value");
      default:
        failExpected("an expression");
    }
  }

  // `math.sqrt`: a name read through an import prefix declared above.
  void readThroughPrefix(Identifier* e) {
    if (kind() != K::dot || kindAt(pos_ + 1) != K::identifier ||
        std::find(prefixes_.begin(), prefixes_.end(), e->name) == prefixes_.end())
      return;
    advance();
    e->prefix = e->name;
    e->hasPrefix = true;
    e->name = expectIdentifier();
  }

  Expr* parseConstructorReference() {
    auto* e = make<Identifier>(offset());
    e->name = expectIdentifier("a class name");
    readThroughPrefix(e);
    if (kind() == K::less) parseTypeArguments();
    if (kind() != K::dot && kind() != K::lParen) failExpected("'(' of the constructor call");
    return e;
  }

  Expr* parseInt(const Token& t) {
    std::string_view text = textOf(t);
    auto* e = make<IntLiteral>(t.offset);
    uint64_t value = 0;
    bool hex = text.size() > 2 && (text[1] == 'x' || text[1] == 'X');
    auto result = hex ? std::from_chars(text.data() + 2, text.data() + text.size(), value, 16)
                      : std::from_chars(text.data(), text.data() + text.size(), value, 10);
    if (result.ec != std::errc()) fail(t.offset, "The integer literal " + std::string(text) + " can't be represented in 64 bits");
    if (!hex && value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
      fail(t.offset, "The integer literal " + std::string(text) + " can't be represented in 64 bits");
    e->value = static_cast<int64_t>(value);  // hexadecimal literals above 2^63 wrap, as the language allows
    return e;
  }
  bool selectorAt(size_t i) const {
    K k = kindAt(i);
    return k == K::dot || k == K::questionDot || k == K::lBracket || k == K::lParen || k == K::bang || k == K::question;
  }

  // Adjacent string literals form one string.
  Expr* parseStrings() {
    uint32_t at = offset();
    std::vector<QString> strings{QString()};
    std::vector<Expr*> parts;
    Nesting nesting(*this);
    while (kind() == K::stringLiteral || kind() == K::stringBegin) {
      if (kind() == K::stringLiteral) {
        strings.back() += lexed_.strings[advance().value];
        continue;
      }
      strings.back() += lexed_.strings[advance().value];
      while (true) {
        parts.push_back(parseExpression());
        if (kind() == K::stringMiddle) {
          strings.push_back(lexed_.strings[advance().value]);
        } else if (kind() == K::stringEnd) {
          strings.push_back(lexed_.strings[advance().value]);
          break;
        } else {
          failExpected("'}' to close the interpolation");
        }
      }
    }
    if (parts.empty()) {
      auto* e = make<StringLiteral>(at);
      e->value = strings[0];
      return e;
    }
    auto* e = make<StringInterpolation>(at);
    e->strings = std::move(strings);
    e->parts = std::move(parts);
    return e;
  }

  Expr* parseList(uint32_t at, const TypeRef* elementType, bool isConst) {
    auto* e = make<ListLiteral>(at);
    e->elementType = elementType;
    e->isConst = isConst;
    expect(K::lBracket);
    while (kind() != K::rBracket) {
      Expr* element = parseElement();
      if (isMapEntry(element)) fail(element->offset, "A list can't hold a map entry");
      e->elements.push_back(element);
      if (!accept(K::comma)) break;
    }
    if (kind() != K::rBracket) failExpected("',' or ']'");
    advance();
    return e;
  }

  static bool isMapEntry(const Expr* e) {
    while (e->kind == NodeKind::ifElement || e->kind == NodeKind::forElement)
      e = e->kind == NodeKind::ifElement ? static_cast<const IfElement*>(e)->then : static_cast<const ForElement*>(e)->body;
    return e->kind == NodeKind::mapEntryElement;
  }
  static bool isSpread(const Expr* e) {
    while (e->kind == NodeKind::ifElement || e->kind == NodeKind::forElement)
      e = e->kind == NodeKind::ifElement ? static_cast<const IfElement*>(e)->then : static_cast<const ForElement*>(e)->body;
    return e->kind == NodeKind::spreadElement;
  }

  Expr* parseMapOrSet(uint32_t at, const std::vector<const TypeRef*>& typeArgs, bool isConst) {
    expect(K::lBrace);
    std::vector<Expr*> elements;
    while (kind() != K::rBrace) {
      elements.push_back(parseElement());
      if (!accept(K::comma)) break;
    }
    if (kind() != K::rBrace) failExpected("',' or '}'");
    advance();
    // A map unless the type arguments or the elements say set; `{}` is a map.
    bool isMap = typeArgs.size() == 2;
    if (typeArgs.size() > 2) fail(at, "A map literal takes two type arguments");
    if (typeArgs.empty()) {
      isMap = true;
      for (const Expr* element : elements) {
        if (isSpread(element)) continue;
        isMap = isMapEntry(element);
        break;
      }
    }
    for (const Expr* element : elements)
      if (!isSpread(element) && isMapEntry(element) != isMap)
        fail(element->offset, isMap ? "A map literal needs 'key: value' entries" : "A set literal can't hold 'key: value' entries");
    if (isMap) {
      auto* e = make<MapLiteral>(at);
      if (typeArgs.size() == 2) {
        e->keyType = typeArgs[0];
        e->valueType = typeArgs[1];
      }
      e->elements = std::move(elements);
      e->isConst = isConst;
      return e;
    }
    auto* e = make<SetLiteral>(at);
    if (typeArgs.size() == 1) e->elementType = typeArgs[0];
    e->elements = std::move(elements);
    e->isConst = isConst;
    return e;
  }

  Expr* parseElement() {
    Nesting nesting(*this);
    uint32_t at = offset();
    if (kind() == K::ellipsis || kind() == K::ellipsisQuestion) {
      auto* e = make<SpreadElement>(at);
      e->nullAware = kind() == K::ellipsisQuestion;
      advance();
      e->value = parseExpression();
      return e;
    }
    if (kind() == K::kwIf) {
      advance();
      auto* e = make<IfElement>(at);
      expect(K::lParen);
      e->condition = parseExpression();
      expect(K::rParen);
      e->then = parseElement();
      if (accept(K::kwElse)) {
        e->otherwise = parseElement();
        if (isMapEntry(e->then) != isMapEntry(e->otherwise) && !isSpread(e->then) && !isSpread(e->otherwise))
          fail(e->otherwise->offset, "Both branches of a collection 'if' must be entries or both values");
      }
      return e;
    }
    if (kind() == K::kwFor) {
      advance();
      auto* e = make<ForElement>(at);
      uint32_t closuresBefore = closures_;
      parseForParts(e->parts);
      e->body = parseElement();
      e->parts.holdsClosure = closures_ != closuresBefore;
      return e;
    }
    Expr* value = parseExpression();
    if (kind() != K::colon) return value;
    advance();
    auto* entry = make<MapEntryElement>(at);
    entry->key = value;
    entry->value = parseExpression();
    return entry;
  }

  struct FunctionContext {
    bool isAsync = false;
    int loops = 0;
    int breakable = 0;
    int catches = 0;
    std::vector<Symbol> labels;
  };

  Program& program_;
  uint16_t file_;
  const SourceFile& source_;
  LexedFile lexed_;
  std::vector<uint32_t> match_;
  size_t pos_ = 0;
  uint32_t closures_ = 0;  // function literals and local functions parsed so far
  int depth_ = 0;
  std::vector<Symbol> prefixes_;  // import prefixes declared so far
  FunctionContext function_;
  int& loops_ = function_.loops;
  int& breakable_ = function_.breakable;
  int& catches_ = function_.catches;
  std::vector<Symbol>& labels_ = function_.labels;
};

}  // namespace

void parseLibrary(Program& program, uint16_t file) { Parser(program, file).parse(); }

}  // namespace kestrun::script
