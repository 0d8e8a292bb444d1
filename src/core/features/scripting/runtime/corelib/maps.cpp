// Map and MapEntry. Maps keep insertion order; `keys`, `values` and `entries` are live lazy views.
#include "core/features/scripting/runtime/corelib/corelib.h"

namespace kestrun::script::corelib {
namespace {

void requireModifiableMap(Interpreter& in, MapObject* map) {
  if (map->unmodifiable) throwUnsupported(in, "Cannot modify unmodifiable map");
}

// Calls `f(key, value)` for each entry; a key added or removed meanwhile is a concurrent modification.
template <class F>
void eachEntry(Interpreter& in, const Value& target, F f) {
  auto* map = target.as<MapObject>();
  uint32_t modifications = map->modifications;
  for (size_t i = 0; i < map->entries.size(); ++i) {
    in.tick();
    if (!map->entries[i].alive) continue;
    Value key = map->entries[i].key;
    Value value = map->entries[i].value;
    f(key, value);
    if (map->modifications != modifications) throwConcurrentModification(in, target);
  }
}

const CoreObject* asMapEntry(Interpreter& in, const Value& value) {
  if (!value.is(ObjectKind::core) || value.as<CoreObject>()->type != "MapEntry") throwTypeMismatch(in, value, "MapEntry<dynamic, dynamic>");
  return value.as<CoreObject>();
}

Value copyOf(Interpreter& in, const Value& source) {
  if (!source.is(ObjectKind::map)) throwTypeMismatch(in, source, "Map<dynamic, dynamic>");
  auto* from = source.as<MapObject>();
  in.reserveCollection(from->size());
  Value result = in.newMap(false);
  auto* map = result.as<MapObject>();
  from->forEachAlive([&](const MapObject::Entry& e) {
    in.tick();
    map->put(e.key, e.value);
  });
  in.grew(map);
  return result;
}

}  // namespace

Value mapGet(Interpreter& in, const Value& target, CoreName name, bool& found) {
  found = true;
  auto* map = target.as<MapObject>();
  switch (name) {
    case CoreName::length: return Value::integer(static_cast<int64_t>(map->size()));
    case CoreName::isEmpty: return Value::boolean(map->size() == 0);
    case CoreName::isNotEmpty: return Value::boolean(map->size() != 0);
    case CoreName::keys: return lazy(in, IterableObject::Shape::keys, target);
    case CoreName::values: return lazy(in, IterableObject::Shape::values, target);
    case CoreName::entries: return lazy(in, IterableObject::Shape::entries, target);
    default: break;
  }
  found = false;
  return Value();
}

Value mapCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found) {
  found = true;
  auto* map = target.as<MapObject>();
  switch (name) {
    case CoreName::containsKey: return Value::boolean(map->find(a.at(0)) != nullptr);
    case CoreName::containsValue: {
      const Value& wanted = a.at(0);
      bool contained = false;
      eachEntry(in, target, [&](const Value&, const Value& value) {
        if (!contained && in.equals(value, wanted)) contained = true;
      });
      return Value::boolean(contained);
    }
    case CoreName::remove: {
      requireModifiableMap(in, map);
      const Value* existing = map->find(a.at(0));
      Value removed = existing ? *existing : Value();
      map->remove(a.at(0));
      return removed;
    }
    case CoreName::putIfAbsent: {
      requireModifiableMap(in, map);
      Value key = a.at(0);
      const Value& ifAbsent = a.function(1);
      if (const Value* existing = map->find(key)) return *existing;
      Value value = in.callValue(ifAbsent, std::vector<Value>{});
      if (map->put(key, value)) in.grew(map);
      return value;
    }
    case CoreName::update: {
      requireModifiableMap(in, map);
      Value key = a.at(0);
      const Value& update = a.function(1);
      Value value;
      if (const Value* existing = map->find(key)) {
        value = in.callValue(update, {*existing});
      } else {
        Value ifAbsent = a.named(CoreName::ifAbsent);
        if (ifAbsent.isNull()) throwArgumentValue(in, key, "key", "Key not in map.");
        value = in.callValue(ifAbsent, std::vector<Value>{});
      }
      if (map->put(key, value)) in.grew(map);
      return value;
    }
    case CoreName::updateAll: {
      requireModifiableMap(in, map);
      const Value& update = a.function(0);
      eachEntry(in, target, [&](const Value& key, const Value& value) { map->put(key, in.callValue(update, {key, value})); });
      return Value();
    }
    case CoreName::addAll: {
      requireModifiableMap(in, map);
      const Value& other = a.at(0);
      if (!other.is(ObjectKind::map)) throwTypeMismatch(in, other, "Map<dynamic, dynamic>");
      std::vector<MapObject::Entry> entries;
      other.as<MapObject>()->forEachAlive([&](const MapObject::Entry& e) { entries.push_back(e); });
      in.checkCollectionLength(map->size() + entries.size());
      for (MapObject::Entry& e : entries) {
        in.tick();
        map->put(e.key, std::move(e.value));
      }
      in.grew(map);
      return Value();
    }
    case CoreName::addEntries: {
      requireModifiableMap(in, map);
      for (Value& entry : toVector(in, a.at(0))) {
        const CoreObject* e = asMapEntry(in, entry);
        if (map->put(e->first, e->second)) in.grew(map);
      }
      return Value();
    }
    case CoreName::forEach: {
      const Value& f = a.function(0);
      eachEntry(in, target, [&](const Value& key, const Value& value) { in.callValue(f, {key, value}); });
      return Value();
    }
    case CoreName::map: {
      const Value& f = a.function(0);
      Value result = in.newMap(false);
      auto* out = result.as<MapObject>();
      eachEntry(in, target, [&](const Value& key, const Value& value) {
        Value entry = in.callValue(f, {key, value});
        const CoreObject* e = asMapEntry(in, entry);
        if (out->put(e->first, e->second)) in.grew(out);
      });
      return result;
    }
    case CoreName::removeWhere: {
      requireModifiableMap(in, map);
      const Value& test = a.function(0);
      std::vector<Value> drop;
      eachEntry(in, target, [&](const Value& key, const Value& value) {
        if (in.truthy(in.callValue(test, {key, value}))) drop.push_back(key);
      });
      for (Value& key : drop) map->remove(key);
      return Value();
    }
    case CoreName::clear:
      requireModifiableMap(in, map);
      map->clear();
      in.heap().reaccount(map);
      return Value();
    case CoreName::cast: return target;
    default: break;
  }
  found = false;
  return Value();
}

Value mapStatic(Interpreter& in, CoreName name, Args& a, bool& found) {
  found = true;
  switch (name) {
    case CoreName::from:
    case CoreName::of: return copyOf(in, a.at(0));
    case CoreName::unmodifiable: {
      Value result = copyOf(in, a.at(0));
      result.as<MapObject>()->unmodifiable = true;
      return result;
    }
    case CoreName::fromEntries: {
      Value result = in.newMap(false);
      auto* map = result.as<MapObject>();
      for (Value& entry : toVector(in, a.at(0))) {
        in.tick();
        const CoreObject* e = asMapEntry(in, entry);
        map->put(e->first, e->second);
      }
      in.grew(map);
      return result;
    }
    default: break;
  }
  found = false;
  return Value();
}

}  // namespace kestrun::script::corelib
