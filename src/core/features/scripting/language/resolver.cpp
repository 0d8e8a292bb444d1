#include "core/features/scripting/language/resolver.h"

#include <optional>
#include <unordered_set>

namespace kestrun::script {
namespace {

struct LocalName {
  uint16_t slot = 0;
  bool isFinal = false;
};

// A lexical scope. Scopes that own an environment at run time count as one hop.
struct Scope {
  Scope* parent = nullptr;
  bool ownsEnvironment = false;
  uint16_t* size = nullptr;  // slot counter of the environment this scope declares into
  std::unordered_map<Symbol, LocalName> names;
};

enum class MemberContext { none, instance, staticMember };

class Resolver {
 public:
  Resolver(Program& program, const CompileOptions& options) : program_(program), options_(options) {}

  void run() {
    for (Library& library : program_.libraries) declareTopLevel(library);
    for (Library& library : program_.libraries) {
      beginLibrary(library);
      for (ClassDecl* cls : library.classes) linkClass(cls);
    }
    for (Library& library : program_.libraries)
      for (ClassDecl* cls : library.classes) buildMembers(cls);
    for (Library& library : program_.libraries) {
      beginLibrary(library);
      for (VarDeclStmt* stmt : library.variables)
        for (VariableDecl* v : stmt->variables)
          if (v->initializer) resolveDetached(v->initializer, nullptr, MemberContext::none);
      for (FunctionDecl* fn : library.functions) resolveFunction(fn, nullptr, MemberContext::none);
      for (ClassDecl* cls : library.classes) resolveClass(cls);
    }
  }

 private:
  [[noreturn]] void fail(const Node& node, std::string message) { fail(node.file, node.offset, std::move(message)); }
  [[noreturn]] void fail(uint16_t file, uint32_t offset, std::string message) {
    const SourceFile& source = program_.files[file];
    throw CompileError(source.uri(), source.locate(offset), std::move(message));
  }
  const std::string& name(Symbol s) const { return program_.name(s); }

  // ---- Libraries and top-level names.

  void declareTopLevel(Library& library) {
    auto declare = [&](Symbol symbol, TopLevelName entry, const Node& at) {
      auto [it, inserted] = library.names.emplace(symbol, entry);
      if (inserted) return;
      TopLevelName& existing = it->second;
      // A getter and a setter share a name.
      if (existing.binding == Binding::accessor && entry.binding == Binding::accessor &&
          !(existing.function && entry.function) && !(existing.setter && entry.setter)) {
        if (entry.function) existing.function = entry.function;
        if (entry.setter) existing.setter = entry.setter;
        return;
      }
      fail(at, "The name '" + name(symbol) + "' is already defined");
    };
    for (FunctionDecl* fn : library.functions) {
      TopLevelName entry;
      if (fn->isGetter || fn->isSetter) {
        entry.binding = Binding::accessor;
        (fn->isGetter ? entry.function : entry.setter) = fn;
      } else {
        entry.binding = Binding::function;
        entry.function = fn;
      }
      declare(fn->name, entry, *fn);
    }
    for (VarDeclStmt* stmt : library.variables) {
      for (VariableDecl* v : stmt->variables) {
        v->global = addGlobal(GlobalSlot{v});
        TopLevelName entry;
        entry.binding = Binding::global;
        entry.global = v->global;
        declare(v->name, entry, *stmt);
      }
    }
    for (ClassDecl* cls : library.classes) {
      TopLevelName entry;
      entry.binding = Binding::classRef;
      entry.classDecl = cls;
      declare(cls->name, entry, *cls);
    }
  }

  uint32_t addGlobal(GlobalSlot slot) {
    program_.globals.push_back(slot);
    return static_cast<uint32_t>(program_.globals.size() - 1);
  }

  const Library* scriptLibrary(const std::string& uri) const {
    for (const Library& l : program_.libraries)
      if (l.uri == uri) return &l;
    return nullptr;
  }

  // Sets up what the library sees: its own names, the public names of imported script files, dart:core
  // and the imported core libraries (directly or through a prefix).
  void beginLibrary(const Library& library) {
    library_ = &library;
    importedScripts_.clear();
    builtinNames_.clear();
    prefixes_.clear();
    addBuiltins("dart:core", builtinNames_);
    for (const Import& import : library.imports) {
      bool isCore = options_.libraries.count(import.uri) > 0;
      const Library* script = isCore ? nullptr : scriptLibrary(import.uri);
      if (!isCore && !script) {
        std::string kind = import.uri.rfind("dart:", 0) == 0 ? "The library '" : "The import '";
        fail(library.file, import.offset, kind + import.uri + "' is not available to scripts");
      }
      if (import.hasPrefix) {
        Prefix& prefix = prefixes_[import.prefix];
        if (script) prefix.scripts.push_back(script);
        else addBuiltins(import.uri, prefix.builtins);
      } else if (script) {
        if (script != &library) importedScripts_.push_back(script);
      } else {
        addBuiltins(import.uri, builtinNames_);
      }
    }
  }

  void addBuiltins(const std::string& uri, std::unordered_set<std::string>& into) {
    auto it = options_.libraries.find(uri);
    if (it != options_.libraries.end()) into.insert(it->second.begin(), it->second.end());
  }

  uint32_t builtinIndex(const std::string& text) {
    auto [it, inserted] = builtinIndex_.emplace(text, static_cast<uint32_t>(program_.builtins.size()));
    if (inserted) program_.builtins.push_back(text);
    return it->second;
  }

  // A top-level name as the current library sees it.
  const TopLevelName* findTopLevel(Symbol symbol) const {
    if (auto it = library_->names.find(symbol); it != library_->names.end()) return &it->second;
    const std::string& text = program_.name(symbol);
    if (!text.empty() && text[0] == '_') return nullptr;
    for (const Library* script : importedScripts_)
      if (auto it = script->names.find(symbol); it != script->names.end()) return &it->second;
    return nullptr;
  }

  const ClassDecl* findClass(Symbol symbol) const {
    const TopLevelName* entry = findTopLevel(symbol);
    return entry && entry->binding == Binding::classRef ? entry->classDecl : nullptr;
  }

  // ---- Classes.

  void linkClass(ClassDecl* cls) {
    if (cls->superType) {
      const std::string& superName = cls->superType->name;
      auto symbol = program_.findSymbol(superName);
      const ClassDecl* superclass = symbol ? findClass(*symbol) : nullptr;
      if (!superclass && superName != "Object")
        fail(*cls->superType, "Only script classes can be extended ('" + superName + "' is not one)");
      cls->superclass = superclass;
      if (superclass && superclass->isEnum) fail(*cls->superType, "An enum can't be extended");
    }
    for (const ClassDecl* c = cls->superclass; c; c = c->superclass)
      if (c == cls) fail(*cls, "The class '" + name(cls->name) + "' extends itself");
  }

  // Member tables, superclass first (each class is built once).
  void buildMembers(ClassDecl* cls) {
    if (built_.count(cls)) return;
    built_.insert(cls);
    if (cls->superclass) {
      auto* superclass = const_cast<ClassDecl*>(cls->superclass);
      buildMembers(superclass);
      cls->instanceFields = superclass->instanceFields;
      cls->fieldSlots = superclass->fieldSlots;
      cls->methods = superclass->methods;
      cls->getters = superclass->getters;
      cls->setters = superclass->setters;
    }
    if (cls->isEnum) {
      cls->enumGlobal = static_cast<uint32_t>(program_.globals.size());
      for (size_t i = 0; i < cls->enumValues.size(); ++i) addGlobal(GlobalSlot{nullptr, cls, static_cast<int>(i)});
    }
    std::unordered_set<Symbol> own;
    auto claim = [&](Symbol symbol, const Node& at) {
      if (!own.insert(symbol).second) fail(at, "The name '" + name(symbol) + "' is already defined in the class");
    };
    for (FieldDecl& field : cls->fields) {
      if (field.isStatic) {
        claim(field.variable->name, *cls);
        field.variable->global = addGlobal(GlobalSlot{field.variable});
        cls->staticFields[field.variable->name] = field.variable;
        continue;
      }
      claim(field.variable->name, *cls);
      auto existing = cls->fieldSlots.find(field.variable->name);
      if (existing != cls->fieldSlots.end()) {
        field.slot = existing->second;  // a field of the same name replaces the inherited one's storage
      } else {
        field.slot = static_cast<uint16_t>(cls->instanceFields.size());
        cls->fieldSlots[field.variable->name] = field.slot;
        cls->instanceFields.push_back(&field);
      }
      if (field.slot < cls->instanceFields.size()) cls->instanceFields[field.slot] = &field;
      cls->getters.erase(field.variable->name);
      cls->setters.erase(field.variable->name);
      cls->methods.erase(field.variable->name);
    }
    cls->fieldCount = static_cast<uint16_t>(cls->instanceFields.size());
    for (FunctionDecl* fn : cls->members) {
      if (fn->isStatic) {
        auto it = cls->staticMembers.find(fn->name);
        bool pairsAccessor = it != cls->staticMembers.end() && (it->second->isGetter != fn->isGetter) &&
                             (it->second->isGetter || it->second->isSetter) && (fn->isGetter || fn->isSetter);
        if (!pairsAccessor) claim(fn->name, *fn);
        if (fn->isSetter) staticSetters_[cls][fn->name] = fn;
        else cls->staticMembers[fn->name] = fn;
        continue;
      }
      if (fn->isGetter || fn->isSetter) {
        bool pairs = (fn->isGetter ? cls->setters : cls->getters).count(fn->name) && own.count(fn->name);
        if (!pairs) claim(fn->name, *fn);
        (fn->isGetter ? cls->getters : cls->setters)[fn->name] = fn;
        if (cls->fieldSlots.count(fn->name) && !ownsField(cls, fn->name)) {
          // An accessor overriding an inherited field: reads and writes go through the accessor.
        }
        cls->methods.erase(fn->name);
      } else {
        claim(fn->name, *fn);
        cls->methods[fn->name] = fn;
        cls->getters.erase(fn->name);
      }
    }
    for (FunctionDecl* ctor : cls->constructors) {
      Symbol key = ctor->hasName ? ctor->name : 0;
      if (!cls->constructorsByName.emplace(key, ctor).second)
        fail(*ctor, "The constructor '" + name(cls->name) + (ctor->hasName ? "." + name(ctor->name) : "") + "' is already defined");
      if (ctor->hasName && own.count(ctor->name) && cls->staticMembers.count(ctor->name))
        fail(*ctor, "The name '" + name(ctor->name) + "' is already defined in the class");
    }
  }

  bool ownsField(const ClassDecl* cls, Symbol symbol) const {
    for (const FieldDecl& f : cls->fields)
      if (!f.isStatic && f.variable->name == symbol) return true;
    return false;
  }

  // Is `symbol` an instance member of the class or its superclasses?
  bool isInstanceMember(const ClassDecl* cls, Symbol symbol) const {
    if (cls->fieldSlots.count(symbol) || cls->methods.count(symbol) || cls->getters.count(symbol) || cls->setters.count(symbol))
      return true;
    const std::string& text = name(symbol);
    return text == "toString" || text == "hashCode" || text == "runtimeType" || text == "noSuchMethod";
  }

  const FunctionDecl* staticSetter(const ClassDecl* cls, Symbol symbol) const {
    auto it = staticSetters_.find(cls);
    if (it == staticSetters_.end()) return nullptr;
    auto s = it->second.find(symbol);
    return s == it->second.end() ? nullptr : s->second;
  }

  void resolveClass(ClassDecl* cls) {
    buildMembers(cls);
    if (cls->isEnum) return;
    const ClassDecl* saved = class_;
    class_ = cls;
    for (FieldDecl& field : cls->fields)
      if (field.variable->initializer)
        resolveDetached(field.variable->initializer, cls, field.isStatic ? MemberContext::staticMember : MemberContext::instance);
    for (FunctionDecl* ctor : cls->constructors) resolveConstructor(ctor, cls);
    for (FunctionDecl* fn : cls->members)
      resolveFunction(fn, cls, fn->isStatic ? MemberContext::staticMember : MemberContext::instance);
    class_ = saved;
  }

  const FunctionDecl* findConstructor(const ClassDecl* cls, const Initializer& init, const Node& at) {
    auto it = cls->constructorsByName.find(init.hasName ? init.name : 0);
    if (it != cls->constructorsByName.end()) return it->second;
    if (!init.hasName && cls->constructors.empty()) return nullptr;  // the implicit constructor
    fail(at.file, init.offset, "The class '" + name(cls->name) + "' has no constructor '" +
                                   (init.hasName ? name(init.name) : name(cls->name)) + "'");
  }

  void resolveConstructor(FunctionDecl* ctor, ClassDecl* cls) {
    Scope scope;
    beginFunction(ctor, scope, nullptr, ctor->isFactory ? MemberContext::staticMember : MemberContext::instance);
    std::vector<Symbol> fieldFormals;
    for (Parameter& p : ctor->parameters) {
      if (p.fieldFormal) {
        if (ctor->isFactory) fail(ctor->file, p.offset, "A factory constructor can't have 'this.' parameters");
        if (!ownsField(cls, p.name) && !cls->fieldSlots.count(p.name))
          fail(ctor->file, p.offset, "'" + name(p.name) + "' is not a field of '" + name(cls->name) + "'");
        fieldFormals.push_back(p.name);
      }
    }
    for (Initializer& init : ctor->initializers) {
      switch (init.kind) {
        case Initializer::Kind::field:
          if (!ownsField(cls, init.name))
            fail(ctor->file, init.offset, "'" + name(init.name) + "' is not a field of '" + name(cls->name) + "'");
          resolveExpr(init.value);
          break;
        case Initializer::Kind::assertion:
          resolveExpr(init.value);
          if (init.message) resolveExpr(init.message);
          break;
        case Initializer::Kind::superCall:
          if (!cls->superclass) {
            if (init.hasName || !init.arguments.positional.empty() || !init.arguments.named.empty())
              fail(ctor->file, init.offset, "The class '" + name(cls->name) + "' has no superclass constructor to call");
          } else {
            init.target = findConstructor(cls->superclass, init, *ctor);
          }
          resolveArguments(init.arguments);
          break;
        case Initializer::Kind::redirect:
          init.target = findConstructor(cls, init, *ctor);
          if (init.target == ctor) fail(ctor->file, init.offset, "A constructor can't redirect to itself");
          resolveArguments(init.arguments);
          break;
      }
    }
    // In the body a field formal's name means the field again.
    for (Symbol formal : fieldFormals) scope.names.erase(formal);
    resolveBody(ctor);
    endFunction();
  }

  // ---- Functions.

  struct FunctionState {
    Scope* scope;
    MemberContext context;
    const FunctionDecl* function;
  };

  // Declares the parameters (their defaults are resolved outside, as they are constants).
  void beginFunction(FunctionDecl* fn, Scope& scope, Scope* parent, MemberContext context) {
    for (Parameter& p : fn->parameters)
      if (p.defaultValue) resolveExpr(p.defaultValue);
    stack_.push_back(FunctionState{scope_, context_, function_});
    scope.parent = parent;
    scope.ownsEnvironment = true;
    scope.size = &fn->envSize;
    scope_ = &scope;
    context_ = context;
    function_ = fn;
    for (Parameter& p : fn->parameters) p.slot = declare(p.name, fn->file, p.offset, false);
  }
  void endFunction() {
    scope_ = stack_.back().scope;
    context_ = stack_.back().context;
    function_ = stack_.back().function;
    stack_.pop_back();
  }

  void resolveBody(FunctionDecl* fn) {
    if (fn->body) resolveStatements(fn->body->statements);  // the body's locals share the function's environment
    if (fn->arrowBody) resolveExpr(fn->arrowBody);
  }

  void resolveFunction(FunctionDecl* fn, const ClassDecl* cls, MemberContext context) {
    (void)cls;
    Scope scope;
    beginFunction(fn, scope, nullptr, context);
    resolveBody(fn);
    endFunction();
  }

  // An initializer of a top-level variable or a field: no enclosing locals.
  void resolveDetached(Expr* e, const ClassDecl* cls, MemberContext context) {
    const ClassDecl* savedClass = class_;
    Scope* savedScope = scope_;
    MemberContext savedContext = context_;
    const FunctionDecl* savedFunction = function_;
    class_ = cls;
    scope_ = nullptr;
    context_ = context;
    function_ = nullptr;
    resolveExpr(e);
    class_ = savedClass;
    scope_ = savedScope;
    context_ = savedContext;
    function_ = savedFunction;
  }

  uint16_t declare(Symbol symbol, uint16_t file, uint32_t offset, bool isFinal) {
    Scope* target = scope_;
    if (target->names.count(symbol)) fail(file, offset, "'" + name(symbol) + "' is already declared in this scope");
    if (*target->size == UINT16_MAX) fail(file, offset, "Too many local variables");
    uint16_t slot = (*target->size)++;
    target->names[symbol] = LocalName{slot, isFinal};
    return slot;
  }

  // ---- Statements.

  static bool declaresNames(const std::vector<Stmt*>& statements) {
    for (const Stmt* s : statements)
      if (s->kind == NodeKind::varDecl || s->kind == NodeKind::localFunction) return true;
    return false;
  }

  // A nested scope. It needs an environment of its own (one per entry, or per loop iteration) only when
  // a closure written inside it can capture its names; otherwise its names take fresh slots in the
  // enclosing environment, which saves making an environment each time the block runs.
  void openScope(Scope& scope, uint16_t* ownSize, bool holdsClosure) {
    scope.parent = scope_;
    scope.ownsEnvironment = holdsClosure || !scope_;
    scope.size = scope.ownsEnvironment ? ownSize : scope_->size;
    scope_ = &scope;
  }

  void resolveBlock(Block* block) {
    if (!declaresNames(block->statements)) {
      resolveStatements(block->statements);
      return;
    }
    Scope scope;
    openScope(scope, &block->envSize, block->holdsClosure);
    resolveStatements(block->statements);
    scope_ = scope.parent;
  }

  void resolveStatements(const std::vector<Stmt*>& statements) {
    for (Stmt* s : statements) resolveStmt(s);
  }

  void resolveVariables(VarDeclStmt* stmt) {
    for (VariableDecl* v : stmt->variables) {
      if (v->initializer) resolveExpr(v->initializer);
      v->slot = declare(v->name, stmt->file, v->offset, v->isFinal);
    }
  }

  void resolveStmt(Stmt* s) {
    switch (s->kind) {
      case NodeKind::block: return resolveBlock(static_cast<Block*>(s));
      case NodeKind::varDecl: return resolveVariables(static_cast<VarDeclStmt*>(s));
      case NodeKind::exprStmt: return resolveExpr(static_cast<ExprStmt*>(s)->expression);
      case NodeKind::ifStmt: {
        auto* stmt = static_cast<IfStmt*>(s);
        resolveExpr(stmt->condition);
        resolveStmt(stmt->then);
        if (stmt->otherwise) resolveStmt(stmt->otherwise);
        return;
      }
      case NodeKind::forStmt: {
        auto* stmt = static_cast<ForStmt*>(s);
        resolveFor(stmt->parts, *stmt, [&] { resolveStmt(stmt->body); });
        return;
      }
      case NodeKind::whileStmt: {
        auto* stmt = static_cast<WhileStmt*>(s);
        resolveExpr(stmt->condition);
        resolveStmt(stmt->body);
        return;
      }
      case NodeKind::doStmt: {
        auto* stmt = static_cast<DoStmt*>(s);
        resolveStmt(stmt->body);
        resolveExpr(stmt->condition);
        return;
      }
      case NodeKind::switchStmt: {
        auto* stmt = static_cast<SwitchStmt*>(s);
        resolveExpr(stmt->subject);
        for (SwitchCase& c : stmt->cases) {
          for (Expr* label : c.labels) resolveExpr(label);
          resolveBlock(c.body);
        }
        return;
      }
      case NodeKind::returnStmt: {
        auto* stmt = static_cast<ReturnStmt*>(s);
        if (stmt->value) resolveExpr(stmt->value);
        return;
      }
      case NodeKind::tryStmt: {
        auto* stmt = static_cast<TryStmt*>(s);
        resolveBlock(stmt->body);
        for (CatchClause& c : stmt->catches) {
          if (c.onType) resolveType(const_cast<TypeRef*>(c.onType));
          if (!c.hasException) {
            resolveBlock(c.body);
            continue;
          }
          Scope scope;
          scope.parent = scope_;
          scope.ownsEnvironment = true;
          scope.size = &c.envSize;
          scope_ = &scope;
          declare(c.exceptionName, s->file, s->offset, true);
          if (c.hasStackTrace) declare(c.stackTraceName, s->file, s->offset, true);
          resolveBlock(c.body);
          scope_ = scope.parent;
        }
        if (stmt->finallyBlock) resolveBlock(stmt->finallyBlock);
        return;
      }
      case NodeKind::localFunction: {
        auto* stmt = static_cast<LocalFunction*>(s);
        stmt->slot = declare(stmt->function->name, s->file, s->offset, true);
        resolveNested(stmt->function);
        return;
      }
      case NodeKind::labeledStmt: return resolveStmt(static_cast<LabeledStmt*>(s)->body);
      case NodeKind::assertStmt: {
        auto* stmt = static_cast<AssertStmt*>(s);
        resolveExpr(stmt->condition);
        if (stmt->message) resolveExpr(stmt->message);
        return;
      }
      default:
        return;  // break, continue, rethrow, empty
    }
  }

  // A loop that declares variables gets an environment per iteration when closures can capture them.
  template <class Body>
  void resolveFor(ForParts& parts, const Node& at, Body body) {
    if (parts.isForIn) resolveExpr(parts.iterable);  // the iterable can't see the loop variable
    bool declares = parts.isForIn ? parts.variable != nullptr : parts.init && parts.init->kind == NodeKind::varDecl;
    Scope scope;
    if (declares) openScope(scope, &parts.envSize, parts.holdsClosure);
    if (parts.isForIn) {
      if (parts.variable) parts.variable->slot = declare(parts.variable->name, at.file, parts.variable->offset, parts.variable->isFinal);
      else resolveAssignTarget(parts.target);
    } else {
      if (parts.init) resolveStmt(parts.init);
      if (parts.condition) resolveExpr(parts.condition);
      for (Expr* update : parts.updates) resolveExpr(update);
    }
    body();
    if (declares) scope_ = scope.parent;
  }

  // ---- Expressions.

  void resolveNested(FunctionDecl* fn) {
    Scope scope;
    MemberContext context = context_;
    beginFunction(fn, scope, scope_, context);
    resolveBody(fn);
    endFunction();
  }

  // Hops count the environments between the use and the declaring scope.
  std::optional<std::pair<uint16_t, LocalName>> lookupLocal(Symbol symbol) {
    uint16_t hops = 0;
    for (Scope* s = scope_; s; s = s->parent) {
      if (auto it = s->names.find(symbol); it != s->names.end()) return std::make_pair(hops, it->second);
      if (s->ownsEnvironment) ++hops;
    }
    return std::nullopt;
  }

  void resolveIdentifier(Identifier* id, bool forWrite) {
    if (id->hasPrefix) return resolvePrefixed(id);
    if (auto local = lookupLocal(id->name)) {
      id->binding = Binding::local;
      id->hops = local->first;
      id->slot = local->second.slot;
      if (forWrite && local->second.isFinal) fail(*id, "The final variable '" + name(id->name) + "' can't be assigned");
      return;
    }
    for (const ClassDecl* c = class_; c; c = c->superclass) {
      if (c->staticFields.count(id->name)) {
        const VariableDecl* v = c->staticFields.at(id->name);
        id->binding = Binding::global;
        id->global = v->global;
        if (forWrite && v->isFinal) fail(*id, "The final field '" + name(id->name) + "' can't be assigned");
        return;
      }
      const FunctionDecl* setter = staticSetter(c, id->name);
      if (auto it = c->staticMembers.find(id->name); it != c->staticMembers.end() || setter) {
        const FunctionDecl* fn = it != c->staticMembers.end() ? it->second : nullptr;
        if (fn && !fn->isGetter) {
          id->binding = Binding::function;
          id->function = fn;
          if (forWrite) fail(*id, "The method '" + name(id->name) + "' can't be assigned");
        } else {
          id->binding = Binding::accessor;
          id->function = fn;
          id->setter = setter;
        }
        return;
      }
      if (c == class_ && isInstanceMember(c, id->name)) {
        if (context_ != MemberContext::instance)
          fail(*id, "The instance member '" + name(id->name) + "' can't be used in a static context");
        id->binding = Binding::member;
        return;
      }
    }
    if (const TopLevelName* entry = findTopLevel(id->name)) {
      bindTopLevel(id, *entry, forWrite);
      return;
    }
    const std::string& text = name(id->name);
    if (builtinNames_.count(text)) {
      if (forWrite) fail(*id, "The library name '" + text + "' can't be assigned");
      id->binding = Binding::builtin;
      id->global = builtinIndex(text);
      return;
    }
    if (prefixes_.count(id->name)) fail(*id, "The import prefix '" + text + "' must be followed by '.' and a name");
    fail(*id, "Undefined name '" + text + "'");
  }

  void bindTopLevel(Identifier* id, const TopLevelName& entry, bool forWrite) {
    id->binding = entry.binding;
    id->global = entry.global;
    id->function = entry.function;
    id->setter = entry.setter;
    id->classDecl = entry.classDecl;
    if (!forWrite) {
      if (entry.binding == Binding::accessor && !entry.function)
        fail(*id, "There is no getter '" + name(id->name) + "', only a setter");
      return;
    }
    switch (entry.binding) {
      case Binding::global:
        if (program_.globals[entry.global].variable->isFinal)
          fail(*id, "The final variable '" + name(id->name) + "' can't be assigned");
        return;
      case Binding::accessor:
        if (!entry.setter) fail(*id, "There is no setter '" + name(id->name) + "'");
        return;
      case Binding::function: fail(*id, "The function '" + name(id->name) + "' can't be assigned");
      default: fail(*id, "The name '" + name(id->name) + "' can't be assigned");
    }
  }

  void resolvePrefixed(Identifier* id) {
    auto it = prefixes_.find(id->prefix);
    if (it == prefixes_.end()) fail(*id, "Undefined import prefix '" + name(id->prefix) + "'");
    for (const Library* script : it->second.scripts)
      if (auto entry = script->names.find(id->name); entry != script->names.end() && name(id->name)[0] != '_')
        return bindTopLevel(id, entry->second, false);
    const std::string& text = name(id->name);
    if (it->second.builtins.count(text)) {
      id->binding = Binding::builtin;
      id->global = builtinIndex(text);
      return;
    }
    fail(*id, "Undefined name '" + name(id->prefix) + "." + text + "'");
  }

  void resolveType(TypeRef* type) {
    std::string_view text = type->name;
    static const std::unordered_set<std::string_view> always = {"dynamic", "void", "Object", "Null", "Never", "Function"};
    if (always.count(text)) return;
    auto dot = text.find('.');
    if (dot != std::string_view::npos) {
      auto prefix = program_.findSymbol(text.substr(0, dot));
      auto it = prefix ? prefixes_.find(*prefix) : prefixes_.end();
      std::string member(text.substr(dot + 1));
      if (it != prefixes_.end()) {
        if (it->second.builtins.count(member)) return;
        auto symbol = program_.findSymbol(member);
        for (const Library* script : it->second.scripts)
          if (auto entry = symbol ? script->names.find(*symbol) : script->names.end();
              entry != script->names.end() && entry->second.binding == Binding::classRef) {
            type->userClass = entry->second.classDecl;
            return;
          }
      }
      fail(*type, "Undefined type '" + type->name + "'");
    }
    if (auto symbol = program_.findSymbol(text)) {
      if (const ClassDecl* cls = findClass(*symbol)) {
        type->userClass = cls;
        return;
      }
    }
    if (builtinNames_.count(type->name)) return;
    fail(*type, "Undefined type '" + type->name + "'");
  }

  void resolveArguments(Arguments& args) {
    for (Expr* e : args.positional) resolveExpr(e);
    for (NamedArgument& a : args.named) resolveExpr(a.value);
  }

  void resolveAssignTarget(Expr* target) {
    switch (target->kind) {
      case NodeKind::identifier: return resolveIdentifier(static_cast<Identifier*>(target), true);
      case NodeKind::propertyGet: return resolveExpr(static_cast<PropertyGet*>(target)->target);
      case NodeKind::indexGet: {
        auto* e = static_cast<IndexGet*>(target);
        resolveExpr(e->target);
        resolveExpr(e->index);
        return;
      }
      default: fail(*target, "This expression can't be assigned to");
    }
  }

  void requireInstance(const Node& at, std::string_view what) {
    if (!class_ || context_ != MemberContext::instance)
      fail(at, "'" + std::string(what) + "' can only be used in an instance member of a class");
  }

  void resolveCollectionElements(std::vector<Expr*>& elements) {
    for (Expr* e : elements) resolveExpr(e);
  }

  void resolveExpr(Expr* e) {
    switch (e->kind) {
      case NodeKind::nullLiteral: case NodeKind::boolLiteral: case NodeKind::intLiteral: case NodeKind::doubleLiteral:
      case NodeKind::stringLiteral: case NodeKind::cascadeReceiver:
        return;
      case NodeKind::stringInterpolation:
        for (Expr* part : static_cast<StringInterpolation*>(e)->parts) resolveExpr(part);
        return;
      case NodeKind::listLiteral: {
        auto* l = static_cast<ListLiteral*>(e);
        if (l->elementType) resolveType(const_cast<TypeRef*>(l->elementType));
        return resolveCollectionElements(l->elements);
      }
      case NodeKind::mapLiteral: {
        auto* m = static_cast<MapLiteral*>(e);
        if (m->keyType) resolveType(const_cast<TypeRef*>(m->keyType));
        if (m->valueType) resolveType(const_cast<TypeRef*>(m->valueType));
        return resolveCollectionElements(m->elements);
      }
      case NodeKind::setLiteral: {
        auto* l = static_cast<SetLiteral*>(e);
        if (l->elementType) resolveType(const_cast<TypeRef*>(l->elementType));
        return resolveCollectionElements(l->elements);
      }
      case NodeKind::mapEntryElement: {
        auto* entry = static_cast<MapEntryElement*>(e);
        resolveExpr(entry->key);
        resolveExpr(entry->value);
        return;
      }
      case NodeKind::spreadElement: return resolveExpr(static_cast<SpreadElement*>(e)->value);
      case NodeKind::ifElement: {
        auto* element = static_cast<IfElement*>(e);
        resolveExpr(element->condition);
        resolveExpr(element->then);
        if (element->otherwise) resolveExpr(element->otherwise);
        return;
      }
      case NodeKind::forElement: {
        auto* element = static_cast<ForElement*>(e);
        resolveFor(element->parts, *element, [&] { resolveExpr(element->body); });
        return;
      }
      case NodeKind::identifier: return resolveIdentifier(static_cast<Identifier*>(e), false);
      case NodeKind::thisExpr: return requireInstance(*e, "this");
      case NodeKind::superExpr: {
        requireInstance(*e, "super");
        static_cast<SuperExpr*>(e)->superclass = class_->superclass;
        return;
      }
      case NodeKind::propertyGet: return resolveExpr(static_cast<PropertyGet*>(e)->target);
      case NodeKind::indexGet: {
        auto* index = static_cast<IndexGet*>(e);
        resolveExpr(index->target);
        resolveExpr(index->index);
        return;
      }
      case NodeKind::call: {
        auto* call = static_cast<Call*>(e);
        resolveExpr(call->callee);
        return resolveArguments(call->arguments);
      }
      case NodeKind::methodCall: {
        auto* call = static_cast<MethodCall*>(e);
        resolveExpr(call->target);
        if (call->target->kind == NodeKind::identifier) {
          auto* target = static_cast<Identifier*>(call->target);
          if (target->binding == Binding::classRef) checkClassMember(target->classDecl, call->name, *call);
        }
        return resolveArguments(call->arguments);
      }
      case NodeKind::unary: return resolveExpr(static_cast<Unary*>(e)->operand);
      case NodeKind::prefixUpdate:
      case NodeKind::postfixUpdate: return resolveAssignTarget(static_cast<UpdateExpr*>(e)->target);
      case NodeKind::nullAssert: return resolveExpr(static_cast<NullAssert*>(e)->operand);
      case NodeKind::await: return resolveExpr(static_cast<AwaitExpr*>(e)->operand);
      case NodeKind::binary:
      case NodeKind::logical: {
        auto* b = static_cast<Binary*>(e);
        resolveExpr(b->left);
        resolveExpr(b->right);
        return;
      }
      case NodeKind::conditional: {
        auto* c = static_cast<Conditional*>(e);
        resolveExpr(c->condition);
        resolveExpr(c->then);
        resolveExpr(c->otherwise);
        return;
      }
      case NodeKind::assign: {
        auto* a = static_cast<Assign*>(e);
        resolveExpr(a->value);
        return resolveAssignTarget(a->target);
      }
      case NodeKind::isExpr: {
        auto* is = static_cast<IsExpr*>(e);
        resolveExpr(is->operand);
        return resolveType(const_cast<TypeRef*>(is->type));
      }
      case NodeKind::asExpr: {
        auto* as = static_cast<AsExpr*>(e);
        resolveExpr(as->operand);
        return resolveType(const_cast<TypeRef*>(as->type));
      }
      case NodeKind::functionExpr: return resolveNested(static_cast<FunctionExpr*>(e)->function);
      case NodeKind::cascade: {
        auto* c = static_cast<Cascade*>(e);
        resolveExpr(c->target);
        for (Expr* section : c->sections) resolveExpr(section);
        return;
      }
      case NodeKind::throwExpr: return resolveExpr(static_cast<ThrowExpr*>(e)->value);
      default:
        fail(*e, "Unexpected syntax node");
    }
  }

  // `Foo.bar(…)` on a script class must name a constructor or static method.
  void checkClassMember(const ClassDecl* cls, Symbol member, const Node& at) {
    auto* mutableClass = const_cast<ClassDecl*>(cls);
    buildMembers(mutableClass);
    if (cls->constructorsByName.count(member) || cls->staticMembers.count(member) || cls->staticFields.count(member))
      return;
    fail(at, "The class '" + name(cls->name) + "' has no constructor or static method '" + name(member) + "'");
  }

  struct Prefix {
    std::vector<const Library*> scripts;
    std::unordered_set<std::string> builtins;
  };

  Program& program_;
  const CompileOptions& options_;
  const Library* library_ = nullptr;
  std::vector<const Library*> importedScripts_;
  std::unordered_set<std::string> builtinNames_;
  std::unordered_map<Symbol, Prefix> prefixes_;
  std::unordered_map<std::string, uint32_t> builtinIndex_;
  std::unordered_set<const ClassDecl*> built_;
  std::unordered_map<const ClassDecl*, std::unordered_map<Symbol, const FunctionDecl*>> staticSetters_;
  const ClassDecl* class_ = nullptr;
  Scope* scope_ = nullptr;
  MemberContext context_ = MemberContext::none;
  const FunctionDecl* function_ = nullptr;
  std::vector<FunctionState> stack_;
};

}  // namespace

void resolveProgram(Program& program, const CompileOptions& options) { Resolver(program, options).run(); }

}  // namespace kestrun::script
