#include "core/features/scripting/runtime/interpreter.h"

#include "core/features/scripting/runtime/corelib/corelib.h"
#include "core/features/scripting/runtime/host_future.h"

#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace kestrun::script {
namespace {

// Headroom kept below the thread's stack limit for the C++ frames of one step and the error path.
constexpr size_t kStackReserve = 256u << 10;

int64_t wrapAdd(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) + static_cast<uint64_t>(b)); }
int64_t wrapSub(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) - static_cast<uint64_t>(b)); }
int64_t wrapMul(int64_t a, int64_t b) { return static_cast<int64_t>(static_cast<uint64_t>(a) * static_cast<uint64_t>(b)); }

// The lowest address this thread's C++ stack may reach, found once per thread (reading it can mean
// reading the process's memory map).
const char* threadStackLimit() {
  thread_local const char* limit = [] {
    const char* lowest = nullptr;
    pthread_attr_t attributes;
    if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
      void* address = nullptr;
      size_t size = 0;
      pthread_attr_getstack(&attributes, &address, &size);
      pthread_attr_destroy(&attributes);
      if (address && size > 2 * kStackReserve) lowest = static_cast<const char*>(address) + kStackReserve;
    }
    return lowest;
  }();
  return limit;
}

bool hasLabel(const std::vector<Symbol>* labels, Symbol label) {
  return labels && std::find(labels->begin(), labels->end(), label) != labels->end();
}

}  // namespace

Interpreter::Interpreter(std::shared_ptr<const Program> program, RunLimits limits, Runtime& runtime)
    : program_(std::move(program)), limits_(limits), runtime_(runtime), heap_(limits.maxHeapBytes) {
  globals_.resize(program_->globals.size());
  globalState_.assign(program_->globals.size(), 0);
  builtins_.resize(program_->builtins.size());
  builtinLoaded_.assign(program_->builtins.size(), false);
  deadline_ = std::chrono::steady_clock::now() + limits_.timeout;
  heap_.setCheckpoint([this] { checkClock(); });
}

Interpreter::~Interpreter() {
  // Values must go before the heap that owns their objects.
  globals_.clear();
  builtins_.clear();
  cascade_.clear();
  interned_.clear();
  hostMembers.clear();
  returnValue_ = Value();
}

// ---- Limits.

void Interpreter::checkClock() {
  if (cancelled_.load(std::memory_order_relaxed)) abort(ScriptErrorKind::cancelled, "The script run was cancelled");
  if (std::chrono::steady_clock::now() > deadline_)
    abort(ScriptErrorKind::timeout, "The script timed out after " + std::to_string(limits_.timeout.count()) + " ms");
}

void Interpreter::checkLimits() {
  if (steps_ > limits_.maxSteps)
    abort(ScriptErrorKind::stepLimit, "The script exceeded its limit of " + std::to_string(limits_.maxSteps) + " steps");
  checkClock();
  uint64_t room = limits_.maxSteps - steps_;
  nextCheck_ = steps_ + (room >= 1024 ? 1024 : room + 1);
}

void Interpreter::bindToThread() { stackLimit_ = threadStackLimit(); }

uint64_t Interpreter::nextRandomSeed() {
  if (!randomSeeded_) {
    std::random_device device;
    randomSeed_ = (static_cast<uint64_t>(device()) << 32) ^ device();
    randomSeeded_ = true;
  }
  randomSeed_ += 0x9E3779B97F4A7C15ULL;
  return randomSeed_;
}

void Interpreter::abort(ScriptErrorKind kind, std::string message) { throw AbortSignal{kind, std::move(message)}; }

void Interpreter::checkStringLength(uint64_t length) {
  if (length > limits_.maxStringLength)
    abort(ScriptErrorKind::sizeLimit, "A string would exceed the limit of " + std::to_string(limits_.maxStringLength) + " characters");
  if (length > 4096) {
    heap_.ensureRoom(static_cast<size_t>(length) * 2);
    tickFor(length / 64);
  }
}

void Interpreter::reserveCollection(uint64_t length) {
  checkCollectionLength(length);
  heap_.ensureRoom(static_cast<size_t>(length) * sizeof(Value));
  tickFor(length / 16);
}

void Interpreter::checkCollectionLength(uint64_t length) {
  if (length > limits_.maxCollectionLength)
    abort(ScriptErrorKind::sizeLimit, "A collection would exceed the limit of " + std::to_string(limits_.maxCollectionLength) + " elements");
}

void Interpreter::grew(Object* collection) {
  checkCollectionLength(collection->kind == ObjectKind::list ? static_cast<ListObject*>(collection)->items.size()
                                                             : static_cast<MapObject*>(collection)->entries.size());
  tick();
  heap_.reaccount(collection);
}

// ---- Entry.

Value Interpreter::callTopLevel(std::string_view libraryUri, std::string_view function, std::vector<Value> args) {
  const FunctionDecl* fn = program_->topLevelFunction(libraryUri, function);
  if (!fn) {
    throw ScriptError(ScriptErrorKind::usage, "The library '" + std::string(libraryUri) + "' has no function '" +
                                                  std::string(function) + "'");
  }
  deadline_ = std::chrono::steady_clock::now() + limits_.timeout;
  nextCheck_ = steps_;
  bindToThread();
  frames_.clear();
  catching_.clear();
  cascade_.clear();
  pendingLabels_ = nullptr;
  try {
    CallArguments arguments;
    arguments.positional = std::move(args);
    Value result = callFunction(fn, Value(), nullptr, arguments);
    return awaitValue(result);
  } catch (ThrowSignal& thrown) {
    QString text;
    try {
      text = toText(thrown.value);
    } catch (...) {
      text = "Instance of '" + typeName(thrown.value) + "'";
    }
    throw ScriptError(ScriptErrorKind::exception, text.toStdString(), thrown.stackTrace.toStdString());
  } catch (AbortSignal& aborted) {
    std::string trace = stackTrace().toStdString();
    frames_.clear();
    throw ScriptError(aborted.kind, aborted.message, trace);
  } catch (HeapLimitExceeded& exceeded) {
    std::string trace = stackTrace().toStdString();
    frames_.clear();
    throw ScriptError(ScriptErrorKind::heapLimit,
                      "Out of memory: the script's values would exceed the heap limit of " + std::to_string(exceeded.limit) + " bytes",
                      trace);
  } catch (const std::bad_alloc&) {
    frames_.clear();
    throw ScriptError(ScriptErrorKind::heapLimit, "Out of memory while running the script");
  }
}

// ---- Errors and stack traces.

QString Interpreter::functionName(const FunctionDecl* fn) const {
  if (!fn) return "<top level>";
  QString name;
  if (fn->owner) name = QString::fromStdString(program_->name(fn->owner->name));
  if (fn->hasName) {
    QString own = QString::fromStdString(program_->name(fn->name));
    name = name.isEmpty() ? own : name + "." + own;
  } else if (!fn->isConstructor) {
    name = name.isEmpty() ? "<anonymous closure>" : name + ".<anonymous closure>";
  }
  return name;
}

QString Interpreter::stackTrace() const {
  QString out;
  int index = 0;
  for (auto it = frames_.rbegin(); it != frames_.rend(); ++it, ++index) {
    QString where;
    if (it->function) {
      const Node* node = it->current ? it->current : it->function;
      SourceLocation location = program_->locate(*node);
      where = QString::fromStdString(program_->uri(*node)) + ":" + QString::number(location.line) + ":" + QString::number(location.column);
    } else {
      where = "core";
    }
    QString name = it->function ? functionName(it->function) : it->nativeName;
    out += QString("#%1      %2 (%3)\n").arg(index).arg(name, where);
  }
  return out;
}

void Interpreter::throwValue(Value value) {
  if (value.isNull()) throwCore("TypeError", "Throw of null.");
  throw ThrowSignal{std::move(value), stackTrace()};
}

void Interpreter::throwCore(const QString& type, const QString& message, Value first) {
  throw ThrowSignal{coreObject(type, message, std::move(first)), stackTrace()};
}

void Interpreter::enterCall(const FunctionDecl* fn, const Node* site) {
  tick();
  checkStack();
  if (frames_.size() >= static_cast<size_t>(limits_.maxCallDepth)) abort(ScriptErrorKind::stackOverflow, "Stack Overflow");
  if (!frames_.empty() && site) frames_.back().current = site;
  frames_.push_back(Frame{fn, nullptr, {}});
}

// ---- Values.

Value Interpreter::string(QString text) {
  checkStringLength(text.size());
  return make<StringObject>(std::move(text)).first;
}

Value Interpreter::list(std::vector<Value> items) {
  auto [value, object] = make<ListObject>();
  object->items = std::move(items);
  grew(object);
  return value;
}

Value Interpreter::newMap(bool set) { return make<MapObject>(set).first; }

Value Interpreter::type(const QString& name, const ClassDecl* cls) { return make<TypeObject>(name, cls).first; }

Value Interpreter::coreObject(const QString& type, const QString& text, Value first, Value second) {
  auto [value, object] = make<CoreObject>(type);
  object->text = text;
  if (type != "MapEntry" && type != "StringBuffer" && type != "StackTrace") object->display = corelib::plainErrorText(type, text);
  object->first = std::move(first);
  object->second = std::move(second);
  heap_.reaccount(object);
  return value;
}

Value Interpreter::nativeFunction(const QString& name, NativeCall call, Value receiver) {
  return make<NativeFunctionObject>(name, std::move(call), std::move(receiver)).first;
}

Value Interpreter::completedFuture(Value value) {
  auto [future, object] = make<FutureObject>();
  object->value = std::move(value);
  return future;
}

Value Interpreter::intern(const QString& text) {
  auto it = interned_.find(text);
  if (it != interned_.end()) return it->second;
  Value value = string(text);
  interned_.emplace(text, value);
  return value;
}

const QString& Interpreter::nameOf(Symbol s) {
  if (names_.size() <= s) names_.resize(program_->symbols.size());
  if (names_[s].isNull()) names_[s] = QString::fromStdString(program_->name(s));
  return names_[s];
}

bool Interpreter::truthy(const Value& condition) {
  if (condition.isBool()) return condition.asBool();
  throwCore("TypeError", "type '" + typeName(condition) + "' is not a subtype of type 'bool'");
}

// ---- Futures.

Value Interpreter::awaitValue(const Value& value) {
  if (!value.is(ObjectKind::future)) return value;
  auto* future = value.as<FutureObject>();
  if (future->host) {
    std::shared_ptr<HostFuture> host = future->host;
    host->waitUntil([this] {
      checkClock();
      return false;
    });
    future->host.reset();
    if (host->error()) {
      future->failed = true;
      future->error = coreObject("Exception", QString::fromStdString(*host->error()));
      future->stackTrace = stackTrace();
    } else {
      future->value = runtime_.fromJson(host->value());
    }
  }
  if (future->failed) throw ThrowSignal{future->error, future->stackTrace};
  return future->value;
}

// ---- Statements.


Interpreter::Flow Interpreter::execStatements(const std::vector<Stmt*>& statements, Ctx& ctx) {
  for (const Stmt* s : statements) {
    Flow flow = exec(s, ctx);
    if (flow != Flow::normal) return flow;
  }
  return Flow::normal;
}

Interpreter::Flow Interpreter::execBlock(const Block* block, Ctx& ctx) {
  if (block->envSize == 0) return execStatements(block->statements, ctx);
  Environment* env = newEnvironment(block->envSize, Value(ctx.env));
  Value envValue(env);
  if (!ctx.env) env->parent = Value();
  Ctx inner = ctx;
  inner.env = env;
  return execStatements(block->statements, inner);
}

Interpreter::Flow Interpreter::execLoopBody(const Stmt* body, Ctx& ctx, const std::vector<Symbol>* labels, bool& stop) {
  Flow flow = exec(body, ctx);
  stop = false;
  switch (flow) {
    case Flow::normal: return flow;
    case Flow::continueLoop:
      if (!flowHasLabel_ || hasLabel(labels, flowLabel_)) return Flow::normal;
      stop = true;
      return flow;
    case Flow::breakLoop:
      stop = true;
      if (!flowHasLabel_ || hasLabel(labels, flowLabel_)) return Flow::normal;
      return flow;
    case Flow::returned:
      stop = true;
      return flow;
  }
  return flow;
}

// Runs a for or for-in loop, statement or collection element. `body(loop, flow)` runs one iteration in
// the iteration's context and answers whether the loop stops, with `flow` to pass on.
template <class Body>
Interpreter::Flow Interpreter::runFor(const ForParts& parts, Ctx& ctx, Body body) {
  Ctx loop = ctx;
  Value envValue;
  auto freshEnvironment = [&](const Environment* from) {
    Environment* env = newEnvironment(parts.envSize, ctx.env ? Value(ctx.env) : Value());
    Value value(env);
    if (from) env->vars = from->vars;
    envValue = value;
    loop.env = env;
  };
  Flow flow = Flow::normal;
  if (parts.isForIn) {
    Value iterable = eval(parts.iterable, ctx);
    corelib::Cursor cursor(*this, iterable);
    for (Value item; cursor.next(item);) {
      if (parts.variable) {
        if (parts.envSize > 0) freshEnvironment(nullptr);
        loop.env->vars[parts.variable->slot] = std::move(item);
      } else {
        Value object, index;
        writeTarget(parts.target, ctx, object, index, std::move(item));
      }
      if (body(loop, flow)) return flow;
    }
    return Flow::normal;
  }
  if (parts.envSize > 0) freshEnvironment(nullptr);
  if (parts.init) exec(parts.init, loop);
  while (true) {
    tick();
    if (parts.condition && !truthy(eval(parts.condition, loop))) return Flow::normal;
    if (body(loop, flow)) return flow;
    // Each iteration has its own variables: closures made in the body keep theirs.
    if (parts.envSize > 0) freshEnvironment(loop.env);
    for (const Expr* update : parts.updates) eval(update, loop);
  }
}

Interpreter::Flow Interpreter::execFor(const ForStmt* s, Ctx& ctx, const std::vector<Symbol>* labels) {
  return runFor(s->parts, ctx, [&](Ctx& loop, Flow& flow) {
    bool stop;
    flow = execLoopBody(s->body, loop, labels, stop);
    return stop;
  });
}

Interpreter::Flow Interpreter::execSwitch(const SwitchStmt* s, Ctx& ctx) {
  Value subject = eval(s->subject, ctx);
  size_t start = s->cases.size();
  for (size_t i = 0; i < s->cases.size() && start == s->cases.size(); ++i) {
    for (const Expr* label : s->cases[i].labels) {
      if (equals(eval(label, ctx), subject)) {
        start = i;
        break;
      }
    }
  }
  if (start == s->cases.size()) {
    for (size_t i = 0; i < s->cases.size(); ++i)
      if (s->cases[i].isDefault) start = i;
  }
  // An empty case falls through to the next one with statements.
  while (start < s->cases.size() && s->cases[start].body->statements.empty()) ++start;
  if (start == s->cases.size()) return Flow::normal;
  Flow flow = execBlock(s->cases[start].body, ctx);
  if (flow == Flow::breakLoop && !flowHasLabel_) return Flow::normal;
  return flow;
}

Interpreter::Flow Interpreter::execTry(const TryStmt* s, Ctx& ctx) {
  std::optional<ThrowSignal> pending;
  Flow flow = Flow::normal;
  try {
    flow = execBlock(s->body, ctx);
  } catch (ThrowSignal& thrown) {
    const CatchClause* clause = nullptr;
    for (const CatchClause& c : s->catches) {
      if (!c.onType || isType(thrown.value, *c.onType)) {
        clause = &c;
        break;
      }
    }
    if (!clause) {
      pending = std::move(thrown);
    } else {
      ThrowSignal caught = std::move(thrown);
      catching_.push_back(&caught);
      try {
        Ctx inner = ctx;
        Value envValue;
        if (clause->envSize > 0) {
          auto [value, env] = make<Environment>(clause->envSize, ctx.env ? Value(ctx.env) : Value());
          env->vars[0] = caught.value;
          if (clause->hasStackTrace) env->vars[1] = coreObject("StackTrace", caught.stackTrace);
          envValue = value;
          inner.env = env;
        }
        flow = execBlock(clause->body, inner);
      } catch (ThrowSignal& inner) {
        pending = std::move(inner);
      }
      catching_.pop_back();
    }
  }
  if (s->finallyBlock) {
    Value savedReturn = returnValue_;
    Symbol savedLabel = flowLabel_;
    bool savedHasLabel = flowHasLabel_;
    Flow finallyFlow = execBlock(s->finallyBlock, ctx);
    if (finallyFlow != Flow::normal) return finallyFlow;  // a jump out of finally wins
    returnValue_ = std::move(savedReturn);
    flowLabel_ = savedLabel;
    flowHasLabel_ = savedHasLabel;
  }
  if (pending) throw std::move(*pending);
  return flow;
}

Interpreter::Flow Interpreter::exec(const Stmt* s, Ctx& ctx) {
  if (!frames_.empty()) frames_.back().current = s;
  const std::vector<Symbol>* labels = pendingLabels_;
  pendingLabels_ = nullptr;
  switch (s->kind) {
    case NodeKind::block: return execBlock(static_cast<const Block*>(s), ctx);
    case NodeKind::varDecl:
      for (const VariableDecl* v : static_cast<const VarDeclStmt*>(s)->variables)
        ctx.env->vars[v->slot] = v->initializer ? eval(v->initializer, ctx) : Value();
      return Flow::normal;
    case NodeKind::exprStmt: eval(static_cast<const ExprStmt*>(s)->expression, ctx); return Flow::normal;
    case NodeKind::ifStmt: {
      auto* stmt = static_cast<const IfStmt*>(s);
      if (truthy(eval(stmt->condition, ctx))) return exec(stmt->then, ctx);
      return stmt->otherwise ? exec(stmt->otherwise, ctx) : Flow::normal;
    }
    case NodeKind::forStmt: return execFor(static_cast<const ForStmt*>(s), ctx, labels);
    case NodeKind::whileStmt: {
      auto* stmt = static_cast<const WhileStmt*>(s);
      while (true) {
        tick();
        if (!truthy(eval(stmt->condition, ctx))) return Flow::normal;
        bool stop;
        Flow flow = execLoopBody(stmt->body, ctx, labels, stop);
        if (stop) return flow;
      }
    }
    case NodeKind::doStmt: {
      auto* stmt = static_cast<const DoStmt*>(s);
      while (true) {
        tick();
        bool stop;
        Flow flow = execLoopBody(stmt->body, ctx, labels, stop);
        if (stop) return flow;
        if (!truthy(eval(stmt->condition, ctx))) return Flow::normal;
      }
    }
    case NodeKind::switchStmt: return execSwitch(static_cast<const SwitchStmt*>(s), ctx);
    case NodeKind::breakStmt:
    case NodeKind::continueStmt: {
      auto* stmt = static_cast<const JumpStmt*>(s);
      flowLabel_ = stmt->label;
      flowHasLabel_ = stmt->hasLabel;
      return s->kind == NodeKind::breakStmt ? Flow::breakLoop : Flow::continueLoop;
    }
    case NodeKind::returnStmt: {
      auto* stmt = static_cast<const ReturnStmt*>(s);
      returnValue_ = stmt->value ? eval(stmt->value, ctx) : Value();
      return Flow::returned;
    }
    case NodeKind::tryStmt: return execTry(static_cast<const TryStmt*>(s), ctx);
    case NodeKind::rethrowStmt: throw ThrowSignal(*catching_.back());
    case NodeKind::localFunction: {
      auto* stmt = static_cast<const LocalFunction*>(s);
      ctx.env->vars[stmt->slot] = make<ClosureObject>(stmt->function, Value(ctx.env), ctx.self ? *ctx.self : Value()).first;
      return Flow::normal;
    }
    case NodeKind::labeledStmt: {
      auto* stmt = static_cast<const LabeledStmt*>(s);
      NodeKind body = stmt->body->kind;
      if (body == NodeKind::forStmt || body == NodeKind::whileStmt || body == NodeKind::doStmt) pendingLabels_ = &stmt->labels;
      Flow flow = exec(stmt->body, ctx);
      pendingLabels_ = nullptr;
      if ((flow == Flow::breakLoop || flow == Flow::continueLoop) && flowHasLabel_ && hasLabel(&stmt->labels, flowLabel_))
        return Flow::normal;
      return flow;
    }
    case NodeKind::assertStmt: {
      auto* stmt = static_cast<const AssertStmt*>(s);
      if (!truthy(eval(stmt->condition, ctx))) {
        QString message = stmt->message ? toText(eval(stmt->message, ctx)) : QString();
        throwCore("AssertionError", message);
      }
      return Flow::normal;
    }
    case NodeKind::emptyStmt: return Flow::normal;
    default: abort(ScriptErrorKind::usage, "Unknown statement");
  }
}

// ---- Expressions.

Value Interpreter::readGlobal(uint32_t slot) {
  if (globalState_[slot] == 2) return globals_[slot];
  const GlobalSlot& global = program_->globals[slot];
  if (global.enumClass) {
    globals_[slot] = enumValue(global.enumClass, global.enumIndex);
    globalState_[slot] = 2;
    return globals_[slot];
  }
  if (globalState_[slot] == 1)
    throwCore("Error", "Reading the variable '" + nameOf(global.variable->name) + "' during its initialization");
  globalState_[slot] = 1;
  try {
    Ctx ctx;
    globals_[slot] = global.variable->initializer ? eval(global.variable->initializer, ctx) : Value();
  } catch (...) {
    globalState_[slot] = 0;
    throw;
  }
  globalState_[slot] = 2;
  return globals_[slot];
}

Value Interpreter::enumValue(const ClassDecl* cls, int index) {
  uint32_t slot = cls->enumGlobal + static_cast<uint32_t>(index);
  if (globalState_[slot] == 2) return globals_[slot];
  auto [value, instance] = make<InstanceObject>(cls, 0);
  instance->enumIndex = index;
  globals_[slot] = value;
  globalState_[slot] = 2;
  return value;
}

Value Interpreter::evalIdentifier(const Identifier* id, Ctx& ctx) {
  switch (id->binding) {
    case Binding::local: return environmentAt(ctx, id->hops)->vars[id->slot];
    case Binding::global: return readGlobal(id->global);
    case Binding::function:
      return make<ClosureObject>(id->function, Value(), Value()).first;
    case Binding::accessor: {
      CallArguments none;
      return callFunction(id->function, Value(), nullptr, none);
    }
    case Binding::classRef: return type(nameOf(id->classDecl->name), id->classDecl);
    case Binding::member: return getMember(*ctx.self, id->name);
    case Binding::builtin: {
      if (!builtinLoaded_[id->global]) {
        builtins_[id->global] = builtinGlobal(program_->builtins[id->global]);
        builtinLoaded_[id->global] = true;
      }
      return builtins_[id->global];
    }
    case Binding::unresolved: break;
  }
  abort(ScriptErrorKind::usage, "Unresolved name");
}

Value Interpreter::interpolate(const StringInterpolation* s, Ctx& ctx) {
  QString text = s->strings[0];
  for (size_t i = 0; i < s->parts.size(); ++i) {
    Value part = eval(s->parts[i], ctx);
    text += part.isString() ? part.asString() : toText(part);
    text += s->strings[i + 1];
    checkStringLength(text.size());
  }
  return string(std::move(text));
}

void Interpreter::addElement(const Expr* element, Ctx& ctx, Object* collection) {
  switch (element->kind) {
    case NodeKind::spreadElement: {
      auto* spread = static_cast<const SpreadElement*>(element);
      Value source = eval(spread->value, ctx);
      if (source.isNull() && spread->nullAware) return;
      if (collection->kind == ObjectKind::map) {
        if (!source.is(ObjectKind::map)) throwCore("TypeError", "type '" + typeName(source) + "' is not a subtype of type 'Map<dynamic, dynamic>'");
        auto* target = static_cast<MapObject*>(collection);
        std::vector<MapObject::Entry> entries;
        source.as<MapObject>()->forEachAlive([&](const MapObject::Entry& e) { entries.push_back(e); });
        for (MapObject::Entry& e : entries) target->put(e.key, std::move(e.value));
        grew(target);
        return;
      }
      std::vector<Value> items = corelib::toVector(*this, source);
      if (collection->kind == ObjectKind::list) {
        auto* target = static_cast<ListObject*>(collection);
        target->items.insert(target->items.end(), items.begin(), items.end());
      } else {
        for (Value& item : items) static_cast<MapObject*>(collection)->put(item, Value());
      }
      grew(collection);
      return;
    }
    case NodeKind::ifElement: {
      auto* branch = static_cast<const IfElement*>(element);
      if (truthy(eval(branch->condition, ctx))) addElement(branch->then, ctx, collection);
      else if (branch->otherwise) addElement(branch->otherwise, ctx, collection);
      return;
    }
    case NodeKind::forElement: {
      auto* loop = static_cast<const ForElement*>(element);
      runFor(loop->parts, ctx, [&](Ctx& inner, Flow&) {
        addElement(loop->body, inner, collection);
        return false;
      });
      return;
    }
    case NodeKind::mapEntryElement: {
      auto* entry = static_cast<const MapEntryElement*>(element);
      Value key = eval(entry->key, ctx);
      Value value = eval(entry->value, ctx);
      auto* map = static_cast<MapObject*>(collection);
      if (map->put(key, std::move(value))) grew(map);
      return;
    }
    default: {
      Value value = eval(element, ctx);
      if (collection->kind == ObjectKind::list) {
        static_cast<ListObject*>(collection)->items.push_back(std::move(value));
        grew(collection);
      } else if (static_cast<MapObject*>(collection)->put(value, Value())) {
        grew(collection);
      }
    }
  }
}

void Interpreter::evalArguments(const Arguments& arguments, Ctx& ctx, CallArguments& out) {
  out.positional.reserve(arguments.positional.size());
  for (const Expr* e : arguments.positional) out.positional.push_back(eval(e, ctx));
  for (const NamedArgument& a : arguments.named) out.named.emplace_back(a.name, eval(a.value, ctx));
}

Value Interpreter::evalCall(const Call* call, Ctx& ctx) {
  if (!frames_.empty()) frames_.back().current = call;
  if (call->callee->kind == NodeKind::identifier) {
    auto* id = static_cast<const Identifier*>(call->callee);
    switch (id->binding) {
      case Binding::function: {
        CallArguments args;
        evalArguments(call->arguments, ctx, args);
        return callFunction(id->function, Value(), nullptr, args);
      }
      case Binding::classRef: {
        CallArguments args;
        evalArguments(call->arguments, ctx, args);
        auto it = id->classDecl->constructorsByName.find(0);
        if (it == id->classDecl->constructorsByName.end() && !id->classDecl->constructors.empty())
          throwCore("NoSuchMethodError", "The class '" + nameOf(id->classDecl->name) + "' has no unnamed constructor");
        return construct(id->classDecl, it == id->classDecl->constructorsByName.end() ? nullptr : it->second, args);
      }
      case Binding::member: {
        CallArguments args;
        evalArguments(call->arguments, ctx, args);
        return callMethod(*ctx.self, id->name, args);
      }
      default: break;
    }
  }
  Value callee = eval(call->callee, ctx);
  CallArguments args;
  evalArguments(call->arguments, ctx, args);
  return callValue(callee, args);
}

Value Interpreter::evalMethodCall(const MethodCall* call, Ctx& ctx) {
  if (!frames_.empty()) frames_.back().current = call;
  const Expr* targetExpr = call->target;
  if (targetExpr->kind == NodeKind::superExpr) {
    const ClassDecl* superclass = static_cast<const SuperExpr*>(targetExpr)->superclass;
    CallArguments args;
    evalArguments(call->arguments, ctx, args);
    if (superclass) {
      if (auto it = superclass->methods.find(call->name); it != superclass->methods.end())
        return callFunction(it->second, Value(), ctx.self, args);
      if (auto it = superclass->getters.find(call->name); it != superclass->getters.end()) {
        CallArguments none;
        return callValue(callFunction(it->second, Value(), ctx.self, none), args);
      }
    }
    bool found = false;
    Value result = coreCall(*ctx.self, call->name, args, found);
    if (!found) throwCore("NoSuchMethodError", "The superclass has no method '" + nameOf(call->name) + "'");
    return result;
  }
  if (targetExpr->kind == NodeKind::identifier) {
    auto* id = static_cast<const Identifier*>(targetExpr);
    if (id->binding == Binding::classRef) {
      const ClassDecl* cls = id->classDecl;
      CallArguments args;
      evalArguments(call->arguments, ctx, args);
      if (auto it = cls->constructorsByName.find(call->name); it != cls->constructorsByName.end())
        return construct(cls, it->second, args);
      return callValue(classMember(cls, call->name), args);
    }
  }
  Value target = eval(targetExpr, ctx);
  if (call->nullAware && target.isNull()) return Value();
  CallArguments args;
  evalArguments(call->arguments, ctx, args);
  if (!frames_.empty()) frames_.back().current = call;
  return callMethod(target, call->name, args);
}

Value Interpreter::readTarget(const Expr* target, Ctx& ctx, Value& object, Value& index) {
  switch (target->kind) {
    case NodeKind::identifier: return evalIdentifier(static_cast<const Identifier*>(target), ctx);
    case NodeKind::propertyGet: {
      auto* get = static_cast<const PropertyGet*>(target);
      object = get->target->kind == NodeKind::superExpr ? *ctx.self : eval(get->target, ctx);
      if (object.isNull() && get->nullAware) return Value();
      return getMember(object, get->name);
    }
    case NodeKind::indexGet: {
      auto* get = static_cast<const IndexGet*>(target);
      object = eval(get->target, ctx);
      if (object.isNull() && get->nullAware) return Value();
      index = eval(get->index, ctx);
      bool found = false;
      if (object.is(ObjectKind::instance)) {
        Value result = callOperator(object, "operator[]", {index}, found);
        if (found) return result;
      }
      return coreIndex(object, index);
    }
    default: abort(ScriptErrorKind::usage, "Not assignable");
  }
}

void Interpreter::writeTarget(const Expr* target, Ctx& ctx, const Value& object, const Value& index, Value value) {
  switch (target->kind) {
    case NodeKind::identifier: {
      auto* id = static_cast<const Identifier*>(target);
      switch (id->binding) {
        case Binding::local: environmentAt(ctx, id->hops)->vars[id->slot] = std::move(value); return;
        case Binding::global:
          globals_[id->global] = std::move(value);
          globalState_[id->global] = 2;
          return;
        case Binding::accessor: {
          CallArguments args;
          args.positional.push_back(std::move(value));
          callFunction(id->setter, Value(), nullptr, args);
          return;
        }
        case Binding::member: setMember(*ctx.self, id->name, std::move(value)); return;
        default: abort(ScriptErrorKind::usage, "Not assignable");
      }
    }
    case NodeKind::propertyGet:
      if (object.isNull() && static_cast<const PropertyGet*>(target)->nullAware) return;
      setMember(object, static_cast<const PropertyGet*>(target)->name, std::move(value));
      return;
    case NodeKind::indexGet: {
      if (object.isNull() && static_cast<const IndexGet*>(target)->nullAware) return;
      if (object.is(ObjectKind::instance)) {
        bool found = false;
        callOperator(object, "operator[]=", {index, value}, found);
        if (found) return;
      }
      coreSetIndex(object, index, std::move(value));
      return;
    }
    default: abort(ScriptErrorKind::usage, "Not assignable");
  }
}

Value Interpreter::evalAssign(const Assign* a, Ctx& ctx) {
  Value object, index;
  const Expr* target = a->target;
  if (target->kind == NodeKind::identifier && static_cast<const Identifier*>(target)->binding == Binding::local &&
      a->op != Op::ifNull) {
    auto* id = static_cast<const Identifier*>(target);
    if (a->op == Op::none) {
      Value value = eval(a->value, ctx);
      environmentAt(ctx, id->hops)->vars[id->slot] = value;
      return value;
    }
    Value current = environmentAt(ctx, id->hops)->vars[id->slot];
    Value value = evalBinary(a->op, current, eval(a->value, ctx));
    environmentAt(ctx, id->hops)->vars[id->slot] = value;
    return value;
  }
  if (a->op == Op::none) {
    // The target's object and index are evaluated before the value, as the language does.
    if (target->kind == NodeKind::propertyGet) {
      auto* get = static_cast<const PropertyGet*>(target);
      object = get->target->kind == NodeKind::superExpr ? *ctx.self : eval(get->target, ctx);
      if (object.isNull() && get->nullAware) return Value();
    } else if (target->kind == NodeKind::indexGet) {
      auto* get = static_cast<const IndexGet*>(target);
      object = eval(get->target, ctx);
      if (object.isNull() && get->nullAware) return Value();
      index = eval(get->index, ctx);
    }
    Value value = eval(a->value, ctx);
    writeTarget(target, ctx, object, index, value);
    return value;
  }
  Value current = readTarget(target, ctx, object, index);
  if (target->kind != NodeKind::identifier && object.isNull()) return Value();  // null-aware target
  if (a->op == Op::ifNull) {
    if (!current.isNull()) return current;
    Value value = eval(a->value, ctx);
    writeTarget(target, ctx, object, index, value);
    return value;
  }
  Value value = evalBinary(a->op, current, eval(a->value, ctx));
  writeTarget(target, ctx, object, index, value);
  return value;
}

Value Interpreter::evalUpdate(const UpdateExpr* u, Ctx& ctx) {
  if (u->target->kind == NodeKind::identifier) {
    auto* id = static_cast<const Identifier*>(u->target);
    if (id->binding == Binding::local) {
      Value& slot = environmentAt(ctx, id->hops)->vars[id->slot];
      if (slot.isInt()) {
        int64_t before = slot.asInt();
        int64_t after = u->op == Op::inc ? wrapAdd(before, 1) : wrapSub(before, 1);
        slot = Value::integer(after);
        return Value::integer(u->kind == NodeKind::prefixUpdate ? after : before);
      }
    }
  }
  Value object, index;
  Value current = readTarget(u->target, ctx, object, index);
  if (u->target->kind != NodeKind::identifier && object.isNull()) return Value();
  Value updated = evalBinary(u->op == Op::inc ? Op::add : Op::sub, current, Value::integer(1));
  writeTarget(u->target, ctx, object, index, updated);
  return u->kind == NodeKind::prefixUpdate ? updated : current;
}

Value Interpreter::evalCascade(const Cascade* c, Ctx& ctx) {
  Value target = eval(c->target, ctx);
  if (c->nullAware && target.isNull()) return target;
  cascade_.push_back(target);
  try {
    for (const Expr* section : c->sections) eval(section, ctx);
  } catch (...) {
    cascade_.pop_back();
    throw;
  }
  cascade_.pop_back();
  return target;
}

Value Interpreter::evalBinary(Op op, const Value& a, const Value& b) {
  if (a.isInt() && b.isInt()) {
    int64_t x = a.asInt(), y = b.asInt();
    switch (op) {
      case Op::add: return Value::integer(wrapAdd(x, y));
      case Op::sub: return Value::integer(wrapSub(x, y));
      case Op::mul: return Value::integer(wrapMul(x, y));
      case Op::div: return Value::real(static_cast<double>(x) / static_cast<double>(y));
      case Op::intDiv:
        if (y == 0) throwCore("IntegerDivisionByZeroException", "");
        if (y == -1) return Value::integer(wrapSub(0, x));
        return Value::integer(x / y);
      case Op::mod: {
        if (y == 0) throwCore("IntegerDivisionByZeroException", "");
        if (y == -1 || y == 1) return Value::integer(0);
        int64_t r = x % y;
        if (r < 0) r = y > 0 ? r + y : r - y;
        return Value::integer(r);
      }
      case Op::lt: return Value::boolean(x < y);
      case Op::le: return Value::boolean(x <= y);
      case Op::gt: return Value::boolean(x > y);
      case Op::ge: return Value::boolean(x >= y);
      case Op::bitAnd: return Value::integer(x & y);
      case Op::bitOr: return Value::integer(x | y);
      case Op::bitXor: return Value::integer(x ^ y);
      case Op::shl:
      case Op::shr:
      case Op::ushr:
        if (y < 0) throwCore("ArgumentError", "Invalid shift amount " + QString::number(y), Value::integer(y));
        if (op == Op::shl) return Value::integer(y >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(x) << y));
        if (op == Op::shr) return Value::integer(y >= 64 ? (x < 0 ? -1 : 0) : x >> y);
        return Value::integer(y >= 64 ? 0 : static_cast<int64_t>(static_cast<uint64_t>(x) >> y));
      default: break;
    }
  } else if (a.isNum() && b.isNum()) {
    double x = a.toDouble(), y = b.toDouble();
    switch (op) {
      case Op::add: return Value::real(x + y);
      case Op::sub: return Value::real(x - y);
      case Op::mul: return Value::real(x * y);
      case Op::div: return Value::real(x / y);
      case Op::intDiv: {
        double q = std::trunc(x / y);
        if (!std::isfinite(q)) throwCore("UnsupportedError", "Result of truncating division is " + toText(Value::real(q)) + ": " + toText(a) + " ~/ " + toText(b));
        if (std::fabs(q) >= 9.223372036854775807e18) return Value::integer(q < 0 ? std::numeric_limits<int64_t>::min() : std::numeric_limits<int64_t>::max());
        return Value::integer(static_cast<int64_t>(q));
      }
      case Op::mod: {
        double r = std::fmod(x, y);
        if (r < 0) r += std::fabs(y);
        if (r == 0) r = 0.0;  // no negative zero
        return Value::real(r);
      }
      case Op::lt: return Value::boolean(x < y);
      case Op::le: return Value::boolean(x <= y);
      case Op::gt: return Value::boolean(x > y);
      case Op::ge: return Value::boolean(x >= y);
      default: break;
    }
  }
  if (op == Op::eq) return Value::boolean(equals(a, b));
  if (op == Op::ne) return Value::boolean(!equals(a, b));
  bool found = false;
  if (a.is(ObjectKind::instance)) {
    static const char* names[] = {"", "operator+", "operator-", "operator*", "operator/", "operator~/", "operator%",
                                  "operator<<", "operator>>", "operator>>>", "operator&", "operator|", "operator^",
                                  "operator<", "operator<=", "operator>", "operator>="};
    if (static_cast<size_t>(op) < std::size(names)) {
      Value result = callOperator(a, names[static_cast<size_t>(op)], {b}, found);
      if (found) return result;
    }
  }
  Value result = coreBinary(op, a, b, found);
  if (found) return result;
  static const char* symbols[] = {"=", "+", "-", "*", "/", "~/", "%", "<<", ">>", ">>>", "&", "|", "^", "<", "<=", ">", ">="};
  QString symbol = static_cast<size_t>(op) < std::size(symbols) ? symbols[static_cast<size_t>(op)] : "?";
  if (a.isNull()) throwCore("NoSuchMethodError", "The operator '" + symbol + "' was called on null.");
  if (b.isNull() || (a.isNum() && !b.isNum()) || (a.isString() && !b.isString() && op == Op::add))
    throwCore("TypeError", "type '" + typeName(b) + "' is not a subtype of type '" + (a.isNum() ? QString("num") : typeName(a)) + "'");
  throwCore("NoSuchMethodError", "Class '" + typeName(a) + "' has no instance method '" + symbol + "'.");
}

bool Interpreter::isType(const Value& value, const TypeRef& type) {
  if (type.userClass) {
    if (!value.is(ObjectKind::instance)) return false;
    const ClassDecl* cls = value.as<InstanceObject>()->cls;
    if (cls->isSubclassOf(type.userClass)) return true;
    for (const ClassDecl* c = cls; c; c = c->superclass)
      for (const TypeRef* i : c->interfaces)
        if (i->userClass == type.userClass) return true;
    return false;
  }
  const std::string& name = type.name;
  if (name == "dynamic" || (name == "Object" && !value.isNull())) return true;
  if (name == "Object") return type.nullable;
  if (value.isNull()) return type.nullable || name == "Null" || name == "void";
  if (value.is(ObjectKind::instance)) {
    // Script classes that implement a core interface (Exception, Comparable, …).
    for (const ClassDecl* c = value.as<InstanceObject>()->cls; c; c = c->superclass)
      for (const TypeRef* i : c->interfaces)
        if (i->name == name) return true;
    return name == "Enum" && value.as<InstanceObject>()->enumIndex >= 0;
  }
  return isOfCoreType(value, type);
}

// The common expressions; the rest go to evalOther, which keeps this frame small.
Value Interpreter::eval(const Expr* e, Ctx& ctx) {
  checkStack();
  switch (e->kind) {
    case NodeKind::intLiteral: return Value::integer(static_cast<const IntLiteral*>(e)->value);
    case NodeKind::doubleLiteral: return Value::real(static_cast<const DoubleLiteral*>(e)->value);
    case NodeKind::identifier: {
      auto* id = static_cast<const Identifier*>(e);
      if (id->binding == Binding::local) return environmentAt(ctx, id->hops)->vars[id->slot];
      return evalIdentifier(id, ctx);
    }
    case NodeKind::propertyGet: {
      auto* get = static_cast<const PropertyGet*>(e);
      if (get->target->kind == NodeKind::superExpr) break;
      Value target = eval(get->target, ctx);
      if (get->nullAware && target.isNull()) return Value();
      return getMember(target, get->name);
    }
    case NodeKind::indexGet: {
      Value object, index;
      return readTarget(e, ctx, object, index);
    }
    case NodeKind::call: return evalCall(static_cast<const Call*>(e), ctx);
    case NodeKind::methodCall: return evalMethodCall(static_cast<const MethodCall*>(e), ctx);
    case NodeKind::binary: {
      auto* b = static_cast<const Binary*>(e);
      Value left = eval(b->left, ctx);
      Value right = eval(b->right, ctx);
      return evalBinary(b->op, left, right);
    }
    case NodeKind::assign: return evalAssign(static_cast<const Assign*>(e), ctx);
    case NodeKind::prefixUpdate:
    case NodeKind::postfixUpdate: return evalUpdate(static_cast<const UpdateExpr*>(e), ctx);
    default: break;
  }
  return evalOther(e, ctx);
}

Value Interpreter::evalOther(const Expr* e, Ctx& ctx) {
  switch (e->kind) {
    case NodeKind::nullLiteral: return Value();
    case NodeKind::boolLiteral: return Value::boolean(static_cast<const BoolLiteral*>(e)->value);
    case NodeKind::stringLiteral: return intern(static_cast<const StringLiteral*>(e)->value);
    case NodeKind::stringInterpolation: return interpolate(static_cast<const StringInterpolation*>(e), ctx);
    case NodeKind::listLiteral: {
      auto [value, list] = make<ListObject>();
      auto* literal = static_cast<const ListLiteral*>(e);
      list->items.reserve(literal->elements.size());
      for (const Expr* element : literal->elements) addElement(element, ctx, list);
      if (literal->isConst) list->unmodifiable = true;
      return value;
    }
    case NodeKind::mapLiteral:
    case NodeKind::setLiteral: {
      bool isSet = e->kind == NodeKind::setLiteral;
      auto [value, map] = make<MapObject>(isSet);
      const auto& elements = isSet ? static_cast<const SetLiteral*>(e)->elements : static_cast<const MapLiteral*>(e)->elements;
      for (const Expr* element : elements) addElement(element, ctx, map);
      map->unmodifiable = isSet ? static_cast<const SetLiteral*>(e)->isConst : static_cast<const MapLiteral*>(e)->isConst;
      return value;
    }
    case NodeKind::thisExpr: return *ctx.self;
    case NodeKind::propertyGet: {  // through `super` (eval takes the others)
      auto* get = static_cast<const PropertyGet*>(e);
      if (const ClassDecl* superclass = static_cast<const SuperExpr*>(get->target)->superclass) {
        if (auto it = superclass->getters.find(get->name); it != superclass->getters.end()) {
          CallArguments none;
          return callFunction(it->second, Value(), ctx.self, none);
        }
        if (auto it = superclass->methods.find(get->name); it != superclass->methods.end())
          return make<ClosureObject>(it->second, Value(), *ctx.self).first;
      }
      return getMember(*ctx.self, get->name);
    }
    case NodeKind::unary: {
      auto* u = static_cast<const Unary*>(e);
      Value operand = eval(u->operand, ctx);
      switch (u->op) {
        case Op::not_: return Value::boolean(!truthy(operand));
        case Op::neg:
          if (operand.isInt()) return Value::integer(wrapSub(0, operand.asInt()));
          if (operand.isDouble()) return Value::real(-operand.asDouble());
          if (operand.isDuration()) return Value::duration(wrapSub(0, operand.micros()));
          if (operand.is(ObjectKind::instance)) {
            bool found = false;
            Value result = callOperator(operand, "operatorunary-", {}, found);
            if (found) return result;
          }
          throwCore("NoSuchMethodError", "Class '" + typeName(operand) + "' has no instance method 'unary-'.");
        case Op::bitNot:
          if (operand.isInt()) return Value::integer(~operand.asInt());
          throwCore("NoSuchMethodError", "Class '" + typeName(operand) + "' has no instance method '~'.");
        default: abort(ScriptErrorKind::usage, "Unknown operator");
      }
    }
    case NodeKind::nullAssert: {
      Value value = eval(static_cast<const NullAssert*>(e)->operand, ctx);
      if (value.isNull()) throwCore("TypeError", "Null check operator used on a null value");
      return value;
    }
    case NodeKind::await: return awaitValue(eval(static_cast<const AwaitExpr*>(e)->operand, ctx));
    case NodeKind::logical: {
      auto* b = static_cast<const Binary*>(e);
      Value left = eval(b->left, ctx);
      switch (b->op) {
        case Op::ifNull: return left.isNull() ? eval(b->right, ctx) : left;
        case Op::and_: return truthy(left) ? Value::boolean(truthy(eval(b->right, ctx))) : Value::boolean(false);
        default: return truthy(left) ? Value::boolean(true) : Value::boolean(truthy(eval(b->right, ctx)));
      }
    }
    case NodeKind::conditional: {
      auto* c = static_cast<const Conditional*>(e);
      return truthy(eval(c->condition, ctx)) ? eval(c->then, ctx) : eval(c->otherwise, ctx);
    }
    case NodeKind::isExpr: {
      auto* is = static_cast<const IsExpr*>(e);
      bool result = isType(eval(is->operand, ctx), *is->type);
      return Value::boolean(is->negated ? !result : result);
    }
    case NodeKind::asExpr: {
      auto* as = static_cast<const AsExpr*>(e);
      Value value = eval(as->operand, ctx);
      if (!isType(value, *as->type))
        throwCore("TypeError", "type '" + typeName(value) + "' is not a subtype of type '" + QString::fromStdString(as->type->name) +
                                   (as->type->nullable ? "?" : "") + "' in type cast");
      return value;
    }
    case NodeKind::functionExpr:
      return make<ClosureObject>(static_cast<const FunctionExpr*>(e)->function, ctx.env ? Value(ctx.env) : Value(),
                                 ctx.self ? *ctx.self : Value())
          .first;
    case NodeKind::cascade: return evalCascade(static_cast<const Cascade*>(e), ctx);
    case NodeKind::cascadeReceiver: return cascade_.back();
    case NodeKind::throwExpr: throwValue(eval(static_cast<const ThrowExpr*>(e)->value, ctx));
    default: abort(ScriptErrorKind::usage, "Unknown expression");
  }
}

// ---- Calls.

void Interpreter::bindParameters(const FunctionDecl* fn, Environment* env, CallArguments& args) {
  size_t given = args.positional.size();
  if (given > static_cast<size_t>(fn->positionalCount)) {
    throwCore("NoSuchMethodError", "Too many positional arguments for '" + functionName(fn) + "': " +
                                       QString::number(fn->positionalCount) + " expected, " + QString::number(given) + " given");
  }
  size_t position = 0;
  Ctx outer;  // defaults are constants
  for (const Parameter& p : fn->parameters) {
    Value value;
    if (p.kind != ParameterKind::named) {
      // Fewer arguments than declared: the rest are null (or their defaults).
      if (position < given) value = std::move(args.positional[position]);
      else if (p.defaultValue) value = eval(p.defaultValue, outer);
      ++position;
    } else {
      auto it = std::find_if(args.named.begin(), args.named.end(), [&](const auto& a) { return a.first == p.name; });
      if (it != args.named.end()) value = std::move(it->second);
      else if (p.required) throwCore("NoSuchMethodError", "The required named argument '" + nameOf(p.name) + "' of '" + functionName(fn) + "' is missing");
      else if (p.defaultValue) value = eval(p.defaultValue, outer);
    }
    env->vars[p.slot] = std::move(value);
  }
  for (const auto& argument : args.named) {
    Symbol name = argument.first;
    bool declared = std::any_of(fn->parameters.begin(), fn->parameters.end(),
                                [&](const Parameter& p) { return p.kind == ParameterKind::named && p.name == name; });
    if (!declared) throwCore("NoSuchMethodError", "'" + functionName(fn) + "' has no named parameter '" + nameOf(name) + "'");
  }
}

Value Interpreter::runBody(const FunctionDecl* fn, Ctx& ctx) {
  if (fn->arrowBody) return eval(fn->arrowBody, ctx);
  if (!fn->body) throwCore("NoSuchMethodError", "'" + functionName(fn) + "' is abstract");
  if (execStatements(fn->body->statements, ctx) == Flow::returned) return std::move(returnValue_);
  return Value();
}

Value Interpreter::callFunction(const FunctionDecl* fn, const Value& env, const Value* self, CallArguments& args) {
  enterCall(fn, nullptr);
  FrameGuard leave{this};
  Environment* environment = newEnvironment(fn->envSize, env);
  Value envValue(environment);
  bindParameters(fn, environment, args);
  Ctx ctx{environment, self, fn};
  if (!fn->isAsync) return runBody(fn, ctx);
  try {
    return completedFuture(awaitValue(runBody(fn, ctx)));
  } catch (ThrowSignal& thrown) {
    auto [future, object] = make<FutureObject>();
    object->failed = true;
    object->error = std::move(thrown.value);
    object->stackTrace = std::move(thrown.stackTrace);
    return future;
  }
}

Value Interpreter::callValue(const Value& callee, std::vector<Value> positional) {
  CallArguments args;
  args.positional = std::move(positional);
  return callValue(callee, args);
}

Value Interpreter::callValue(const Value& callee, CallArguments& args) {
  if (callee.isObject()) {
    switch (callee.object()->kind) {
      case ObjectKind::closure: {
        auto* closure = callee.as<ClosureObject>();
        Value keep = callee;
        return callFunction(closure->function, closure->env, closure->self.isNull() ? nullptr : &closure->self, args);
      }
      case ObjectKind::native: {
        auto* native = callee.as<NativeFunctionObject>();
        Value keep = callee;
        tick();
        checkStack();
        if (frames_.size() >= static_cast<size_t>(limits_.maxCallDepth)) abort(ScriptErrorKind::stackOverflow, "Stack Overflow");
        frames_.push_back(Frame{nullptr, nullptr, native->name});
        FrameGuard leave{this};
        return native->call(*this, native->receiver, args);
      }
      case ObjectKind::type: {
        auto* t = callee.as<TypeObject>();
        if (t->cls) {
          auto it = t->cls->constructorsByName.find(0);
          if (it == t->cls->constructorsByName.end() && !t->cls->constructors.empty())
            throwCore("NoSuchMethodError", "The class '" + t->name + "' has no unnamed constructor");
          return construct(t->cls, it == t->cls->constructorsByName.end() ? nullptr : it->second, args);
        }
        return coreConstruct(t, args);
      }
      case ObjectKind::instance: {
        auto sym = symbol("call");
        if (sym && callee.as<InstanceObject>()->cls->methods.count(*sym)) return callMethod(callee, *sym, args);
        break;
      }
      default: break;
    }
  }
  if (callee.isNull()) throwCore("NoSuchMethodError", "The function was called on null.");
  throwCore("NoSuchMethodError", "'" + typeName(callee) + "' is not a function");
}

Value Interpreter::construct(const ClassDecl* cls, const FunctionDecl* ctor, CallArguments& args) {
  if (ctor && ctor->isFactory) return callFunction(ctor, Value(), nullptr, args);
  if (cls->isAbstract) throwCore("Error", "Cannot instantiate abstract class '" + nameOf(cls->name) + "'");
  if (cls->isEnum) throwCore("Error", "Enums can't be instantiated");
  auto [instance, object] = make<InstanceObject>(cls, cls->fieldCount);
  initialize(cls, ctor, instance, args);
  return instance;
}

void Interpreter::initialize(const ClassDecl* cls, const FunctionDecl* ctor, const Value& instance, CallArguments& args) {
  auto* object = instance.as<InstanceObject>();
  if (!ctor) {
    if (!args.positional.empty() || !args.named.empty())
      throwCore("NoSuchMethodError", "The constructor of '" + nameOf(cls->name) + "' takes no arguments");
    Ctx fieldCtx{nullptr, &instance, nullptr};
    for (const FieldDecl& field : cls->fields)
      if (!field.isStatic) object->fields[field.slot] = field.variable->initializer ? eval(field.variable->initializer, fieldCtx) : Value();
    if (cls->superclass) {
      auto it = cls->superclass->constructorsByName.find(0);
      CallArguments none;
      initialize(cls->superclass, it == cls->superclass->constructorsByName.end() ? nullptr : it->second, instance, none);
    }
    return;
  }
  enterCall(ctor, nullptr);
  FrameGuard leave{this};
  Environment* env = newEnvironment(ctor->envSize, Value());
  Value envValue(env);
  bindParameters(ctor, env, args);
  Ctx ctx{env, &instance, ctor};
  if (!ctor->initializers.empty() && ctor->initializers.front().kind == Initializer::Kind::redirect) {
    const Initializer& redirect = ctor->initializers.front();
    CallArguments forwarded;
    evalArguments(redirect.arguments, ctx, forwarded);
    initialize(cls, redirect.target, instance, forwarded);
    return;
  }
  Ctx fieldCtx{nullptr, &instance, nullptr};
  for (const FieldDecl& field : cls->fields)
    if (!field.isStatic) object->fields[field.slot] = field.variable->initializer ? eval(field.variable->initializer, fieldCtx) : Value();
  for (const Parameter& p : ctor->parameters)
    if (p.fieldFormal) object->fields[cls->fieldSlots.at(p.name)] = env->vars[p.slot];
  bool calledSuper = false;
  for (const Initializer& init : ctor->initializers) {
    switch (init.kind) {
      case Initializer::Kind::field: object->fields[cls->fieldSlots.at(init.name)] = eval(init.value, ctx); break;
      case Initializer::Kind::assertion:
        if (!truthy(eval(init.value, ctx))) throwCore("AssertionError", init.message ? toText(eval(init.message, ctx)) : QString());
        break;
      case Initializer::Kind::superCall: {
        CallArguments forwarded;
        evalArguments(init.arguments, ctx, forwarded);
        if (cls->superclass) initialize(cls->superclass, init.target, instance, forwarded);
        calledSuper = true;
        break;
      }
      case Initializer::Kind::redirect: break;
    }
  }
  if (!calledSuper && cls->superclass) {
    auto it = cls->superclass->constructorsByName.find(0);
    CallArguments none;
    initialize(cls->superclass, it == cls->superclass->constructorsByName.end() ? nullptr : it->second, instance, none);
  }
  if (ctor->body) execStatements(ctor->body->statements, ctx);
}

Value Interpreter::callOperator(const Value& target, const char* op, std::vector<Value> args, bool& found) {
  auto sym = symbol(op);
  found = false;
  if (!sym) return Value();
  const ClassDecl* cls = target.as<InstanceObject>()->cls;
  auto it = cls->methods.find(*sym);
  if (it == cls->methods.end()) return Value();
  found = true;
  CallArguments a;
  a.positional = std::move(args);
  return callFunction(it->second, Value(), &target, a);
}

Value Interpreter::classMember(const ClassDecl* cls, Symbol name) {
  if (cls->isEnum) {
    for (size_t i = 0; i < cls->enumValues.size(); ++i)
      if (cls->enumValues[i] == name) return enumValue(cls, static_cast<int>(i));
    if (program_->name(name) == "values") {
      std::vector<Value> values;
      for (size_t i = 0; i < cls->enumValues.size(); ++i) values.push_back(enumValue(cls, static_cast<int>(i)));
      return list(std::move(values));
    }
  }
  for (const ClassDecl* c = cls; c; c = c->superclass) {
    if (auto it = c->staticFields.find(name); it != c->staticFields.end()) return readGlobal(it->second->global);
    if (auto it = c->staticMembers.find(name); it != c->staticMembers.end()) {
      if (it->second->isGetter) {
        CallArguments none;
        return callFunction(it->second, Value(), nullptr, none);
      }
      return make<ClosureObject>(it->second, Value(), Value()).first;
    }
  }
  throwCore("NoSuchMethodError", "The class '" + nameOf(cls->name) + "' has no static member '" + nameOf(name) + "'");
}

Value Interpreter::instanceGet(const Value& target, InstanceObject* instance, Symbol name, bool& found) {
  const ClassDecl* cls = instance->cls;
  found = true;
  if (auto it = cls->getters.find(name); it != cls->getters.end()) {
    CallArguments none;
    return callFunction(it->second, Value(), &target, none);
  }
  if (auto it = cls->fieldSlots.find(name); it != cls->fieldSlots.end()) return instance->fields[it->second];
  if (auto it = cls->methods.find(name); it != cls->methods.end()) return make<ClosureObject>(it->second, Value(), target).first;
  if (instance->enumIndex >= 0) {
    const std::string& text = program_->name(name);
    if (text == "index") return Value::integer(instance->enumIndex);
    if (text == "name") return string(nameOf(cls->enumValues[instance->enumIndex]));
  }
  found = false;
  return Value();
}

bool Interpreter::instanceSet(InstanceObject* instance, const Value& target, Symbol name, const Value& value) {
  const ClassDecl* cls = instance->cls;
  if (auto it = cls->setters.find(name); it != cls->setters.end()) {
    CallArguments args;
    args.positional.push_back(value);
    callFunction(it->second, Value(), &target, args);
    return true;
  }
  if (auto it = cls->fieldSlots.find(name); it != cls->fieldSlots.end()) {
    if (cls->instanceFields[it->second]->variable->isFinal)
      throwCore("NoSuchMethodError", "The final field '" + nameOf(name) + "' of '" + nameOf(cls->name) + "' can't be set");
    instance->fields[it->second] = value;
    return true;
  }
  return false;
}

Value Interpreter::getMember(const Value& target, Symbol name) {
  bool found = false;
  if (target.is(ObjectKind::instance)) {
    Value result = instanceGet(target, target.as<InstanceObject>(), name, found);
    if (found) return result;
  } else if (target.is(ObjectKind::type) && target.as<TypeObject>()->cls) {
    return classMember(target.as<TypeObject>()->cls, name);
  }
  Value result = coreGet(target, name, found);
  if (found) return result;
  if (target.isNull()) throwCore("NoSuchMethodError", "The getter '" + nameOf(name) + "' was called on null.");
  throwCore("NoSuchMethodError", "Class '" + typeName(target) + "' has no instance getter '" + nameOf(name) + "'.");
}

void Interpreter::setMember(const Value& target, Symbol name, Value value) {
  if (target.is(ObjectKind::instance) && instanceSet(target.as<InstanceObject>(), target, name, value)) return;
  if (target.is(ObjectKind::type) && target.as<TypeObject>()->cls) {
    for (const ClassDecl* c = target.as<TypeObject>()->cls; c; c = c->superclass) {
      if (auto it = c->staticFields.find(name); it != c->staticFields.end()) {
        if (it->second->isFinal) break;
        globals_[it->second->global] = std::move(value);
        globalState_[it->second->global] = 2;
        return;
      }
    }
  }
  if (target.is(ObjectKind::list) && program_->name(name) == "length") {
    auto* list = target.as<ListObject>();
    if (!value.isInt() || value.asInt() < 0) throwCore("ArgumentError", "Invalid length " + toText(value), value);
    if (list->unmodifiable) throwCore("UnsupportedError", "Cannot change the length of an unmodifiable list");
    if (!list->growable) throwCore("UnsupportedError", "Cannot change the length of a fixed-length list");
    reserveCollection(static_cast<uint64_t>(value.asInt()));
    list->items.resize(static_cast<size_t>(value.asInt()));
    grew(list);
    return;
  }
  if (target.isNull()) throwCore("NoSuchMethodError", "The setter '" + nameOf(name) + "=' was called on null.");
  throwCore("NoSuchMethodError", "Class '" + typeName(target) + "' has no instance setter '" + nameOf(name) + "='.");
}

Value Interpreter::callMethod(const Value& target, Symbol name, CallArguments& args) {
  if (target.is(ObjectKind::instance)) {
    auto* instance = target.as<InstanceObject>();
    if (auto it = instance->cls->methods.find(name); it != instance->cls->methods.end())
      return callFunction(it->second, Value(), &target, args);
    bool found = false;
    Value property = instanceGet(target, instance, name, found);
    if (found) return callValue(property, args);
  } else if (target.is(ObjectKind::type)) {
    auto* t = target.as<TypeObject>();
    if (t->cls) {
      if (auto it = t->cls->constructorsByName.find(name); it != t->cls->constructorsByName.end())
        return construct(t->cls, it->second, args);
      return callValue(classMember(t->cls, name), args);
    }
    bool found = false;
    Value result = coreStatic(t, name, args, found);
    if (found) return result;
    throwCore("NoSuchMethodError", "'" + t->name + "' has no static method '" + nameOf(name) + "'");
  } else if ((target.is(ObjectKind::closure) || target.is(ObjectKind::native)) && program_->name(name) == "call") {
    return callValue(target, args);
  }
  bool found = false;
  Value result = coreCall(target, name, args, found);
  if (found) return result;
  if (target.is(ObjectKind::map) || target.is(ObjectKind::instance) || target.is(ObjectKind::core)) {
    // A function-valued property, such as a map entry read with `.`: not a language feature, so only
    // properties the core library answers.
    bool hasProperty = false;
    Value property = target.is(ObjectKind::instance) ? Value() : coreGet(target, name, hasProperty);
    if (hasProperty) return callValue(property, args);
  }
  if (target.isNull()) throwCore("NoSuchMethodError", "The method '" + nameOf(name) + "' was called on null.");
  throwCore("NoSuchMethodError", "Class '" + typeName(target) + "' has no instance method '" + nameOf(name) + "'.");
}

}  // namespace kestrun::script
