#include "core/features/scripting/runtime/heap.h"

#include <cmath>
#include <cstring>

namespace kestrun::script {

namespace {
// Collect cycles after this many bytes were allocated since the last collection (or when the budget
// would be exceeded).
constexpr size_t kCollectionInterval = 32u << 20;
}  // namespace

size_t KeyHash::operator()(const Value& v) const {
  switch (v.kind()) {
    case ValueKind::null: return 0;
    case ValueKind::boolean: return v.asBool() ? 1231 : 1237;
    case ValueKind::integer: return std::hash<int64_t>()(v.asInt());
    case ValueKind::real: {
      double d = v.asDouble();
      // An integral double hashes as the equal int.
      if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) return std::hash<int64_t>()(static_cast<int64_t>(d));
      if (std::isnan(d)) return 0x7ff8;
      uint64_t bits;
      std::memcpy(&bits, &d, sizeof bits);
      return std::hash<uint64_t>()(bits);
    }
    case ValueKind::dateTime:
    case ValueKind::duration: return std::hash<int64_t>()(v.micros());
    case ValueKind::object:
      if (v.isString()) return static_cast<const StringObject*>(v.object())->hash();
      if (v.is(ObjectKind::type)) return qHash(v.as<TypeObject>()->name);
      return std::hash<const void*>()(v.object());
  }
  return 0;
}

bool KeyEqual::operator()(const Value& a, const Value& b) const {
  if (a.isNum() && b.isNum()) {
    if (a.isInt() && b.isInt()) return a.asInt() == b.asInt();
    return a.toDouble() == b.toDouble();
  }
  if (a.kind() != b.kind()) return false;
  switch (a.kind()) {
    case ValueKind::null: return true;
    case ValueKind::boolean: return a.asBool() == b.asBool();
    case ValueKind::dateTime: return a.micros() == b.micros() && a.isUtc() == b.isUtc();
    case ValueKind::duration: return a.micros() == b.micros();
    case ValueKind::object:
      if (a.object() == b.object()) return true;  // without comparing a long key with itself
      if (a.isString() && b.isString()) return a.asString() == b.asString();
      if (a.is(ObjectKind::type) && b.is(ObjectKind::type))
        return a.as<TypeObject>()->name == b.as<TypeObject>()->name && a.as<TypeObject>()->cls == b.as<TypeObject>()->cls;
      return a.object() == b.object();
    default: return false;
  }
}

const Value* MapObject::find(const Value& key) const {
  auto it = index.find(key);
  return it == index.end() ? nullptr : &entries[it->second].value;
}

Value* MapObject::find(const Value& key) {
  auto it = index.find(key);
  return it == index.end() ? nullptr : &entries[it->second].value;
}

bool MapObject::put(const Value& key, Value value) {
  auto it = index.find(key);
  if (it != index.end()) {
    entries[it->second].value = std::move(value);
    return false;
  }
  entries.push_back(Entry{key, std::move(value), true});
  index.emplace(key, static_cast<uint32_t>(entries.size() - 1));
  ++count;
  ++modifications;
  return true;
}

bool MapObject::remove(const Value& key) {
  auto it = index.find(key);
  if (it == index.end()) return false;
  Entry& entry = entries[it->second];
  index.erase(it);
  entry.alive = false;
  entry.key = Value();
  entry.value = Value();
  --count;
  ++modifications;
  if (entries.size() > 16 && count < entries.size() / 2) compact();
  return true;
}

void MapObject::compact() {
  std::vector<Entry> kept;
  kept.reserve(count);
  for (Entry& e : entries)
    if (e.alive) kept.push_back(std::move(e));
  entries = std::move(kept);
  index.clear();
  for (uint32_t i = 0; i < entries.size(); ++i) index.emplace(entries[i].key, i);
}

namespace {
constexpr size_t kSpareEnvironments = 64;
constexpr size_t kSpareEnvironmentSlots = 64;  // larger environments are not kept for reuse
}  // namespace

Environment* Heap::makeEnvironment(size_t size, Value parent) {
  if (spareEnvironments_.empty()) return make<Environment>(size, std::move(parent));
  Environment* env = spareEnvironments_.back();
  spareEnvironments_.pop_back();
  env->refs = 0;
  env->prev = nullptr;
  env->vars.resize(size);
  env->parent = std::move(parent);
  adopt(env);
  return env;
}

Heap::~Heap() {
  // Break every reference first, then delete: order does not matter once no object points at another.
  for (Object* o = head_; o; o = o->next) ++o->refs;
  for (Object* o = head_; o; o = o->next) o->clearChildren();
  Object* o = head_;
  while (o) {
    Object* next = o->next;
    delete o;
    o = next;
  }
  for (Environment* env : spareEnvironments_) delete env;
}

void Heap::charge(size_t bytes) {
  if (live_ + bytes > limit_ || sinceCollection_ + bytes > kCollectionInterval) {
    collectCycles();
    if (live_ + bytes > limit_) throw HeapLimitExceeded{limit_};
  }
  live_ += bytes;
  sinceCollection_ += bytes;
}

void Heap::ensureRoom(size_t bytes) {
  if (live_ + bytes <= limit_) return;
  collectCycles();
  if (live_ + bytes > limit_) throw HeapLimitExceeded{limit_};
}

void Heap::adopt(Object* object) {
  size_t bytes = object->footprint();
  try {
    charge(bytes);
  } catch (...) {
    delete object;
    throw;
  }
  object->heap = this;
  object->accounted = bytes;
  object->next = head_;
  if (head_) head_->prev = object;
  head_ = object;
  ++count_;
}

void Heap::reaccount(Object* object) {
  size_t bytes = object->footprint();
  if (bytes > object->accounted) {
    charge(bytes - object->accounted);
  } else {
    live_ -= object->accounted - bytes;
  }
  object->accounted = bytes;
}

void Heap::unlink(Object* object) {
  if (object->prev) object->prev->next = object->next;
  else head_ = object->next;
  if (object->next) object->next->prev = object->prev;
  live_ -= object->accounted;
  --count_;
}

void Heap::free(Object* object) {
  pending_.push_back(object);
  if (freeing_) return;
  freeing_ = true;
  while (!pending_.empty()) {
    Object* o = pending_.back();
    pending_.pop_back();
    ++o->refs;  // keep it while its children go
    o->clearChildren();
    unlink(o);
    if (o->kind == ObjectKind::environment && spareEnvironments_.size() < kSpareEnvironments &&
        static_cast<Environment*>(o)->vars.capacity() <= kSpareEnvironmentSlots) {
      spareEnvironments_.push_back(static_cast<Environment*>(o));
    } else {
      delete o;
    }
  }
  freeing_ = false;
}

void Heap::collectCycles() {
  sinceCollection_ = 0;
  if (freeing_) return;
  // Trial deletion: references from outside the heap are those not explained by heap objects.
  size_t visited = 0;
  auto checkpoint = [&] {
    if (checkpoint_ && (++visited & 4095) == 0) checkpoint_();
  };
  for (Object* o = head_; o; o = o->next) {
    o->gcCount = o->refs;
    o->gcReachable = false;
    checkpoint();
  }
  struct Uncount final : ChildVisitor {
    void visit(Object* child) override { --child->gcCount; }
  } uncount;
  for (Object* o = head_; o; o = o->next) {
    o->forEachChild(uncount);
    checkpoint();
  }
  std::vector<Object*> stack;
  for (Object* o = head_; o; o = o->next) {
    if (o->gcCount > 0 && !o->gcReachable) {
      o->gcReachable = true;
      stack.push_back(o);
    }
  }
  struct Mark final : ChildVisitor {
    std::vector<Object*>& stack;
    explicit Mark(std::vector<Object*>& s) : stack(s) {}
    void visit(Object* child) override {
      if (child->gcReachable) return;
      child->gcReachable = true;
      stack.push_back(child);
    }
  } mark(stack);
  while (!stack.empty()) {
    Object* o = stack.back();
    stack.pop_back();
    o->forEachChild(mark);
    checkpoint();
  }
  std::vector<Object*> garbage;
  for (Object* o = head_; o; o = o->next)
    if (!o->gcReachable) garbage.push_back(o);
  if (garbage.empty()) return;
  freeing_ = true;
  for (Object* o : garbage) ++o->refs;
  for (Object* o : garbage) o->clearChildren();
  for (Object* o : garbage) {
    unlink(o);
    delete o;
  }
  freeing_ = false;
  // Clearing may have released objects outside the cycles.
  if (!pending_.empty()) {
    Object* first = pending_.back();
    pending_.pop_back();
    free(first);
  }
}

}  // namespace kestrun::script
