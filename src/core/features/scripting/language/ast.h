#pragma once
// The syntax tree of a script program. Nodes live in their program's arena and point at each other with
// plain pointers; after compilation the tree is immutable and shared by every run of the program.
// Names are interned: `Symbol` is an index into Program::symbols.
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace kestrun::script {

using Symbol = uint32_t;

enum class NodeKind : uint8_t {
  // Expressions.
  nullLiteral, boolLiteral, intLiteral, doubleLiteral, stringLiteral, stringInterpolation, listLiteral,
  mapLiteral, setLiteral, mapEntryElement, spreadElement, ifElement, forElement, identifier, thisExpr, superExpr,
  propertyGet, indexGet, call, methodCall, unary, prefixUpdate, postfixUpdate, nullAssert, await, binary,
  logical, conditional, assign, isExpr, asExpr, functionExpr, cascade, cascadeReceiver, throwExpr,
  // Statements.
  block, varDecl, exprStmt, ifStmt, forStmt, forInStmt, whileStmt, doStmt, switchStmt, breakStmt, continueStmt,
  returnStmt, tryStmt, rethrowStmt, localFunction, labeledStmt, assertStmt, emptyStmt,
  // Declarations.
  typeRef, function, classDecl,
};

struct Node {
  explicit Node(NodeKind k) : kind(k) {}
  virtual ~Node() = default;
  NodeKind kind;
  uint16_t file = 0;    // index into Program::files
  uint32_t offset = 0;  // byte offset of the node's first token
};

struct Expr : Node {
  using Node::Node;
};
struct Stmt : Node {
  using Node::Node;
};

// A written type. Generics are not reified: arguments are kept for `is`/`as` checks of maps and for
// typed literals only.
struct TypeRef : Node {
  TypeRef() : Node(NodeKind::typeRef) {}
  std::string name;  // "int", "Map", "Foo"; "Function" for function types
  std::vector<const TypeRef*> args;
  bool nullable = false;
  const struct ClassDecl* userClass = nullptr;  // set by the resolver for script classes
};

// Binary and assignment operators.
enum class Op : uint8_t {
  none,  // plain `=`
  add, sub, mul, div, intDiv, mod, shl, shr, ushr, bitAnd, bitOr, bitXor,
  lt, le, gt, ge, eq, ne, ifNull, and_, or_,
  neg, not_, bitNot,  // unary
  inc, dec,           // ++ and --
};

// Where a name points, decided by the resolver.
enum class Binding : uint8_t {
  unresolved,
  local,         // hops environments up, then slot
  global,        // a top-level or static variable: Program-wide global slot
  function,      // a top-level function or static method: `function`
  accessor,      // a top-level or static getter (and/or setter): `function` is the getter, `setter` the setter
  classRef,      // a script class used as a value or constructor: `classDecl`
  member,        // an instance member of the enclosing class, reached through `this`
  builtin,       // a name of the core or an imported library: `builtin` is its index in Program::builtins
};

struct Identifier : Expr {
  Identifier() : Expr(NodeKind::identifier) {}
  Symbol name = 0;
  Symbol prefix = 0;  // `math.sqrt`: the import prefix the name is read through
  bool hasPrefix = false;
  Binding binding = Binding::unresolved;
  uint16_t hops = 0;
  uint16_t slot = 0;
  uint32_t global = 0;  // global slot or builtin index
  const struct FunctionDecl* function = nullptr;
  const struct FunctionDecl* setter = nullptr;
  const struct ClassDecl* classDecl = nullptr;
};

struct NamedArgument {
  Symbol name;
  Expr* value;
};
struct Arguments {
  std::vector<Expr*> positional;
  std::vector<NamedArgument> named;
};

struct NullLiteral : Expr {
  NullLiteral() : Expr(NodeKind::nullLiteral) {}
};
struct BoolLiteral : Expr {
  BoolLiteral() : Expr(NodeKind::boolLiteral) {}
  bool value = false;
};
struct IntLiteral : Expr {
  IntLiteral() : Expr(NodeKind::intLiteral) {}
  int64_t value = 0;
};
struct DoubleLiteral : Expr {
  DoubleLiteral() : Expr(NodeKind::doubleLiteral) {}
  double value = 0;
};
struct StringLiteral : Expr {
  StringLiteral() : Expr(NodeKind::stringLiteral) {}
  QString value;
};
// strings.size() == parts.size() + 1; the text is strings[0] parts[0] strings[1] … .
struct StringInterpolation : Expr {
  StringInterpolation() : Expr(NodeKind::stringInterpolation) {}
  std::vector<QString> strings;
  std::vector<Expr*> parts;
};

// Collection literals hold elements: plain expressions, map entries (maps only), spreads, collection
// `if` and `for`.
struct ListLiteral : Expr {
  ListLiteral() : Expr(NodeKind::listLiteral) {}
  const TypeRef* elementType = nullptr;
  std::vector<Expr*> elements;
  bool isConst = false;
};
struct MapLiteral : Expr {
  MapLiteral() : Expr(NodeKind::mapLiteral) {}
  const TypeRef* keyType = nullptr;
  const TypeRef* valueType = nullptr;
  std::vector<Expr*> elements;
  bool isConst = false;
};
struct SetLiteral : Expr {
  SetLiteral() : Expr(NodeKind::setLiteral) {}
  const TypeRef* elementType = nullptr;
  std::vector<Expr*> elements;
  bool isConst = false;
};
struct MapEntryElement : Expr {
  MapEntryElement() : Expr(NodeKind::mapEntryElement) {}
  Expr* key = nullptr;
  Expr* value = nullptr;
};
struct SpreadElement : Expr {
  SpreadElement() : Expr(NodeKind::spreadElement) {}
  Expr* value = nullptr;
  bool nullAware = false;  // `...?`
};
struct IfElement : Expr {
  IfElement() : Expr(NodeKind::ifElement) {}
  Expr* condition = nullptr;
  Expr* then = nullptr;
  Expr* otherwise = nullptr;
};

struct VariableDecl;
// `for (init; condition; updates)` or `for (variable in iterable)`, shared by the statement and the
// collection element. The loop's variables live in an environment of `envSize` slots made anew for
// every iteration, so closures capture each iteration's values.
struct ForParts {
  bool isForIn = false;
  Stmt* init = nullptr;  // a VarDeclStmt or an ExprStmt, or none
  Expr* condition = nullptr;
  std::vector<Expr*> updates;
  VariableDecl* variable = nullptr;  // for-in with a declared variable
  Expr* target = nullptr;            // for-in assigning an existing variable
  Expr* iterable = nullptr;
  uint16_t envSize = 0;     // 0: the loop's variables live in the enclosing environment
  bool holdsClosure = true;  // a function literal or local function is written inside the loop
};
struct ForElement : Expr {
  ForElement() : Expr(NodeKind::forElement) {}
  ForParts parts;
  Expr* body = nullptr;
};

struct ThisExpr : Expr {
  ThisExpr() : Expr(NodeKind::thisExpr) {}
};
// Only as the target of a member access, index or call: `super.x`, `super[i]`.
struct SuperExpr : Expr {
  SuperExpr() : Expr(NodeKind::superExpr) {}
  const struct ClassDecl* superclass = nullptr;
};

struct PropertyGet : Expr {
  PropertyGet() : Expr(NodeKind::propertyGet) {}
  Expr* target = nullptr;
  Symbol name = 0;
  bool nullAware = false;
};
struct IndexGet : Expr {
  IndexGet() : Expr(NodeKind::indexGet) {}
  Expr* target = nullptr;
  Expr* index = nullptr;
  bool nullAware = false;
};
// Calls a value: a closure, a function, a class (constructor) or an object with `call`.
struct Call : Expr {
  Call() : Expr(NodeKind::call) {}
  Expr* callee = nullptr;
  Arguments arguments;
};
// target.name(arguments): a method, a named constructor or static method of a class, or a function-valued
// property.
struct MethodCall : Expr {
  MethodCall() : Expr(NodeKind::methodCall) {}
  Expr* target = nullptr;
  Symbol name = 0;
  Arguments arguments;
  bool nullAware = false;
};

struct Unary : Expr {
  Unary() : Expr(NodeKind::unary) {}
  Op op = Op::neg;
  Expr* operand = nullptr;
};
// ++x / --x and x++ / x--: `target` is an identifier, property or index.
struct UpdateExpr : Expr {
  UpdateExpr() : Expr(NodeKind::prefixUpdate) {}
  Op op = Op::inc;
  Expr* target = nullptr;
};
struct NullAssert : Expr {
  NullAssert() : Expr(NodeKind::nullAssert) {}
  Expr* operand = nullptr;
};
struct AwaitExpr : Expr {
  AwaitExpr() : Expr(NodeKind::await) {}
  Expr* operand = nullptr;
};
// Arithmetic, bitwise, comparison and equality; `logical` holds &&, || and ?? (short-circuit).
struct Binary : Expr {
  Binary() : Expr(NodeKind::binary) {}
  Op op = Op::add;
  Expr* left = nullptr;
  Expr* right = nullptr;
};
struct Conditional : Expr {
  Conditional() : Expr(NodeKind::conditional) {}
  Expr* condition = nullptr;
  Expr* then = nullptr;
  Expr* otherwise = nullptr;
};
// target op= value; `op` is none for plain assignment, ifNull for ??=.
struct Assign : Expr {
  Assign() : Expr(NodeKind::assign) {}
  Op op = Op::none;
  Expr* target = nullptr;
  Expr* value = nullptr;
};
struct IsExpr : Expr {
  IsExpr() : Expr(NodeKind::isExpr) {}
  Expr* operand = nullptr;
  const TypeRef* type = nullptr;
  bool negated = false;
};
struct AsExpr : Expr {
  AsExpr() : Expr(NodeKind::asExpr) {}
  Expr* operand = nullptr;
  const TypeRef* type = nullptr;
};
struct FunctionExpr : Expr {
  FunctionExpr() : Expr(NodeKind::functionExpr) {}
  struct FunctionDecl* function = nullptr;
};
// target..a()..b = 1: each section reaches the target through a CascadeReceiver.
struct Cascade : Expr {
  Cascade() : Expr(NodeKind::cascade) {}
  Expr* target = nullptr;
  std::vector<Expr*> sections;
  bool nullAware = false;  // `?..` on the first section
};
struct CascadeReceiver : Expr {
  CascadeReceiver() : Expr(NodeKind::cascadeReceiver) {}
};
struct ThrowExpr : Expr {
  ThrowExpr() : Expr(NodeKind::throwExpr) {}
  Expr* value = nullptr;
};

// ---- Statements.

struct Block : Stmt {
  Block() : Stmt(NodeKind::block) {}
  std::vector<Stmt*> statements;
  uint16_t envSize = 0;      // 0: the block makes no environment (it declares nothing, or no closure can capture its names)
  bool holdsClosure = true;  // a function literal or local function is written inside the block
};

struct VariableDecl {
  Symbol name = 0;
  uint32_t offset = 0;
  const TypeRef* type = nullptr;
  Expr* initializer = nullptr;
  bool isFinal = false;
  bool isConst = false;
  bool isLate = false;
  uint16_t slot = 0;     // in its environment (locals)
  uint32_t global = 0;   // global slot (top-level and static variables)
};
struct VarDeclStmt : Stmt {
  VarDeclStmt() : Stmt(NodeKind::varDecl) {}
  std::vector<VariableDecl*> variables;
};
struct ExprStmt : Stmt {
  ExprStmt() : Stmt(NodeKind::exprStmt) {}
  Expr* expression = nullptr;
};
struct IfStmt : Stmt {
  IfStmt() : Stmt(NodeKind::ifStmt) {}
  Expr* condition = nullptr;
  Stmt* then = nullptr;
  Stmt* otherwise = nullptr;
};
struct ForStmt : Stmt {
  ForStmt() : Stmt(NodeKind::forStmt) {}
  ForParts parts;
  Stmt* body = nullptr;
};
struct WhileStmt : Stmt {
  WhileStmt() : Stmt(NodeKind::whileStmt) {}
  Expr* condition = nullptr;
  Stmt* body = nullptr;
};
struct DoStmt : Stmt {
  DoStmt() : Stmt(NodeKind::doStmt) {}
  Stmt* body = nullptr;
  Expr* condition = nullptr;
};
struct SwitchCase {
  std::vector<Expr*> labels;  // empty for `default`
  Block* body = nullptr;      // an empty body falls through to the next case
  bool isDefault = false;
};
struct SwitchStmt : Stmt {
  SwitchStmt() : Stmt(NodeKind::switchStmt) {}
  Expr* subject = nullptr;
  std::vector<SwitchCase> cases;
};
// `label` is 0 without a label; otherwise the labelled statement's symbol.
struct JumpStmt : Stmt {
  JumpStmt() : Stmt(NodeKind::breakStmt) {}
  Symbol label = 0;
  bool hasLabel = false;
};
struct ReturnStmt : Stmt {
  ReturnStmt() : Stmt(NodeKind::returnStmt) {}
  Expr* value = nullptr;
};
struct CatchClause {
  const TypeRef* onType = nullptr;  // none: catches everything
  Symbol exceptionName = 0;
  Symbol stackTraceName = 0;
  bool hasException = false;
  bool hasStackTrace = false;
  uint16_t envSize = 0;  // exception in slot 0, stack trace in slot 1
  Block* body = nullptr;
};
struct TryStmt : Stmt {
  TryStmt() : Stmt(NodeKind::tryStmt) {}
  Block* body = nullptr;
  std::vector<CatchClause> catches;
  Block* finallyBlock = nullptr;
};
struct RethrowStmt : Stmt {
  RethrowStmt() : Stmt(NodeKind::rethrowStmt) {}
};
struct LocalFunction : Stmt {
  LocalFunction() : Stmt(NodeKind::localFunction) {}
  struct FunctionDecl* function = nullptr;
  uint16_t slot = 0;
};
struct LabeledStmt : Stmt {
  LabeledStmt() : Stmt(NodeKind::labeledStmt) {}
  std::vector<Symbol> labels;
  Stmt* body = nullptr;
};
struct AssertStmt : Stmt {
  AssertStmt() : Stmt(NodeKind::assertStmt) {}
  Expr* condition = nullptr;
  Expr* message = nullptr;
};
struct EmptyStmt : Stmt {
  EmptyStmt() : Stmt(NodeKind::emptyStmt) {}
};

// ---- Declarations.

enum class ParameterKind : uint8_t { positional, optionalPositional, named };

struct Parameter {
  Symbol name = 0;
  uint32_t offset = 0;
  ParameterKind kind = ParameterKind::positional;
  const TypeRef* type = nullptr;
  Expr* defaultValue = nullptr;
  bool required = false;     // `required` named parameter
  bool fieldFormal = false;  // `this.x`: sets the field before the initializer list runs
  uint16_t slot = 0;
};

// In a constructor's initializer list.
struct Initializer {
  enum class Kind : uint8_t { field, superCall, redirect, assertion } kind = Kind::field;
  uint32_t offset = 0;
  Symbol name = 0;        // the field, or the named constructor (0 with hasName false: the unnamed one)
  bool hasName = false;
  Expr* value = nullptr;  // field value or assertion condition
  Expr* message = nullptr;
  Arguments arguments;
  const struct FunctionDecl* target = nullptr;  // the constructor called, set by the resolver
};

struct FunctionDecl : Node {
  FunctionDecl() : Node(NodeKind::function) {}
  Symbol name = 0;  // 0 for function literals
  bool hasName = false;
  const TypeRef* returnType = nullptr;
  std::vector<Parameter> parameters;
  int requiredPositional = 0;  // positional parameters before `[`
  int positionalCount = 0;     // all positional parameters
  Block* body = nullptr;       // a block body, or
  Expr* arrowBody = nullptr;   // an `=>` body; neither: abstract
  bool isAsync = false;
  bool isGetter = false;
  bool isSetter = false;
  bool isStatic = false;
  bool isOperator = false;
  bool isConstructor = false;
  bool isFactory = false;
  std::vector<Initializer> initializers;
  const struct ClassDecl* owner = nullptr;  // the class of a member
  uint16_t envSize = 0;  // parameters and the body's own locals
  uint32_t endOffset = 0;
};

struct FieldDecl {
  VariableDecl* variable = nullptr;
  bool isStatic = false;
  uint16_t slot = 0;  // in the instance (instance fields)
};

struct ClassDecl : Node {
  ClassDecl() : Node(NodeKind::classDecl) {}
  Symbol name = 0;
  bool isAbstract = false;
  bool isEnum = false;
  const TypeRef* superType = nullptr;
  std::vector<const TypeRef*> interfaces;
  const ClassDecl* superclass = nullptr;  // a script class; none when it extends Object or a core type
  std::vector<FieldDecl> fields;
  std::vector<FunctionDecl*> constructors;
  std::vector<FunctionDecl*> members;  // methods, getters, setters, operators, static or not
  std::vector<Symbol> enumValues;
  uint32_t enumGlobal = 0;  // first global slot of the enum's values

  // Filled by the resolver, inherited members included.
  uint16_t fieldCount = 0;
  std::vector<const FieldDecl*> instanceFields;  // by slot, superclass fields first
  std::unordered_map<Symbol, uint16_t> fieldSlots;
  std::unordered_map<Symbol, const FunctionDecl*> methods;  // instance methods and operators
  std::unordered_map<Symbol, const FunctionDecl*> getters;
  std::unordered_map<Symbol, const FunctionDecl*> setters;
  std::unordered_map<Symbol, const FunctionDecl*> staticMembers;  // static methods and accessors
  std::unordered_map<Symbol, const VariableDecl*> staticFields;
  std::unordered_map<Symbol, const FunctionDecl*> constructorsByName;  // unnamed constructor under symbol 0

  bool isSubclassOf(const ClassDecl* other) const {
    for (const ClassDecl* c = this; c; c = c->superclass)
      if (c == other) return true;
    return false;
  }
};

}  // namespace kestrun::script
