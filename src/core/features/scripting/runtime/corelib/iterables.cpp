// Iterable, List and Set. `where`, `map`, `expand`, `take`, `skip`, `takeWhile`, `skipWhile`,
// `followedBy`, `reversed` and a map's `keys`/`values`/`entries` are lazy, as in the language: they
// call their functions while iterated, print as "(1, 2)", and see later changes of their source.
#include <algorithm>

#include "core/features/scripting/runtime/corelib/corelib.h"

namespace kestrun::script::corelib {

using Shape = IterableObject::Shape;

// ---- Cursors.

struct Cursor::Step {
  explicit Step(Interpreter& interpreter) : in(interpreter) {}
  virtual ~Step() = default;
  virtual bool next(Value& out) = 0;
  Interpreter& in;
};

namespace {

std::unique_ptr<Cursor::Step> makeStep(Interpreter& in, const Value& iterable);

// A list by index; a change of its length while walked is an error, as the language's list iterator has it.
struct ListStep final : Cursor::Step {
  ListStep(Interpreter& in, Value l, bool r) : Step(in), list(std::move(l)), length(list.as<ListObject>()->items.size()), reversed(r) {}
  bool next(Value& out) override {
    in.tick();
    const auto& items = list.as<ListObject>()->items;
    if (items.size() != length) throwConcurrentModification(in, list);
    if (index >= length) return false;
    out = items[reversed ? length - 1 - index : index];
    ++index;
    return true;
  }
  Value list;
  size_t length;
  size_t index = 0;
  bool reversed;
};

// A map's (or set's) keys, values or entries in insertion order.
struct MapStep final : Cursor::Step {
  MapStep(Interpreter& in, Value m, Shape s) : Step(in), map(std::move(m)), modifications(map.as<MapObject>()->modifications), shape(s) {}
  bool next(Value& out) override {
    in.tick();
    auto* object = map.as<MapObject>();
    if (object->modifications != modifications) throwConcurrentModification(in, map);
    while (index < object->entries.size() && !object->entries[index].alive) ++index;
    if (index >= object->entries.size()) return false;
    const MapObject::Entry& entry = object->entries[index++];
    if (shape == Shape::values) out = entry.value;
    else if (shape == Shape::entries) out = in.coreObject("MapEntry", QString(), entry.key, entry.value);
    else out = entry.key;
    return true;
  }
  Value map;
  uint32_t modifications;
  Shape shape;
  size_t index = 0;
};

struct LazyStep final : Cursor::Step {
  LazyStep(Interpreter& in, const IterableObject* object, std::unique_ptr<Cursor::Step> inner)
      : Step(in), shape(object->shape), function(object->function), count(object->count), source(std::move(inner)) {}
  bool next(Value& out) override {
    in.checkStack();
    switch (shape) {
      case Shape::mapped:
        if (!source->next(out)) return false;
        out = in.callValue(function, {out});
        return true;
      case Shape::where:
        while (source->next(out))
          if (in.truthy(in.callValue(function, {out}))) return true;
        return false;
      case Shape::expand:
        while (true) {
          if (part && part->next(out)) return true;
          Value element;
          if (!source->next(element)) return false;
          Value items = in.callValue(function, {element});
          part = makeStep(in, items);
        }
      case Shape::take:
        if (count <= 0) return false;
        --count;
        return source->next(out);
      case Shape::skip:
        for (; count > 0; --count)
          if (!source->next(out)) return false;
        return source->next(out);
      case Shape::takeWhile:
        if (done || !source->next(out)) return false;
        if (in.truthy(in.callValue(function, {out}))) return true;
        done = true;
        return false;
      case Shape::skipWhile:
        while (source->next(out)) {
          if (done || !in.truthy(in.callValue(function, {out}))) {
            done = true;
            return true;
          }
        }
        return false;
      case Shape::followedBy:
        if (source->next(out)) return true;
        if (!part) part = makeStep(in, function);
        return part->next(out);
      case Shape::generate:
        in.tick();
        if (index >= count) return false;
        out = function.isNull() ? Value::integer(index) : in.callValue(function, {Value::integer(index)});
        ++index;
        return true;
      default: return false;
    }
  }
  Shape shape;
  Value function;  // followedBy: the second iterable
  int64_t count;
  int64_t index = 0;
  bool done = false;
  std::unique_ptr<Cursor::Step> source;
  std::unique_ptr<Cursor::Step> part;
};

std::unique_ptr<Cursor::Step> makeStep(Interpreter& in, const Value& iterable) {
  in.checkStack();
  if (iterable.is(ObjectKind::list)) return std::make_unique<ListStep>(in, iterable, false);
  if (iterable.is(ObjectKind::set)) return std::make_unique<MapStep>(in, iterable, Shape::keys);
  if (iterable.is(ObjectKind::iterable)) {
    auto* object = iterable.as<IterableObject>();
    switch (object->shape) {
      case Shape::keys:
      case Shape::values:
      case Shape::entries: return std::make_unique<MapStep>(in, object->source, object->shape);
      case Shape::reversed: return std::make_unique<ListStep>(in, object->source, true);
      case Shape::generate: return std::make_unique<LazyStep>(in, object, nullptr);
      default: return std::make_unique<LazyStep>(in, object, makeStep(in, object->source));
    }
  }
  throwTypeMismatch(in, iterable, "Iterable<dynamic>");
}

// Element `i` without walking, for iterables indexed like their source list; none otherwise.
std::optional<Value> indexed(Interpreter& in, const Value& iterable, int64_t i) {
  in.checkStack();
  if (iterable.is(ObjectKind::list)) {
    const auto& items = iterable.as<ListObject>()->items;
    return i >= 0 && static_cast<size_t>(i) < items.size() ? std::optional<Value>(items[static_cast<size_t>(i)]) : std::nullopt;
  }
  if (!iterable.is(ObjectKind::iterable)) return std::nullopt;
  auto* object = iterable.as<IterableObject>();
  switch (object->shape) {
    case Shape::reversed: {
      const auto& items = object->source.as<ListObject>()->items;
      int64_t n = static_cast<int64_t>(items.size());
      return i >= 0 && i < n ? std::optional<Value>(items[static_cast<size_t>(n - 1 - i)]) : std::nullopt;
    }
    case Shape::mapped: {
      Value function = object->function;
      std::optional<Value> element = indexed(in, object->source, i);
      if (!element) return std::nullopt;
      return in.callValue(function, {*element});
    }
    case Shape::generate:
      if (i < 0 || i >= object->count) return std::nullopt;
      return object->function.isNull() ? Value::integer(i) : in.callValue(object->function, {Value::integer(i)});
    default: return std::nullopt;
  }
}

bool indexable(Interpreter& in, const Value& iterable) {
  if (iterable.is(ObjectKind::list)) return true;
  if (!iterable.is(ObjectKind::iterable)) return false;
  auto* object = iterable.as<IterableObject>();
  if (object->shape == Shape::reversed || object->shape == Shape::generate) return true;
  return object->shape == Shape::mapped && indexable(in, object->source);
}

}  // namespace

Cursor::Cursor(Interpreter& in, const Value& iterable) : step_(makeStep(in, iterable)) {}
Cursor::~Cursor() = default;
Cursor::Cursor(Cursor&&) noexcept = default;
bool Cursor::next(Value& out) { return step_->next(out); }

bool isIterable(const Value& value) {
  return value.is(ObjectKind::list) || value.is(ObjectKind::set) || value.is(ObjectKind::iterable);
}

std::optional<int64_t> knownLength(Interpreter& in, const Value& iterable) {
  in.checkStack();
  if (iterable.is(ObjectKind::list)) return static_cast<int64_t>(iterable.as<ListObject>()->items.size());
  if (iterable.is(ObjectKind::set)) return static_cast<int64_t>(iterable.as<MapObject>()->size());
  if (!iterable.is(ObjectKind::iterable)) return std::nullopt;
  auto* object = iterable.as<IterableObject>();
  switch (object->shape) {
    case Shape::keys:
    case Shape::values:
    case Shape::entries: return static_cast<int64_t>(object->source.as<MapObject>()->size());
    case Shape::reversed:
    case Shape::mapped: return knownLength(in, object->source);
    case Shape::generate: return object->count;
    case Shape::take: {
      auto n = knownLength(in, object->source);
      return n ? std::optional<int64_t>(std::min(*n, object->count)) : std::nullopt;
    }
    case Shape::skip: {
      auto n = knownLength(in, object->source);
      return n ? std::optional<int64_t>(std::max<int64_t>(0, *n - object->count)) : std::nullopt;
    }
    case Shape::followedBy: {
      auto first = knownLength(in, object->source);
      auto second = first ? knownLength(in, object->function) : std::nullopt;
      return second ? std::optional<int64_t>(*first + *second) : std::nullopt;
    }
    default: return std::nullopt;
  }
}

int64_t lengthOf(Interpreter& in, const Value& iterable) {
  if (auto n = knownLength(in, iterable)) return *n;
  Cursor cursor(in, iterable);
  int64_t n = 0;
  for (Value v; cursor.next(v);) ++n;
  return n;
}

std::vector<Value> toVector(Interpreter& in, const Value& iterable) {
  if (iterable.is(ObjectKind::list)) {
    const auto& items = iterable.as<ListObject>()->items;
    in.reserveCollection(items.size());
    return items;
  }
  std::vector<Value> out;
  if (auto n = knownLength(in, iterable)) {
    in.reserveCollection(static_cast<uint64_t>(*n));
    out.reserve(static_cast<size_t>(*n));
  }
  Cursor cursor(in, iterable);
  for (Value v; cursor.next(v);) {
    out.push_back(std::move(v));
    if ((out.size() & 1023) == 0) in.reserveCollection(out.size());
  }
  return out;
}

Value lazy(Interpreter& in, Shape shape, Value source, Value function, int64_t count) {
  return in.make<IterableObject>(shape, std::move(source), std::move(function), count).first;
}

QString iterableText(Interpreter& in, const Value& iterable) {
  // The first elements up to about 80 characters (at least three), then the last two; "..." stands
  // for what lies between, and walking stops after 100 elements.
  constexpr int64_t kLengthLimit = 80, kHead = 3, kTail = 2, kMaxCount = 100, kOverhead = 2, kEllipsis = 3;
  std::vector<QString> parts;
  int64_t length = 0, count = 0;
  Cursor cursor(in, iterable);
  auto joined = [&] {
    QString out = "(";
    for (size_t i = 0; i < parts.size(); ++i) {
      out += (i ? ", " : "") + parts[i];
      in.checkStringLength(out.size());
    }
    return out + ")";
  };
  Value v;
  while (length < kLengthLimit || count < kHead) {
    if (!cursor.next(v)) return joined();
    parts.push_back(in.toText(v));
    length += parts.back().size() + kOverhead;
    ++count;
  }
  QString penultimate, ultimate;
  if (!cursor.next(v)) {
    if (count <= kHead + kTail) return joined();
    ultimate = parts.back();
    parts.pop_back();
    penultimate = parts.back();
    parts.pop_back();
  } else {
    Value before = v;
    ++count;
    if (!cursor.next(v)) {
      if (count <= kHead + 1) {
        parts.push_back(in.toText(before));
        return joined();
      }
      ultimate = in.toText(before);
      penultimate = parts.back();
      parts.pop_back();
      length += ultimate.size() + kOverhead;
    } else {
      Value last = v;
      ++count;
      while (cursor.next(v)) {
        before = last;
        last = v;
        if (++count > kMaxCount) {
          while (length > kLengthLimit - kEllipsis - kOverhead && count > kHead && !parts.empty()) {
            length -= parts.back().size() + kOverhead;
            parts.pop_back();
            --count;
          }
          parts.push_back("...");
          return joined();
        }
      }
      penultimate = in.toText(before);
      ultimate = in.toText(last);
      length += ultimate.size() + penultimate.size() + 2 * kOverhead;
    }
  }
  bool elided = false;
  if (count > static_cast<int64_t>(parts.size()) + kTail) {
    elided = true;
    length += kEllipsis + kOverhead;
  }
  while (length > kLengthLimit && static_cast<int64_t>(parts.size()) > kHead) {
    length -= parts.back().size() + kOverhead;
    parts.pop_back();
    if (!elided) {
      elided = true;
      length += kEllipsis + kOverhead;
    }
  }
  if (elided) parts.push_back("...");
  parts.push_back(penultimate);
  parts.push_back(ultimate);
  return joined();
}

// ---- Sorting.

namespace {

// A stable merge sort that stays in bounds whatever the comparator answers (an inconsistent or
// changing comparator only gives some order), checking the deadline at every comparison.
template <class Less>
void mergeSort(Interpreter& in, std::vector<Value>& items, Less less) {
  size_t n = items.size();
  constexpr size_t kRun = 16;
  for (size_t lo = 0; lo < n; lo += kRun) {
    size_t hi = std::min(lo + kRun, n);
    for (size_t i = lo + 1; i < hi; ++i) {
      Value x = items[i];
      size_t j = i;
      while (j > lo && less(x, items[j - 1])) {
        items[j] = std::move(items[j - 1]);
        --j;
      }
      items[j] = std::move(x);
    }
  }
  if (n <= kRun) return;
  in.heap().ensureRoom(n * sizeof(Value));
  std::vector<Value> buffer(n);
  for (size_t width = kRun; width < n; width *= 2) {
    for (size_t lo = 0; lo < n; lo += 2 * width) {
      size_t mid = std::min(lo + width, n), hi = std::min(lo + 2 * width, n);
      size_t i = lo, j = mid, k = lo;
      while (i < mid && j < hi) buffer[k++] = less(items[j], items[i]) ? std::move(items[j++]) : std::move(items[i++]);
      while (i < mid) buffer[k++] = std::move(items[i++]);
      while (j < hi) buffer[k++] = std::move(items[j++]);
    }
    items.swap(buffer);
  }
}

void sortValues(Interpreter& in, std::vector<Value>& items, const Value& comparator) {
  if (comparator.isNull()) {
    mergeSort(in, items, [&](const Value& x, const Value& y) {
      in.tick();
      return compare(in, x, y) < 0;
    });
    return;
  }
  mergeSort(in, items, [&](const Value& x, const Value& y) {
    Value c = in.callValue(comparator, {x, y});
    if (!c.isInt()) throwTypeMismatch(in, c, "int");
    return c.asInt() < 0;
  });
}

// ---- Lists and sets: members.

void requireChangeable(Interpreter& in, ListObject* list, const char* verb) {
  if (list->unmodifiable) throwUnsupported(in, QString("Cannot %1 an unmodifiable list").arg(verb));
  if (!list->growable) throwUnsupported(in, QString("Cannot %1 a fixed-length list").arg(verb));
}

void requireModifiable(Interpreter& in, ListObject* list) {
  if (list->unmodifiable) throwUnsupported(in, "Cannot modify an unmodifiable list");
}

void requireChangeableSet(Interpreter& in, MapObject* set) {
  if (set->unmodifiable) throwUnsupported(in, "Cannot change an unmodifiable set");
}

Value firstOf(Interpreter& in, const Value& target) {
  if (auto v = indexed(in, target, 0)) return *v;
  Cursor cursor(in, target);
  Value v;
  if (!cursor.next(v)) throwNoElement(in);
  return v;
}

Value lastOf(Interpreter& in, const Value& target) {
  if (indexable(in, target)) {
    int64_t n = *knownLength(in, target);
    if (n == 0) throwNoElement(in);
    return *indexed(in, target, n - 1);
  }
  Cursor cursor(in, target);
  Value v, last;
  bool any = false;
  while (cursor.next(v)) {
    last = std::move(v);
    any = true;
  }
  if (!any) throwNoElement(in);
  return last;
}

Value setOf(Interpreter& in, std::vector<Value> items) {
  in.reserveCollection(items.size());
  Value result = in.newMap(true);
  auto* set = result.as<MapObject>();
  for (Value& item : items) {
    in.tick();
    set->put(item, Value());
  }
  in.grew(set);
  return result;
}

// removeWhere / retainWhere over a list: the test sees the list unchanged; the list changes after.
void filterList(Interpreter& in, const Value& target, const Value& test, bool keepMatches) {
  auto* list = target.as<ListObject>();
  std::vector<bool> keep;
  size_t length = list->items.size();
  for (size_t i = 0; i < length; ++i) {
    bool match = in.truthy(in.callValue(test, {list->items[i]}));
    if (list->items.size() != length) throwConcurrentModification(in, target);
    keep.push_back(match == keepMatches);
  }
  std::vector<Value> kept;
  for (size_t i = 0; i < length; ++i)
    if (keep[i]) kept.push_back(list->items[i]);
  in.tickFor(length);
  list->items = std::move(kept);
  in.heap().reaccount(list);
}

Value listCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found) {
  found = true;
  auto* list = target.as<ListObject>();
  auto& items = list->items;
  switch (name) {
    case CoreName::add:
      requireChangeable(in, list, "add to");
      items.push_back(a.at(0));
      in.grew(list);
      return Value();
    case CoreName::addAll: {
      requireChangeable(in, list, "add to");
      std::vector<Value> more = toVector(in, a.at(0));
      in.checkCollectionLength(items.size() + more.size());
      items.insert(items.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
      in.grew(list);
      return Value();
    }
    case CoreName::insert: {
      requireChangeable(in, list, "add to");
      int64_t at = a.integer(0);
      if (at < 0 || static_cast<size_t>(at) > items.size()) throwRange(in, at, 0, static_cast<int64_t>(items.size()), "index");
      items.insert(items.begin() + at, a.at(1));
      in.grew(list);
      return Value();
    }
    case CoreName::remove: {
      requireChangeable(in, list, "remove from");
      const Value& wanted = a.at(0);
      for (size_t i = 0; i < items.size(); ++i) {
        in.tick();
        if (in.equals(items[i], wanted)) {
          items.erase(items.begin() + static_cast<ptrdiff_t>(i));
          return Value::boolean(true);
        }
      }
      return Value::boolean(false);
    }
    case CoreName::removeAt: {
      requireChangeable(in, list, "remove from");
      int64_t at = a.integer(0);
      if (at < 0 || static_cast<size_t>(at) >= items.size()) throwIndex(in, at, static_cast<int64_t>(items.size()));
      Value removed = std::move(items[static_cast<size_t>(at)]);
      items.erase(items.begin() + at);
      return removed;
    }
    case CoreName::removeLast: {
      requireChangeable(in, list, "remove from");
      if (items.empty()) throwIndex(in, -1, 0);
      Value removed = std::move(items.back());
      items.pop_back();
      return removed;
    }
    case CoreName::removeWhere:
    case CoreName::retainWhere:
      requireChangeable(in, list, "remove from");
      filterList(in, target, a.function(0), name == CoreName::retainWhere);
      return Value();
    case CoreName::clear:
      requireChangeable(in, list, "clear");
      items.clear();
      in.heap().reaccount(list);
      return Value();
    case CoreName::sort: {
      requireModifiable(in, list);
      std::vector<Value> sorted = items;  // a comparator that changes the list can't break the sort
      sortValues(in, sorted, a.opt(0));
      list->items = std::move(sorted);
      return Value();
    }
    case CoreName::sublist: {
      int64_t length = static_cast<int64_t>(items.size());
      int64_t start = a.integer(0);
      if (start < 0 || start > length) throwRange(in, start, 0, length, "start");
      int64_t end = a.optionalInteger(1).value_or(length);
      if (end < start || end > length) throwRange(in, end, start, length, "end");
      in.reserveCollection(static_cast<uint64_t>(end - start));
      return in.list(std::vector<Value>(items.begin() + start, items.begin() + end));
    }
    case CoreName::getRange: {
      int64_t length = static_cast<int64_t>(items.size());
      int64_t start = a.integer(0);
      if (start < 0 || start > length) throwRange(in, start, 0, length, "start");
      int64_t end = a.integer(1);
      if (end < start || end > length) throwRange(in, end, start, length, "end");
      return lazy(in, Shape::take, lazy(in, Shape::skip, target, Value(), start), Value(), end - start);
    }
    case CoreName::indexOf:
    case CoreName::lastIndexOf: {
      const Value& wanted = a.at(0);
      int64_t length = static_cast<int64_t>(items.size());
      if (name == CoreName::indexOf) {
        int64_t start = std::max<int64_t>(0, a.optionalInteger(1).value_or(0));
        for (int64_t i = start; i < length; ++i) {
          in.tick();
          if (in.equals(items[static_cast<size_t>(i)], wanted)) return Value::integer(i);
        }
      } else {
        int64_t start = std::min<int64_t>(length - 1, a.optionalInteger(1).value_or(length - 1));
        for (int64_t i = start; i >= 0; --i) {
          in.tick();
          if (in.equals(items[static_cast<size_t>(i)], wanted)) return Value::integer(i);
        }
      }
      return Value::integer(-1);
    }
    case CoreName::indexWhere:
    case CoreName::lastIndexWhere: {
      const Value& test = a.function(0);
      int64_t length = static_cast<int64_t>(items.size());
      bool forward = name == CoreName::indexWhere;
      int64_t i = forward ? std::max<int64_t>(0, a.optionalInteger(1).value_or(0))
                          : std::min<int64_t>(length - 1, a.optionalInteger(1).value_or(length - 1));
      for (; forward ? i < static_cast<int64_t>(items.size()) : i >= 0; forward ? ++i : --i) {
        if (static_cast<size_t>(i) >= items.size()) throwConcurrentModification(in, target);
        if (in.truthy(in.callValue(test, {items[static_cast<size_t>(i)]}))) return Value::integer(i);
      }
      return Value::integer(-1);
    }
    case CoreName::asMap: {
      in.reserveCollection(items.size());
      Value result = in.newMap(false);
      auto* map = result.as<MapObject>();
      for (size_t i = 0; i < items.size(); ++i) {
        in.tick();
        map->put(Value::integer(static_cast<int64_t>(i)), items[i]);
      }
      in.grew(map);
      return result;
    }
    case CoreName::contains: {
      const Value& wanted = a.at(0);
      for (size_t i = 0; i < items.size(); ++i) {
        in.tick();
        if (in.equals(items[i], wanted)) return Value::boolean(true);
      }
      return Value::boolean(false);
    }
    default: break;
  }
  found = false;
  return Value();
}

Value setCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found) {
  found = true;
  auto* set = target.as<MapObject>();
  switch (name) {
    case CoreName::add: {
      requireChangeableSet(in, set);
      bool added = set->put(a.at(0), Value());
      if (added) in.grew(set);
      return Value::boolean(added);
    }
    case CoreName::addAll: {
      requireChangeableSet(in, set);
      for (Value& item : toVector(in, a.at(0))) {
        in.tick();
        set->put(item, Value());
      }
      in.grew(set);
      return Value();
    }
    case CoreName::remove:
      requireChangeableSet(in, set);
      return Value::boolean(set->remove(a.at(0)));
    case CoreName::contains: return Value::boolean(set->find(a.at(0)) != nullptr);
    case CoreName::clear:
      requireChangeableSet(in, set);
      set->clear();
      in.heap().reaccount(set);
      return Value();
    case CoreName::removeWhere:
    case CoreName::retainWhere: {
      requireChangeableSet(in, set);
      const Value& test = a.function(0);
      std::vector<Value> drop;
      Cursor cursor(in, target);
      for (Value v; cursor.next(v);)
        if (in.truthy(in.callValue(test, {v})) == (name == CoreName::removeWhere)) drop.push_back(v);
      for (Value& v : drop) set->remove(v);
      in.heap().reaccount(set);
      return Value();
    }
    default: break;
  }
  found = false;
  return Value();
}

}  // namespace

Value iterableGet(Interpreter& in, const Value& target, CoreName name, bool& found) {
  found = true;
  if (name == CoreName::length && target.is(ObjectKind::list)) return Value::integer(static_cast<int64_t>(target.as<ListObject>()->items.size()));
  switch (name) {
    case CoreName::length: return Value::integer(lengthOf(in, target));
    case CoreName::isEmpty:
    case CoreName::isNotEmpty: {
      bool empty;
      if (auto n = knownLength(in, target)) {
        empty = *n == 0;
      } else {
        Cursor cursor(in, target);
        Value v;
        empty = !cursor.next(v);
      }
      return Value::boolean(name == CoreName::isEmpty ? empty : !empty);
    }
    case CoreName::first: return firstOf(in, target);
    case CoreName::last: return lastOf(in, target);
    case CoreName::single: {
      Cursor cursor(in, target);
      Value v, extra;
      if (!cursor.next(v)) throwNoElement(in);
      if (cursor.next(extra)) throwStateError(in, "Too many elements");
      return v;
    }
    case CoreName::reversed:
      if (target.is(ObjectKind::list)) return lazy(in, Shape::reversed, target);
      break;
    default: break;
  }
  found = false;
  return Value();
}

Value iterableCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found) {
  if (target.is(ObjectKind::list)) {
    Value result = listCall(in, target, name, a, found);
    if (found) return result;
  } else if (target.is(ObjectKind::set)) {
    Value result = setCall(in, target, name, a, found);
    if (found) return result;
  }
  found = true;
  switch (name) {
    case CoreName::forEach: {
      const Value& f = a.function(0);
      Cursor cursor(in, target);
      for (Value v; cursor.next(v);) in.callValue(f, {v});
      return Value();
    }
    case CoreName::map: return lazy(in, Shape::mapped, target, a.function(0));
    case CoreName::where: return lazy(in, Shape::where, target, a.function(0));
    case CoreName::expand: return lazy(in, Shape::expand, target, a.function(0));
    case CoreName::takeWhile: return lazy(in, Shape::takeWhile, target, a.function(0));
    case CoreName::skipWhile: return lazy(in, Shape::skipWhile, target, a.function(0));
    case CoreName::take:
    case CoreName::skip: {
      int64_t count = a.integer(0);
      if (count < 0) throwNotNegative(in, count, "count");
      return lazy(in, name == CoreName::take ? Shape::take : Shape::skip, target, Value(), count);
    }
    case CoreName::followedBy: {
      const Value& other = a.at(0);
      if (!isIterable(other)) throwTypeMismatch(in, other, "Iterable<dynamic>");
      return lazy(in, Shape::followedBy, target, other);
    }
    case CoreName::cast: return target;
    case CoreName::fold: {
      Value accumulator = a.at(0);
      const Value& f = a.function(1);
      Cursor cursor(in, target);
      for (Value v; cursor.next(v);) accumulator = in.callValue(f, {accumulator, v});
      return accumulator;
    }
    case CoreName::reduce: {
      const Value& f = a.function(0);
      Cursor cursor(in, target);
      Value accumulator, v;
      if (!cursor.next(accumulator)) throwNoElement(in);
      while (cursor.next(v)) accumulator = in.callValue(f, {accumulator, v});
      return accumulator;
    }
    case CoreName::any:
    case CoreName::every: {
      const Value& test = a.function(0);
      bool wanted = name == CoreName::any;
      Cursor cursor(in, target);
      for (Value v; cursor.next(v);)
        if (in.truthy(in.callValue(test, {v})) == wanted) return Value::boolean(wanted);
      return Value::boolean(!wanted);
    }
    case CoreName::firstWhere:
    case CoreName::lastWhere:
    case CoreName::singleWhere: {
      const Value& test = a.function(0);
      Cursor cursor(in, target);
      Value match;
      bool matched = false;
      for (Value v; cursor.next(v);) {
        if (!in.truthy(in.callValue(test, {v}))) continue;
        if (name == CoreName::firstWhere) return v;
        if (name == CoreName::singleWhere && matched) throwStateError(in, "Too many elements");
        match = std::move(v);
        matched = true;
      }
      if (matched) return match;
      Value orElse = a.named(CoreName::orElse);
      if (!orElse.isNull()) return in.callValue(orElse, std::vector<Value>{});
      throwNoElement(in);
    }
    case CoreName::elementAt: {
      int64_t index = a.integer(0);
      if (index < 0) throwNotNegative(in, index, "index");
      if (indexable(in, target)) {
        if (auto v = indexed(in, target, index)) return *v;
        throwIndex(in, index, *knownLength(in, target));
      }
      Cursor cursor(in, target);
      int64_t i = 0;
      for (Value v; cursor.next(v); ++i)
        if (i == index) return v;
      throwIndex(in, index, i);
    }
    case CoreName::contains: {
      const Value& wanted = a.at(0);
      Cursor cursor(in, target);
      for (Value v; cursor.next(v);)
        if (in.equals(v, wanted)) return Value::boolean(true);
      return Value::boolean(false);
    }
    case CoreName::join: {
      QString separator = a.count() > 0 && !a.opt(0).isNull() ? a.text(0) : QString();
      QString out;
      Cursor cursor(in, target);
      bool first = true;
      for (Value v; cursor.next(v); first = false) {
        if (!first) out += separator;
        out += v.isString() ? v.asString() : in.toText(v);
        in.checkStringLength(out.size());
      }
      return in.string(out);
    }
    case CoreName::toList: {
      Value list = in.list(toVector(in, target));
      Value growable = a.named(CoreName::growable);
      if (growable.isBool() && !growable.asBool()) list.as<ListObject>()->growable = false;
      return list;
    }
    case CoreName::toSet: return setOf(in, toVector(in, target));
    default: break;
  }
  found = false;
  return Value();
}

Value listStatic(Interpreter& in, const QString& type, CoreName name, Args& a, bool& found) {
  found = true;
  auto growableFlag = [&](bool byDefault) {
    Value growable = a.named(CoreName::growable);
    return growable.isBool() ? growable.asBool() : byDefault;
  };
  if (type == "List") {
    switch (name) {
      case CoreName::filled:
      case CoreName::generate: {
        int64_t length = a.integer(0);
        if (length < 0) throwNotNegative(in, length, "length");
        in.reserveCollection(static_cast<uint64_t>(length));
        std::vector<Value> items;
        if (name == CoreName::filled) {
          items.assign(static_cast<size_t>(length), a.at(1));
        } else {
          const Value& f = a.function(1);
          items.reserve(static_cast<size_t>(length));
          for (int64_t i = 0; i < length; ++i) items.push_back(in.callValue(f, {Value::integer(i)}));
        }
        Value result = in.list(std::move(items));
        result.as<ListObject>()->growable = growableFlag(name == CoreName::generate);
        return result;
      }
      case CoreName::from:
      case CoreName::of: {
        Value result = in.list(toVector(in, a.at(0)));
        result.as<ListObject>()->growable = growableFlag(true);
        return result;
      }
      case CoreName::unmodifiable: {
        Value result = in.list(toVector(in, a.at(0)));
        result.as<ListObject>()->growable = false;
        result.as<ListObject>()->unmodifiable = true;
        return result;
      }
      case CoreName::empty: {
        Value result = in.list({});
        result.as<ListObject>()->growable = growableFlag(false);
        return result;
      }
      default: break;
    }
  }
  if (type == "Set" && (name == CoreName::from || name == CoreName::of)) return setOf(in, toVector(in, a.at(0)));
  if (type == "Iterable") {
    if (name == CoreName::generate) {
      int64_t count = a.integer(0);
      if (count < 0) throwNotNegative(in, count, "count");
      Value f = a.count() > 1 ? a.function(1) : Value();
      return lazy(in, Shape::generate, Value(), f, count);
    }
    if (name == CoreName::empty) return lazy(in, Shape::generate, Value(), Value(), 0);
  }
  found = false;
  return Value();
}

}  // namespace kestrun::script::corelib
