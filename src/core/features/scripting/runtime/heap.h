#pragma once
// The objects of one run and the heap that owns them. Objects are reference counted; the heap keeps a
// list of all of them so that (a) its budget counts the bytes of live values, (b) cycles can be
// collected by trial deletion, and (c) a finished or stopped run frees everything it made, cycles
// included. Freeing is iterative, so a long chain of objects never recurses on the C++ stack.
#include <QHash>
#include <QString>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/features/scripting/runtime/value.h"

namespace kestrun::script {

struct FunctionDecl;
struct ClassDecl;
class Interpreter;
class HostFuture;

// Receives the objects an object refers to (cycle collection).
struct ChildVisitor {
  virtual ~ChildVisitor() = default;
  virtual void visit(Object* child) = 0;
  void operator()(const Value& v) {
    if (v.isObject()) visit(v.object());
  }
};

struct Object {
  explicit Object(ObjectKind k) : kind(k) {}
  virtual ~Object() = default;
  // Calls `visit` with every value this object holds.
  virtual void forEachChild(ChildVisitor& visit) const = 0;
  // Drops the values this object holds (cycle collection and teardown).
  virtual void clearChildren() = 0;
  // Bytes this object occupies, as counted against the heap budget.
  virtual size_t footprint() const = 0;

  ObjectKind kind;
  uint32_t refs = 0;
  Heap* heap = nullptr;
  Object* prev = nullptr;
  Object* next = nullptr;
  size_t accounted = 0;
  int64_t gcCount = 0;
  bool gcReachable = false;
};

struct StringObject final : Object {
  explicit StringObject(QString v) : Object(ObjectKind::string), value(std::move(v)) {}
  void forEachChild(ChildVisitor&) const override {}
  void clearChildren() override {}
  size_t footprint() const override { return sizeof(*this) + static_cast<size_t>(value.capacity()) * 2; }
  // Computed once: a string never changes, and hashing a long map key on every lookup would take far
  // longer than the step it counts as (building the string counted its length).
  size_t hash() const {
    if (!hashed_) {
      hash_ = qHash(value);
      hashed_ = true;
    }
    return hash_;
  }
  QString value;

 private:
  mutable size_t hash_ = 0;
  mutable bool hashed_ = false;
};

struct ListObject final : Object {
  ListObject() : Object(ObjectKind::list) {}
  void forEachChild(ChildVisitor& visit) const override {
    for (const Value& v : items) visit(v);
  }
  void clearChildren() override { std::vector<Value>().swap(items); }
  size_t footprint() const override { return sizeof(*this) + items.capacity() * sizeof(Value); }
  std::vector<Value> items;
  bool growable = true;
  bool unmodifiable = false;  // a const literal or List.unmodifiable: no element can change either
};

// Keys compare as the language's == does for core values (1 == 1.0, strings by content); other objects
// by identity.
struct KeyHash {
  size_t operator()(const Value& v) const;
};
struct KeyEqual {
  bool operator()(const Value& a, const Value& b) const;
};

// A map or set in insertion order. Removed entries leave a hole until half the entries are holes.
struct MapObject final : Object {
  explicit MapObject(bool set) : Object(set ? ObjectKind::set : ObjectKind::map) {}
  struct Entry {
    Value key;
    Value value;
    bool alive = true;
  };
  void forEachChild(ChildVisitor& visit) const override {
    for (const Entry& e : entries) {
      visit(e.key);
      visit(e.value);
    }
  }
  void clearChildren() override {
    index.clear();
    std::vector<Entry>().swap(entries);
    count = 0;
    ++modifications;
  }
  size_t footprint() const override { return sizeof(*this) + entries.capacity() * sizeof(Entry) + index.size() * 48; }

  size_t size() const { return count; }
  const Value* find(const Value& key) const;
  Value* find(const Value& key);
  // Inserts or replaces; answers whether the key is new.
  bool put(const Value& key, Value value);
  bool remove(const Value& key);
  void clear() { clearChildren(); }
  template <class F>
  void forEachAlive(F f) const {
    for (size_t i = 0; i < entries.size(); ++i)
      if (entries[i].alive) f(entries[i]);
  }

  std::vector<Entry> entries;
  std::unordered_map<Value, uint32_t, KeyHash, KeyEqual> index;
  size_t count = 0;
  uint32_t modifications = 0;  // keys added or removed: iterating while it changes is an error
  bool unmodifiable = false;   // a const literal or Map.unmodifiable

 private:
  void compact();
};

// A lazy view of the core library (`where`, `map`, `take`, `reversed`, a map's `keys`, …): its elements
// are computed while it is iterated, and again each time.
struct IterableObject final : Object {
  enum class Shape : uint8_t {
    mapped, where, expand, take, skip, takeWhile, skipWhile, reversed, followedBy, keys, values, entries, generate,
  };
  IterableObject(Shape s, Value src, Value f, int64_t n)
      : Object(ObjectKind::iterable), shape(s), source(std::move(src)), function(std::move(f)), count(n) {}
  void forEachChild(ChildVisitor& visit) const override {
    visit(source);
    visit(function);
  }
  void clearChildren() override {
    source = Value();
    function = Value();
  }
  size_t footprint() const override { return sizeof(*this); }
  Shape shape;
  Value source;    // the iterable viewed; the map of keys, values or entries
  Value function;  // mapped, where, expand, takeWhile, skipWhile, generate; followedBy: the second iterable
  int64_t count;   // take, skip, generate
};

// A variable environment: the vars of one scope and the enclosing environment.
struct Environment final : Object {
  Environment(size_t size, Value parent) : Object(ObjectKind::environment), vars(size), parent(std::move(parent)) {}
  void forEachChild(ChildVisitor& visit) const override {
    for (const Value& v : vars) visit(v);
    visit(parent);
  }
  void clearChildren() override {
    vars.clear();  // keeps the storage for reuse (Heap::makeEnvironment)
    parent = Value();
  }
  size_t footprint() const override { return sizeof(*this) + vars.capacity() * sizeof(Value); }
  Environment* up() const { return parent.isNull() ? nullptr : parent.as<Environment>(); }
  std::vector<Value> vars;
  Value parent;
};

// A script function with its captured environment, and for methods and tear-offs the receiver.
struct ClosureObject final : Object {
  ClosureObject(const FunctionDecl* f, Value e, Value s) : Object(ObjectKind::closure), function(f), env(std::move(e)), self(std::move(s)) {}
  void forEachChild(ChildVisitor& visit) const override {
    visit(env);
    visit(self);
  }
  void clearChildren() override {
    env = Value();
    self = Value();
  }
  size_t footprint() const override { return sizeof(*this); }
  const FunctionDecl* function;
  Value env;
  Value self;
};

struct CallArguments;
// A function written in C++: a core library function, a bound core method or a host's bridged function.
using NativeCall = std::function<Value(Interpreter&, const Value& receiver, CallArguments& args)>;
struct NativeFunctionObject final : Object {
  NativeFunctionObject(QString n, NativeCall c, Value r) : Object(ObjectKind::native), name(std::move(n)), call(std::move(c)), receiver(std::move(r)) {}
  void forEachChild(ChildVisitor& visit) const override { visit(receiver); }
  void clearChildren() override { receiver = Value(); }
  size_t footprint() const override { return sizeof(*this) + 64; }
  QString name;
  NativeCall call;
  Value receiver;
};

struct InstanceObject final : Object {
  InstanceObject(const ClassDecl* c, size_t fieldCount) : Object(ObjectKind::instance), cls(c), fields(fieldCount) {}
  void forEachChild(ChildVisitor& visit) const override {
    for (const Value& v : fields) visit(v);
  }
  void clearChildren() override { std::vector<Value>().swap(fields); }
  size_t footprint() const override { return sizeof(*this) + fields.capacity() * sizeof(Value); }
  const ClassDecl* cls;
  std::vector<Value> fields;
  int enumIndex = -1;
};

// A future. Script futures are complete when made (async functions run at once); a host future is
// pending until the host completes it from its own thread.
struct FutureObject final : Object {
  FutureObject() : Object(ObjectKind::future) {}
  void forEachChild(ChildVisitor& visit) const override {
    visit(value);
    visit(error);
  }
  void clearChildren() override {
    value = Value();
    error = Value();
  }
  size_t footprint() const override { return sizeof(*this); }
  Value value;
  Value error;  // the thrown value of a failed future
  QString stackTrace;
  bool failed = false;
  std::shared_ptr<HostFuture> host;  // pending until resolved by an await
};

// A type used as a value: a core type by name, or a script class.
struct TypeObject final : Object {
  TypeObject(QString n, const ClassDecl* c) : Object(ObjectKind::type), name(std::move(n)), cls(c) {}
  void forEachChild(ChildVisitor&) const override {}
  void clearChildren() override {}
  size_t footprint() const override { return sizeof(*this); }
  QString name;
  const ClassDecl* cls;
};

// Objects of the core library: exceptions and errors, stack traces, map entries, string buffers, random
// generators. `type` is the core class name ("FormatException", "MapEntry", …).
struct CoreObject final : Object {
  explicit CoreObject(QString t) : Object(ObjectKind::core), type(std::move(t)) {}
  void forEachChild(ChildVisitor& visit) const override {
    visit(first);
    visit(second);
    visit(third);
  }
  void clearChildren() override {
    first = Value();
    second = Value();
    third = Value();
  }
  size_t footprint() const override {
    return sizeof(*this) + static_cast<size_t>(text.capacity() + display.capacity()) * 2;
  }
  QString type;
  QString text;     // message, buffer contents or stack trace text
  QString display;  // an error's text form, fixed when it is made
  Value first;      // MapEntry key; an error's message
  Value second;     // MapEntry value; the invalid value of an ArgumentError, the source of a FormatException
  Value third;      // the argument name of an ArgumentError or RangeError
  uint64_t state = 0;
};

// Raised by the heap when live values would exceed the budget (after a cycle collection).
struct HeapLimitExceeded {
  size_t limit;
};

class Heap {
 public:
  explicit Heap(size_t limit) : limit_(limit) {}
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  template <class T, class... Args>
  T* make(Args&&... args) {
    auto* object = new T(std::forward<Args>(args)...);
    adopt(object);
    return object;
  }
  // An environment, reusing one freed before (with its storage) when there is one: every call makes one.
  Environment* makeEnvironment(size_t size, Value parent);
  // Counts an object's growth (or shrinkage) after a change; may throw HeapLimitExceeded.
  void reaccount(Object* object);
  // Throws HeapLimitExceeded unless `bytes` more would fit (after collecting cycles): checked before
  // building a large string or collection, so the budget holds for the C++ allocation too.
  void ensureRoom(size_t bytes);
  // Frees an object whose last reference went away.
  void free(Object* object);
  // Frees unreachable cycles: everything not referenced from outside the heap.
  void collectCycles();

  // Called every few thousand objects while cycles are collected; it may throw to end the run (a
  // deadline passing mid-collection), which leaves the heap as it was.
  void setCheckpoint(std::function<void()> checkpoint) { checkpoint_ = std::move(checkpoint); }

  size_t liveBytes() const { return live_; }
  size_t objectCount() const { return count_; }
  size_t limit() const { return limit_; }

 private:
  void adopt(Object* object);
  void charge(size_t bytes);
  void unlink(Object* object);

  size_t limit_;
  size_t live_ = 0;
  size_t count_ = 0;
  size_t sinceCollection_ = 0;
  Object* head_ = nullptr;
  bool freeing_ = false;
  std::vector<Object*> pending_;
  std::vector<Environment*> spareEnvironments_;
  std::function<void()> checkpoint_;
};

inline Value::Value(Object* o) : kind_(ValueKind::object), utc_(false) {
  bits_.o = o;
  ++o->refs;
}
inline void Value::retain() const {
  if (kind_ == ValueKind::object) ++bits_.o->refs;
}
inline void Value::release() {
  if (kind_ == ValueKind::object && --bits_.o->refs == 0) bits_.o->heap->free(bits_.o);
}
inline bool Value::is(ObjectKind k) const { return kind_ == ValueKind::object && bits_.o->kind == k; }
inline const QString& Value::asString() const { return static_cast<StringObject*>(bits_.o)->value; }

}  // namespace kestrun::script
