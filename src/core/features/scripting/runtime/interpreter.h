#pragma once
// The tree-walking evaluator behind Runtime. Internal to the runtime and the core library.
#include <QString>
#include <atomic>
#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/features/scripting/language/program.h"
#include "core/features/scripting/runtime/corelib/core_names.h"
#include "core/features/scripting/runtime/heap.h"
#include "core/features/scripting/runtime/runtime.h"

namespace kestrun::script {

struct CallArguments {
  std::vector<Value> positional;
  std::vector<std::pair<Symbol, Value>> named;
};

// A value thrown by the script (or by the core library on its behalf); catchable.
struct ThrowSignal {
  Value value;
  QString stackTrace;
};

// A limit or cancellation: ends the run, never caught by the script.
struct AbortSignal {
  ScriptErrorKind kind;
  std::string message;
};

class Interpreter {
 public:
  Interpreter(std::shared_ptr<const Program> program, RunLimits limits, Runtime& runtime);
  ~Interpreter();

  // ---- Entry (Runtime).
  Value callTopLevel(std::string_view libraryUri, std::string_view function, std::vector<Value> args);
  void cancel() { cancelled_.store(true, std::memory_order_relaxed); }
  // Takes the calling thread's stack as the one the stack check guards (each entry from the host).
  void bindToThread();
  std::function<void(const QString&)> printHandler;
  std::unordered_map<std::string, Value> hostMembers;

  // ---- Values.
  template <class T, class... Args>
  std::pair<Value, T*> make(Args&&... args) {
    tick();
    T* object = heap_.make<T>(std::forward<Args>(args)...);
    return {Value(object), object};
  }
  Environment* newEnvironment(size_t size, Value parent) {
    tick();
    return heap_.makeEnvironment(size, std::move(parent));
  }
  Value string(QString text);
  Value list(std::vector<Value> items);
  Value newMap(bool set);
  Value type(const QString& name, const ClassDecl* cls = nullptr);
  Value coreObject(const QString& type, const QString& text, Value first = Value(), Value second = Value());
  Value nativeFunction(const QString& name, NativeCall call, Value receiver = Value());
  Value completedFuture(Value value);
  // Re-counts a grown list, map or set against the heap and the collection cap.
  void grew(Object* collection);
  // Size caps: a sizeLimit abort past them.
  void checkStringLength(uint64_t length);
  void checkCollectionLength(uint64_t length);
  // The cap and room on the heap for a collection about to be built with `length` elements.
  void reserveCollection(uint64_t length);
  // Counts `n` steps of a native operation over n elements.
  void tickFor(uint64_t n) {
    steps_ += n;
    if (steps_ >= nextCheck_) checkLimits();
  }

  // ---- Errors.
  [[noreturn]] void throwValue(Value value);
  // Throws a core exception or error object ("FormatException", "StateError", …) with a message.
  [[noreturn]] void throwCore(const QString& type, const QString& message, Value first = Value());
  [[noreturn]] void abort(ScriptErrorKind kind, std::string message);
  QString stackTrace() const;

  // ---- Operations shared with the core library.
  Value callValue(const Value& callee, CallArguments& args);
  Value callValue(const Value& callee, std::vector<Value> positional);
  Value awaitValue(const Value& value);
  bool equals(const Value& a, const Value& b);
  QString toText(const Value& value);
  QString typeName(const Value& value);
  bool truthy(const Value& condition);  // a bool, else a type error
  void checkStack() {
    char here;
    if (&here < stackLimit_) abort(ScriptErrorKind::stackOverflow, "Stack Overflow");
  }
  // One step: the step budget, and every 1024 steps the deadline and cancellation.
  void tick() {
    if (++steps_ >= nextCheck_) checkLimits();
  }
  // The core library's name of a program symbol (CoreName::none when it names nothing of the library).
  CoreName coreName(Symbol s) {
    if (s < coreNames_.size() && coreNames_[s] != CoreName::unresolved) return coreNames_[s];
    return resolveCoreName(s);
  }
  // A seed for a Random made without one: different for every generator and, unless the host set
  // the run's seed, for every run.
  uint64_t nextRandomSeed();
  void setRandomSeed(uint64_t seed) {
    randomSeed_ = seed;
    randomSeeded_ = true;
  }
  const Program& program() const { return *program_; }
  const QString& nameOf(Symbol s);
  std::optional<Symbol> symbol(std::string_view name) const { return program_->findSymbol(name); }
  Runtime& runtime() { return runtime_; }
  const RunLimits& limits() const { return limits_; }
  Heap& heap() { return heap_; }

  // Member access on any value (the core library's for core values).
  Value getMember(const Value& target, Symbol name);
  void setMember(const Value& target, Symbol name, Value value);
  Value callMethod(const Value& target, Symbol name, CallArguments& args);

  // Core library (core_library.cpp).
  Value coreGet(const Value& target, Symbol name, bool& found);
  Value coreCall(const Value& target, Symbol name, CallArguments& args, bool& found);
  Value coreConstruct(const TypeObject* type, CallArguments& args);
  Value coreStatic(const TypeObject* type, Symbol name, CallArguments& args, bool& found);
  Value coreIndex(const Value& target, const Value& index);
  void coreSetIndex(const Value& target, const Value& index, Value value);
  Value builtinGlobal(const std::string& name);
  bool isOfCoreType(const Value& value, const TypeRef& type);
  Value coreBinary(Op op, const Value& left, const Value& right, bool& found);
  Value intern(const QString& text);

 private:
  enum class Flow { normal, breakLoop, continueLoop, returned };
  struct Ctx {
    Environment* env = nullptr;
    const Value* self = nullptr;
    const FunctionDecl* function = nullptr;
  };
  struct Frame {
    const FunctionDecl* function;
    const Node* current;
    QString nativeName;
  };

  // Evaluation.
  Value eval(const Expr* e, Ctx& ctx);
  Flow exec(const Stmt* s, Ctx& ctx);
  Flow execStatements(const std::vector<Stmt*>& statements, Ctx& ctx);
  Flow execBlock(const Block* block, Ctx& ctx);
  Flow execFor(const ForStmt* s, Ctx& ctx, const std::vector<Symbol>* labels);
  template <class Body>
  Flow runFor(const ForParts& parts, Ctx& ctx, Body body);
  Flow execLoopBody(const Stmt* body, Ctx& ctx, const std::vector<Symbol>* labels, bool& stop);
  Flow execSwitch(const SwitchStmt* s, Ctx& ctx);
  Flow execTry(const TryStmt* s, Ctx& ctx);
  void addElement(const Expr* element, Ctx& ctx, Object* collection);
  Value evalIdentifier(const Identifier* id, Ctx& ctx);
  Value evalCall(const Call* call, Ctx& ctx);
  Value evalMethodCall(const MethodCall* call, Ctx& ctx);
  Value evalBinary(Op op, const Value& left, const Value& right);
  Value evalAssign(const Assign* a, Ctx& ctx);
  Value evalUpdate(const UpdateExpr* u, Ctx& ctx);
  Value evalCascade(const Cascade* c, Ctx& ctx);
  void evalArguments(const Arguments& arguments, Ctx& ctx, CallArguments& out);
  Value readTarget(const Expr* target, Ctx& ctx, Value& object, Value& index);
  void writeTarget(const Expr* target, Ctx& ctx, const Value& object, const Value& index, Value value);
  Environment* environmentAt(Ctx& ctx, uint16_t hops) {
    Environment* env = ctx.env;
    for (; hops > 0; --hops) env = env->up();
    return env;
  }
  Value evalOther(const Expr* e, Ctx& ctx);
  Value readGlobal(uint32_t slot);
  Value interpolate(const StringInterpolation* s, Ctx& ctx);
  bool isType(const Value& value, const TypeRef& type);
  Value enumValue(const ClassDecl* cls, int index);

  // Calls.
  Value callFunction(const FunctionDecl* fn, const Value& env, const Value* self, CallArguments& args);
  void bindParameters(const FunctionDecl* fn, Environment* env, CallArguments& args);
  Value runBody(const FunctionDecl* fn, Ctx& ctx);
  Value construct(const ClassDecl* cls, const FunctionDecl* ctor, CallArguments& args);
  void initialize(const ClassDecl* cls, const FunctionDecl* ctor, const Value& instance, CallArguments& args);
  Value instanceGet(const Value& target, InstanceObject* instance, Symbol name, bool& found);
  bool instanceSet(InstanceObject* instance, const Value& target, Symbol name, const Value& value);
  Value classMember(const ClassDecl* cls, Symbol name);
  Value callOperator(const Value& target, const char* op, std::vector<Value> args, bool& found);
  QString functionName(const FunctionDecl* fn) const;
  void enterCall(const FunctionDecl* fn, const Node* site);
  void leaveCall() { frames_.pop_back(); }
  // Pops the frame an enterCall pushed, however the call ends.
  struct FrameGuard {
    Interpreter* self;
    ~FrameGuard() { self->leaveCall(); }
  };

  void checkClock();
  void checkLimits();
  CoreName resolveCoreName(Symbol s);

  std::shared_ptr<const Program> program_;
  RunLimits limits_;
  Runtime& runtime_;
  Heap heap_;
  std::atomic<bool> cancelled_{false};
  uint64_t steps_ = 0;
  uint64_t nextCheck_ = 0;  // the step count at which checkLimits runs next
  std::chrono::steady_clock::time_point deadline_;
  const char* stackLimit_ = nullptr;  // lowest address the C++ stack may reach
  std::vector<CoreName> coreNames_;   // by Symbol
  uint64_t randomSeed_ = 0;
  bool randomSeeded_ = false;

  std::vector<Value> globals_;
  std::vector<uint8_t> globalState_;  // 0 unset, 1 initialising, 2 set
  std::vector<Value> builtins_;
  std::vector<bool> builtinLoaded_;
  std::vector<QString> names_;  // symbol texts as QString, on demand
  std::vector<Value> cascade_;
  std::vector<Frame> frames_;
  std::vector<const Object*> printing_;  // collections being printed, for cycles
  std::unordered_map<QString, Value> interned_;
  Symbol flowLabel_ = 0;
  bool flowHasLabel_ = false;
  Value returnValue_;
  const std::vector<Symbol>* pendingLabels_ = nullptr;
  std::vector<ThrowSignal*> catching_;  // the exceptions of the catch clauses being run, for rethrow
  friend class Runtime;
};

}  // namespace kestrun::script
