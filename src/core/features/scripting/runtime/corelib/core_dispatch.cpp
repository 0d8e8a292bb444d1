// Where the interpreter meets the core library: type names, text forms, equality and type tests of
// core values, their operators and index operators, and member access, which dispatches on the value's
// kind and the member's CoreName to the file of that type.
#include <algorithm>
#include <bit>
#include <cmath>

#include "core/common/json_text.h"
#include "core/features/scripting/runtime/corelib/corelib.h"
#include "core/kernel/date_time.h"

namespace kestrun::script {

using corelib::Args;

namespace {

QString durationText(int64_t micros) {
  bool negative = micros < 0;
  uint64_t m = negative ? 0 - static_cast<uint64_t>(micros) : static_cast<uint64_t>(micros);
  return QString("%1%2:%3:%4.%5")
      .arg(negative ? "-" : "")
      .arg(m / 3'600'000'000ULL)
      .arg(m / 60'000'000ULL % 60, 2, 10, QChar('0'))
      .arg(m / 1'000'000ULL % 60, 2, 10, QChar('0'))
      .arg(m % 1'000'000ULL, 6, 10, QChar('0'));
}

// "2024-03-01 00:00:00.000", microseconds when there are any, "Z" for UTC; the year has at least four
// digits ("-0001", "10000"), where the ISO form uses six outside 0..9999.
QString dateText(int64_t micros, bool utc) {
  DateTime t = DateTime::fromMicrosecondsSinceEpoch(micros, utc);
  int year = t.year();
  QString yearText = QString::number(std::abs(year)).rightJustified(4, '0');
  if (year < 0) yearText.prepend('-');
  auto two = [](int v) { return QString::number(v).rightJustified(2, '0'); };
  QString text = QString("%1-%2-%3 %4:%5:%6.%7")
                     .arg(yearText, two(t.month()), two(t.day()), two(t.hour()), two(t.minute()), two(t.second()))
                     .arg(t.millisecond(), 3, 10, QChar('0'));
  if (t.microsecond() != 0) text += QString("%1").arg(t.microsecond(), 3, 10, QChar('0'));
  return utc ? text + "Z" : text;
}

bool isExceptionType(const QString& t) {
  return t == "Exception" || t == "FormatException" || t == "IntegerDivisionByZeroException" || t == "TimeoutException";
}

bool isErrorType(const QString& t) {
  return t == "Error" || t == "StateError" || t == "ArgumentError" || t == "RangeError" || t == "UnsupportedError" ||
         t == "UnimplementedError" || t == "TypeError" || t == "NoSuchMethodError" || t == "AssertionError" ||
         t == "ConcurrentModificationError";
}

const char* iterableTypeName(IterableObject::Shape shape) {
  using Shape = IterableObject::Shape;
  switch (shape) {
    case Shape::mapped: return "MappedIterable<dynamic, dynamic>";
    case Shape::where: return "WhereIterable<dynamic>";
    case Shape::expand: return "ExpandIterable<dynamic, dynamic>";
    case Shape::take: return "TakeIterable<dynamic>";
    case Shape::skip: return "SkipIterable<dynamic>";
    case Shape::takeWhile: return "TakeWhileIterable<dynamic>";
    case Shape::skipWhile: return "SkipWhileIterable<dynamic>";
    case Shape::reversed: return "ReversedListIterable<dynamic>";
    case Shape::followedBy: return "FollowedByIterable<dynamic>";
    case Shape::keys:
    case Shape::values:
    case Shape::entries: return "_CompactIterable<dynamic>";
    case Shape::generate: return "_GeneratorIterable<dynamic>";
  }
  return "Iterable<dynamic>";
}

}  // namespace

namespace corelib {

QString coreObjectText(Interpreter& in, const CoreObject* core) {
  if (core->type == "MapEntry") return "MapEntry(" + in.toText(core->first) + ": " + in.toText(core->second) + ")";
  if (core->type == "StringBuffer" || core->type == "StackTrace") return core->text;
  if (!core->display.isEmpty()) return core->display;
  return plainErrorText(core->type, core->text);
}

}  // namespace corelib

// ---- Names of the core library.

CoreName Interpreter::resolveCoreName(Symbol s) {
  if (coreNames_.size() <= s) coreNames_.resize(program_->symbols.size() > s ? program_->symbols.size() : s + 1, CoreName::unresolved);
  CoreName name = coreNameOf(program_->name(s));
  coreNames_[s] = name;
  return name;
}

// ---- Text, equality, types.

QString Interpreter::typeName(const Value& v) {
  switch (v.kind()) {
    case ValueKind::null: return "Null";
    case ValueKind::boolean: return "bool";
    case ValueKind::integer: return "int";
    case ValueKind::real: return "double";
    case ValueKind::dateTime: return "DateTime";
    case ValueKind::duration: return "Duration";
    case ValueKind::object: break;
  }
  switch (v.object()->kind) {
    case ObjectKind::string: return "String";
    case ObjectKind::list: return "List<dynamic>";
    case ObjectKind::map: return "_Map<dynamic, dynamic>";
    case ObjectKind::set: return "_Set<dynamic>";
    case ObjectKind::iterable: return iterableTypeName(v.as<IterableObject>()->shape);
    case ObjectKind::closure:
    case ObjectKind::native: return "Function";
    case ObjectKind::instance: return nameOf(v.as<InstanceObject>()->cls->name);
    case ObjectKind::future: return "Future<dynamic>";
    case ObjectKind::type: return "Type";
    case ObjectKind::core: return v.as<CoreObject>()->type;
    case ObjectKind::environment: return "Environment";
  }
  return "Object";
}

bool Interpreter::equals(const Value& a, const Value& b) {
  if (a.isNum() && b.isNum()) {
    if (a.isInt() && b.isInt()) return a.asInt() == b.asInt();
    return a.toDouble() == b.toDouble();
  }
  if (a.is(ObjectKind::instance) && !b.isNull()) {
    bool found = false;
    Value result = callOperator(a, "operator==", {b}, found);
    if (found) return truthy(result);
  }
  if (a.is(ObjectKind::closure) && b.is(ObjectKind::closure)) {
    auto* x = a.as<ClosureObject>();
    auto* y = b.as<ClosureObject>();
    return x->function == y->function && x->env.object() == y->env.object() && x->self.object() == y->self.object() &&
           x->self.kind() == y->self.kind();
  }
  return KeyEqual()(a, b);
}

QString Interpreter::toText(const Value& v) {
  switch (v.kind()) {
    case ValueKind::null: return "null";
    case ValueKind::boolean: return v.asBool() ? "true" : "false";
    case ValueKind::integer: return QString::number(v.asInt());
    case ValueKind::real: return QString::fromStdString(realToText(v.asDouble()));
    case ValueKind::dateTime: return dateText(v.micros(), v.isUtc());
    case ValueKind::duration: return durationText(v.micros());
    case ValueKind::object: break;
  }
  checkStack();
  tick();
  Object* o = v.object();
  switch (o->kind) {
    case ObjectKind::string: return v.asString();
    case ObjectKind::list:
    case ObjectKind::map:
    case ObjectKind::set:
    case ObjectKind::iterable: {
      bool isList = o->kind == ObjectKind::list;
      bool isLazy = o->kind == ObjectKind::iterable;
      if (std::find(printing_.begin(), printing_.end(), o) != printing_.end()) return isList ? "[...]" : isLazy ? "(...)" : "{...}";
      printing_.push_back(o);
      struct Pop {
        std::vector<const Object*>& stack;
        ~Pop() { stack.pop_back(); }
      } pop{printing_};
      if (isLazy) return corelib::iterableText(*this, v);
      QString out = isList ? "[" : "{";
      bool first = true;
      auto append = [&](const QString& part) {
        if (!first) out += ", ";
        first = false;
        out += part;
        checkStringLength(out.size());
      };
      if (isList) {
        auto* list = static_cast<ListObject*>(o);
        for (size_t i = 0; i < list->items.size(); ++i) {
          Value item = list->items[i];
          append(toText(item));
        }
      } else {
        std::vector<MapObject::Entry> entries;
        static_cast<MapObject*>(o)->forEachAlive([&](const MapObject::Entry& e) { entries.push_back(e); });
        for (const MapObject::Entry& e : entries)
          append(o->kind == ObjectKind::set ? toText(e.key) : toText(e.key) + ": " + toText(e.value));
      }
      return out + (isList ? "]" : "}");
    }
    case ObjectKind::closure:
    case ObjectKind::native: return "Closure: (dynamic) => dynamic";
    case ObjectKind::instance: {
      auto* instance = v.as<InstanceObject>();
      if (auto sym = symbol("toString")) {
        if (auto it = instance->cls->methods.find(*sym); it != instance->cls->methods.end()) {
          CallArguments none;
          Value text = callFunction(it->second, Value(), &v, none);
          return text.isString() ? text.asString() : toText(text);
        }
      }
      if (instance->enumIndex >= 0) return nameOf(instance->cls->name) + "." + nameOf(instance->cls->enumValues[instance->enumIndex]);
      return "Instance of '" + nameOf(instance->cls->name) + "'";
    }
    case ObjectKind::future: return "Instance of 'Future<dynamic>'";
    case ObjectKind::type: return v.as<TypeObject>()->name;
    case ObjectKind::core: return corelib::coreObjectText(*this, v.as<CoreObject>());
    case ObjectKind::environment: break;
  }
  return "Instance of 'Object'";
}

bool Interpreter::isOfCoreType(const Value& value, const TypeRef& type) {
  std::string name = type.name;
  if (auto dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
  switch (value.kind()) {
    case ValueKind::boolean: return name == "bool";
    case ValueKind::integer: return name == "int" || name == "num" || name == "Comparable";
    case ValueKind::real: return name == "double" || name == "num" || name == "Comparable";
    case ValueKind::dateTime: return name == "DateTime" || name == "Comparable";
    case ValueKind::duration: return name == "Duration" || name == "Comparable";
    case ValueKind::null: return false;
    case ValueKind::object: break;
  }
  switch (value.object()->kind) {
    case ObjectKind::string: return name == "String" || name == "Comparable" || name == "Pattern";
    case ObjectKind::list: return name == "List" || name == "Iterable";
    case ObjectKind::set: return name == "Set" || name == "Iterable";
    case ObjectKind::iterable: return name == "Iterable";
    case ObjectKind::map: {
      if (name != "Map") return false;
      // Generics are not reified: Map<String, …> holds when every key is a String (an empty map too).
      if (type.args.size() != 2 || type.args[0]->name == "dynamic" || type.args[0]->name == "Object") return true;
      bool all = true;
      value.as<MapObject>()->forEachAlive([&](const MapObject::Entry& e) {
        if (all && !isType(e.key, *type.args[0])) all = false;
      });
      return all;
    }
    case ObjectKind::closure:
    case ObjectKind::native: return name == "Function";
    case ObjectKind::future: return name == "Future" || name == "FutureOr";
    case ObjectKind::type: return name == "Type";
    case ObjectKind::core: {
      const QString& t = value.as<CoreObject>()->type;
      QString wanted = QString::fromStdString(name);
      if (t == wanted) return true;
      if (wanted == "Exception") return isExceptionType(t);
      if (wanted == "Error") return isErrorType(t);
      if (wanted == "ArgumentError") return t == "RangeError";
      if (wanted == "UnsupportedError") return t == "UnimplementedError";
      return false;
    }
    default: return false;
  }
}

// ---- Globals of the core libraries.

Value Interpreter::builtinGlobal(const std::string& name) {
  if (auto it = hostMembers.find(name); it != hostMembers.end()) return it->second;
  QString qname = QString::fromStdString(name);
  static const char* types[] = {"int", "double", "num", "String", "bool", "List", "Map", "Set", "Iterable", "MapEntry",
                                "DateTime", "Duration", "Object", "Null", "Function", "Type", "Future", "Exception",
                                "FormatException", "StateError", "ArgumentError", "RangeError", "UnsupportedError",
                                "UnimplementedError", "Error", "TypeError", "IntegerDivisionByZeroException", "StackTrace",
                                "StringBuffer", "Comparable", "TimeoutException", "Random", "Completer", "FutureOr",
                                "Iterator", "Stream", "RegExp", "Match", "Pattern"};
  for (const char* t : types)
    if (name == t) return type(qname);
  if (name == "print")
    return nativeFunction(qname, [](Interpreter& in, const Value&, CallArguments& args) {
      if (args.positional.size() != 1) in.throwCore("NoSuchMethodError", "print takes one argument");
      QString line = in.toText(args.positional[0]);
      if (in.printHandler) in.printHandler(line);
      return Value();
    });
  if (name == "identical")
    return nativeFunction(qname, [](Interpreter& in, const Value&, CallArguments& args) {
      if (args.positional.size() != 2) in.throwCore("NoSuchMethodError", "identical takes two arguments");
      const Value& a = args.positional[0];
      const Value& b = args.positional[1];
      if (a.kind() != b.kind()) return Value::boolean(false);
      if (a.isDouble()) return Value::boolean(std::bit_cast<uint64_t>(a.asDouble()) == std::bit_cast<uint64_t>(b.asDouble()));
      if (a.isObject() && !a.isString()) return Value::boolean(a.object() == b.object());
      return Value::boolean(KeyEqual()(a, b));
    });
  if (name == "identityHashCode")
    return nativeFunction(qname, [](Interpreter&, const Value&, CallArguments& args) {
      return Value::integer(args.positional.empty() ? 0 : static_cast<int64_t>(KeyHash()(args.positional[0]) & 0x3fffffff));
    });
  bool found = false;
  Value math = corelib::mathGlobal(*this, name, found);
  if (found) return math;
  throwCore("UnsupportedError", "'" + qname + "' is not available in scripts");
}

// ---- Operators of core values.

Value Interpreter::coreBinary(Op op, const Value& a, const Value& b, bool& found) {
  found = true;
  if (a.isString() && b.isString() && op == Op::add) {
    checkStringLength(static_cast<uint64_t>(a.asString().size()) + static_cast<uint64_t>(b.asString().size()));
    return string(a.asString() + b.asString());
  }
  if (a.isString() && b.isInt() && op == Op::mul) {
    int64_t times = b.asInt();
    if (times <= 0 || a.asString().isEmpty()) return intern(QString());
    checkStringLength(static_cast<uint64_t>(a.asString().size()) * static_cast<uint64_t>(times));
    return string(a.asString().repeated(static_cast<qsizetype>(times)));
  }
  if (a.is(ObjectKind::list) && b.is(ObjectKind::list) && op == Op::add) {
    const auto& left = a.as<ListObject>()->items;
    const auto& right = b.as<ListObject>()->items;
    reserveCollection(left.size() + right.size());
    std::vector<Value> items;
    items.reserve(left.size() + right.size());
    items.insert(items.end(), left.begin(), left.end());
    items.insert(items.end(), right.begin(), right.end());
    return list(std::move(items));
  }
  if (a.isDuration() && b.isDuration()) {
    int64_t x = a.micros(), y = b.micros();
    switch (op) {
      case Op::add: return Value::duration(static_cast<int64_t>(static_cast<uint64_t>(x) + static_cast<uint64_t>(y)));
      case Op::sub: return Value::duration(static_cast<int64_t>(static_cast<uint64_t>(x) - static_cast<uint64_t>(y)));
      case Op::lt: return Value::boolean(x < y);
      case Op::le: return Value::boolean(x <= y);
      case Op::gt: return Value::boolean(x > y);
      case Op::ge: return Value::boolean(x >= y);
      default: break;
    }
  }
  if (a.isDuration() && b.isNum()) {
    if (op == Op::mul) {
      double product = static_cast<double>(a.micros()) * b.toDouble();
      if (b.isInt()) return Value::duration(static_cast<int64_t>(static_cast<uint64_t>(a.micros()) * static_cast<uint64_t>(b.asInt())));
      if (!std::isfinite(product)) throwCore("UnsupportedError", "Infinity or NaN toInt");
      return Value::duration(static_cast<int64_t>(std::round(product)));
    }
    if (op == Op::intDiv) {
      if (!b.isInt()) corelib::throwTypeMismatch(*this, b, "int");
      if (b.asInt() == 0) throwCore("IntegerDivisionByZeroException", "");
      return Value::duration(b.asInt() == -1 ? static_cast<int64_t>(0 - static_cast<uint64_t>(a.micros())) : a.micros() / b.asInt());
    }
  }
  if (a.isBool() && b.isBool()) {
    if (op == Op::bitAnd) return Value::boolean(a.asBool() && b.asBool());
    if (op == Op::bitOr) return Value::boolean(a.asBool() || b.asBool());
    if (op == Op::bitXor) return Value::boolean(a.asBool() != b.asBool());
  }
  found = false;
  return Value();
}

// ---- Index operators.

namespace {
size_t checkedIndex(Interpreter& in, const Value& index, size_t length) {
  if (!index.isInt()) in.throwCore("TypeError", "type '" + in.typeName(index) + "' is not a subtype of type 'int' of 'index'");
  int64_t i = index.asInt();
  if (i < 0 || static_cast<uint64_t>(i) >= length) corelib::throwIndex(in, i, static_cast<int64_t>(length));
  return static_cast<size_t>(i);
}
}  // namespace

Value Interpreter::coreIndex(const Value& target, const Value& index) {
  if (target.is(ObjectKind::list)) {
    auto* list = target.as<ListObject>();
    return list->items[checkedIndex(*this, index, list->items.size())];
  }
  if (target.is(ObjectKind::map)) {
    const Value* found = target.as<MapObject>()->find(index);
    return found ? *found : Value();
  }
  if (target.isString()) {
    const QString& s = target.asString();
    return string(QString(s.at(static_cast<qsizetype>(checkedIndex(*this, index, static_cast<size_t>(s.size()))))));
  }
  if (target.isNull()) throwCore("NoSuchMethodError", "The method '[]' was called on null.");
  throwCore("NoSuchMethodError", "Class '" + typeName(target) + "' has no instance method '[]'.");
}

void Interpreter::coreSetIndex(const Value& target, const Value& index, Value value) {
  if (target.is(ObjectKind::list)) {
    auto* list = target.as<ListObject>();
    if (list->unmodifiable) corelib::throwUnsupported(*this, "Cannot modify an unmodifiable list");
    list->items[checkedIndex(*this, index, list->items.size())] = std::move(value);
    return;
  }
  if (target.is(ObjectKind::map)) {
    auto* map = target.as<MapObject>();
    if (map->unmodifiable) corelib::throwUnsupported(*this, "Cannot modify unmodifiable map");
    if (map->put(index, std::move(value))) grew(map);
    return;
  }
  if (target.isNull()) throwCore("NoSuchMethodError", "The method '[]=' was called on null.");
  throwCore("NoSuchMethodError", "Class '" + typeName(target) + "' has no instance method '[]='.");
}

// ---- Members.

Value Interpreter::coreGet(const Value& target, Symbol symbol, bool& found) {
  CoreName name = coreName(symbol);
  found = false;
  Value result;
  switch (target.kind()) {
    case ValueKind::integer:
    case ValueKind::real: result = corelib::numberGet(*this, target, name, found); break;
    case ValueKind::dateTime: result = corelib::dateTimeGet(*this, target, name, found); break;
    case ValueKind::duration: result = corelib::durationGet(*this, target, name, found); break;
    case ValueKind::object:
      switch (target.object()->kind) {
        case ObjectKind::string: result = corelib::stringGet(*this, target, name, found); break;
        case ObjectKind::list:
        case ObjectKind::set:
        case ObjectKind::iterable: result = corelib::iterableGet(*this, target, name, found); break;
        case ObjectKind::map: result = corelib::mapGet(*this, target, name, found); break;
        case ObjectKind::core: result = corelib::coreObjectGet(*this, target, name, found); break;
        case ObjectKind::type: result = corelib::typeConstant(*this, target.as<TypeObject>()->name, name, found); break;
        default: break;
      }
      break;
    default: break;
  }
  if (found) return result;
  found = true;
  if (name == CoreName::hashCode) return Value::integer(static_cast<int64_t>(KeyHash()(target) & 0x3fffffff));
  if (name == CoreName::runtimeType) return type(typeName(target));
  // A method read without a call: a function bound to the receiver.
  if (isCoreMethodName(name) && !target.isNull()) {
    return nativeFunction(nameOf(symbol), [symbol](Interpreter& in, const Value& self, CallArguments& args) {
      bool ok = false;
      Value result = self.is(ObjectKind::type) ? in.coreStatic(self.as<TypeObject>(), symbol, args, ok) : in.coreCall(self, symbol, args, ok);
      if (!ok) in.throwCore("NoSuchMethodError", "Class '" + in.typeName(self) + "' has no instance method '" + in.nameOf(symbol) + "'.");
      return result;
    }, target);
  }
  found = false;
  return Value();
}

Value Interpreter::coreCall(const Value& target, Symbol symbol, CallArguments& arguments, bool& found) {
  CoreName name = coreName(symbol);
  Args a(*this, arguments, name);
  found = true;
  if (name == CoreName::toString && arguments.positional.empty() && arguments.named.empty()) return string(toText(target));
  if (name == CoreName::noSuchMethod) throwCore("NoSuchMethodError", "noSuchMethod");
  found = false;
  switch (target.kind()) {
    case ValueKind::integer:
    case ValueKind::real: return corelib::numberCall(*this, target, name, a, found);
    case ValueKind::dateTime: return corelib::dateTimeCall(*this, target, name, a, found);
    case ValueKind::duration: return corelib::durationCall(*this, target, name, a, found);
    case ValueKind::object: break;
    default: return Value();
  }
  switch (target.object()->kind) {
    case ObjectKind::string: return corelib::stringCall(*this, target, name, a, found);
    case ObjectKind::list:
    case ObjectKind::set:
    case ObjectKind::iterable: return corelib::iterableCall(*this, target, name, a, found);
    case ObjectKind::map: return corelib::mapCall(*this, target, name, a, found);
    case ObjectKind::core: return corelib::coreObjectCall(*this, target, name, a, found);
    case ObjectKind::future: return corelib::futureCall(*this, target, name, a, found);
    case ObjectKind::closure:
    case ObjectKind::native:
      if (name == CoreName::call) {
        found = true;
        return callValue(target, arguments);
      }
      return Value();
    default: return Value();
  }
}

// ---- Constructors and static members of core types.

Value Interpreter::coreConstruct(const TypeObject* t, CallArguments& arguments) {
  const QString& name = t->name;
  Args a(*this, arguments, CoreName::none);
  bool found = false;
  Value error = corelib::errorConstruct(*this, name, CoreName::none, a, found);
  if (found) return error;
  if (name == "StringBuffer") return coreObject(name, a.count() > 0 ? toText(a.at(0)) : QString());
  if (name == "MapEntry") return coreObject(name, QString(), a.at(0), a.at(1));
  if (name == "Random") return corelib::randomConstruct(*this, a);
  if (name == "Completer") return corelib::completerConstruct(*this);
  if (name == "Duration") return corelib::durationConstruct(*this, a);
  if (name == "DateTime") return corelib::dateTimeConstruct(*this, a, false);
  if (name == "List" && a.count() == 0) return list({});
  if (name == "Map" && a.count() == 0) return newMap(false);
  if (name == "Set" && a.count() == 0) return newMap(true);
  if (name == "Object") return coreObject("Object", QString());
  throwCore("UnsupportedError", "'" + name + "' can't be constructed");
}

Value Interpreter::coreStatic(const TypeObject* t, Symbol symbol, CallArguments& arguments, bool& found) {
  const QString& type = t->name;
  CoreName name = coreName(symbol);
  Args a(*this, arguments, name);
  found = false;
  if (type == "int" || type == "double" || type == "num") return corelib::numberStatic(*this, type, name, a, found);
  if (type == "String") return corelib::stringStatic(*this, name, a, found);
  if (type == "List" || type == "Set" || type == "Iterable") return corelib::listStatic(*this, type, name, a, found);
  if (type == "Map") return corelib::mapStatic(*this, name, a, found);
  if (type == "DateTime") return corelib::dateTimeStatic(*this, name, a, found);
  if (type == "Future") return corelib::futureStatic(*this, name, a, found);
  return corelib::errorConstruct(*this, type, name, a, found);
}

}  // namespace kestrun::script
