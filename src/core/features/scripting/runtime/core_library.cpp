// The part of the core library the runtime itself needs: printing, equality, type tests, operators of
// core values, and the methods of numbers, strings, collections, DateTime, Duration, futures and
// exceptions that scripts use.
#include <QRegularExpression>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <random>

#include "core/features/scripting/runtime/interpreter.h"
#include "core/common/json_text.h"
#include "core/kernel/date_time.h"

namespace kestrun::script {
namespace {

constexpr int64_t kMaxDateMicros = 8'640'000'000'000'000'000LL;  // ±100,000,000 days, as the language allows

QString durationText(int64_t micros) {
  bool negative = micros < 0;
  uint64_t m = negative ? 0 - static_cast<uint64_t>(micros) : static_cast<uint64_t>(micros);
  uint64_t hours = m / 3'600'000'000ULL;
  uint64_t minutes = m / 60'000'000ULL % 60;
  uint64_t seconds = m / 1'000'000ULL % 60;
  uint64_t fraction = m % 1'000'000ULL;
  return QString("%1%2:%3:%4.%5")
      .arg(negative ? "-" : "")
      .arg(hours)
      .arg(minutes, 2, 10, QChar('0'))
      .arg(seconds, 2, 10, QChar('0'))
      .arg(fraction, 6, 10, QChar('0'));
}

QString exceptionText(const CoreObject* o) {
  const QString& t = o->type;
  const QString& m = o->text;
  auto with = [&](const QString& prefix) { return m.isEmpty() ? prefix : prefix + ": " + m; };
  if (t == "Exception") return with("Exception");
  if (t == "FormatException") return with("FormatException");
  if (t == "StateError") return "Bad state: " + m;
  if (t == "ArgumentError") return with("Invalid argument(s)");
  if (t == "RangeError") return with("RangeError");
  if (t == "UnsupportedError") return "Unsupported operation: " + m;
  if (t == "UnimplementedError") return with("UnimplementedError");
  if (t == "IntegerDivisionByZeroException") return "IntegerDivisionByZeroException";
  if (t == "NoSuchMethodError") return with("NoSuchMethodError");
  if (t == "AssertionError") return with("Assertion failed");
  if (t == "TimeoutException") return with("TimeoutException");
  if (t == "ConcurrentModificationError") return m;
  if (t == "TypeError" || t == "StackTrace" || t == "StringBuffer") return m;
  if (t == "Error") return m.isEmpty() ? "Error" : m;
  return "Instance of '" + t + "'";
}

bool isException(const QString& t) {
  return t == "Exception" || t == "FormatException" || t == "IntegerDivisionByZeroException" || t == "TimeoutException";
}
bool isError(const QString& t) {
  return t == "Error" || t == "StateError" || t == "ArgumentError" || t == "RangeError" || t == "UnsupportedError" ||
         t == "UnimplementedError" || t == "TypeError" || t == "NoSuchMethodError" || t == "AssertionError" ||
         t == "ConcurrentModificationError";
}

}  // namespace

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
    case ValueKind::dateTime: return QString::fromStdString(DateTime::fromMicrosecondsSinceEpoch(v.micros(), v.isUtc()).toString());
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
    case ObjectKind::set: {
      bool isList = o->kind == ObjectKind::list;
      if (std::find(printing_.begin(), printing_.end(), o) != printing_.end()) return isList ? "[...]" : "{...}";
      printing_.push_back(o);
      struct Pop {
        std::vector<const Object*>& stack;
        ~Pop() { stack.pop_back(); }
      } pop{printing_};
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
    case ObjectKind::core: {
      auto* core = v.as<CoreObject>();
      if (core->type == "MapEntry") return "MapEntry(" + toText(core->first) + ": " + toText(core->second) + ")";
      return exceptionText(core);
    }
    case ObjectKind::environment: break;
  }
  return "Instance of 'Object'";
}

bool Interpreter::isOfCoreType(const Value& value, const TypeRef& type) {
  std::string name = type.name;
  if (auto dot = name.find('.'); dot != std::string::npos) name = name.substr(dot + 1);
  switch (value.kind()) {
    case ValueKind::boolean: return name == "bool" || name == "Comparable";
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
      if (wanted == "Exception") return isException(t);
      if (wanted == "Error") return isError(t);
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
  auto math1 = [&](double (*f)(double)) {
    return nativeFunction(qname, [this, f](Interpreter&, const Value&, CallArguments& args) {
      if (args.positional.size() != 1 || !args.positional[0].isNum()) throwCore("ArgumentError", "A number is required");
      return Value::real(f(args.positional[0].toDouble()));
    });
  };
  if (name == "print")
    return nativeFunction(qname, [](Interpreter& in, const Value&, CallArguments& args) {
      QString line = args.positional.empty() ? QString() : in.toText(args.positional[0]);
      if (in.printHandler) in.printHandler(line);
      return Value();
    });
  if (name == "identical")
    return nativeFunction(qname, [](Interpreter& in, const Value&, CallArguments& args) {
      if (args.positional.size() != 2) in.throwCore("ArgumentError", "identical takes two arguments");
      const Value& a = args.positional[0];
      const Value& b = args.positional[1];
      if (a.isObject() && b.isObject() && !a.isString()) return Value::boolean(a.object() == b.object());
      return Value::boolean(KeyEqual()(a, b) && a.kind() == b.kind());
    });
  if (name == "identityHashCode")
    return nativeFunction(qname, [](Interpreter&, const Value&, CallArguments& args) {
      return Value::integer(args.positional.empty() ? 0 : static_cast<int64_t>(KeyHash()(args.positional[0]) & 0x3fffffff));
    });
  if (name == "pi") return Value::real(M_PI);
  if (name == "e") return Value::real(M_E);
  if (name == "ln2") return Value::real(M_LN2);
  if (name == "ln10") return Value::real(M_LN10);
  if (name == "log2e") return Value::real(M_LOG2E);
  if (name == "log10e") return Value::real(M_LOG10E);
  if (name == "sqrt1_2") return Value::real(M_SQRT1_2);
  if (name == "sqrt2") return Value::real(M_SQRT2);
  if (name == "sqrt") return math1(static_cast<double (*)(double)>(std::sqrt));
  if (name == "exp") return math1(static_cast<double (*)(double)>(std::exp));
  if (name == "log") return math1(static_cast<double (*)(double)>(std::log));
  if (name == "sin") return math1(static_cast<double (*)(double)>(std::sin));
  if (name == "cos") return math1(static_cast<double (*)(double)>(std::cos));
  if (name == "tan") return math1(static_cast<double (*)(double)>(std::tan));
  if (name == "asin") return math1(static_cast<double (*)(double)>(std::asin));
  if (name == "acos") return math1(static_cast<double (*)(double)>(std::acos));
  if (name == "atan") return math1(static_cast<double (*)(double)>(std::atan));
  if (name == "atan2" || name == "pow" || name == "min" || name == "max")
    return nativeFunction(qname, [name](Interpreter& in, const Value&, CallArguments& args) {
      if (args.positional.size() != 2 || !args.positional[0].isNum() || !args.positional[1].isNum())
        in.throwCore("ArgumentError", QString::fromStdString(name) + " takes two numbers");
      const Value& a = args.positional[0];
      const Value& b = args.positional[1];
      if (name == "atan2") return Value::real(std::atan2(a.toDouble(), b.toDouble()));
      if (name == "pow") {
        if (a.isInt() && b.isInt() && b.asInt() >= 0) {
          int64_t result = 1, base = a.asInt();
          for (int64_t exponent = b.asInt(); exponent > 0; exponent >>= 1) {
            if (exponent & 1) result = static_cast<int64_t>(static_cast<uint64_t>(result) * static_cast<uint64_t>(base));
            base = static_cast<int64_t>(static_cast<uint64_t>(base) * static_cast<uint64_t>(base));
          }
          return Value::integer(result);
        }
        return Value::real(std::pow(a.toDouble(), b.toDouble()));
      }
      bool isMin = name == "min";
      if (a.isDouble() && std::isnan(a.asDouble())) return a;
      if (b.isDouble() && std::isnan(b.asDouble())) return b;
      bool aFirst = isMin ? a.toDouble() <= b.toDouble() : a.toDouble() >= b.toDouble();
      if (a.isInt() && b.isInt()) aFirst = isMin ? a.asInt() <= b.asInt() : a.asInt() >= b.asInt();
      return aFirst ? a : b;
    });
  throwCore("UnsupportedError", "'" + qname + "' is not available in scripts");
}

// ---- Operators of core values.

Value Interpreter::coreBinary(Op op, const Value& a, const Value& b, bool& found) {
  found = true;
  if (a.isString() && b.isString() && op == Op::add) {
    checkStringLength(a.asString().size() + b.asString().size());
    return string(a.asString() + b.asString());
  }
  if (a.isString() && b.isInt() && op == Op::mul) {
    int64_t times = b.asInt();
    if (times <= 0) return intern(QString());
    checkStringLength(static_cast<uint64_t>(a.asString().size()) * static_cast<uint64_t>(times));
    return string(a.asString().repeated(static_cast<qsizetype>(times)));
  }
  if (a.is(ObjectKind::list) && b.is(ObjectKind::list) && op == Op::add) {
    reserveCollection(a.as<ListObject>()->items.size() + b.as<ListObject>()->items.size());
    std::vector<Value> items = a.as<ListObject>()->items;
    const auto& more = b.as<ListObject>()->items;
    items.insert(items.end(), more.begin(), more.end());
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
    if (op == Op::mul) return Value::duration(static_cast<int64_t>(std::llround(static_cast<double>(a.micros()) * b.toDouble())));
    if (op == Op::intDiv) {
      if (!b.isInt() || b.asInt() == 0) throwCore("IntegerDivisionByZeroException", "");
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
int64_t checkedIndex(Interpreter& in, const Value& index, size_t length) {
  if (!index.isInt()) in.throwCore("TypeError", "type '" + in.typeName(index) + "' is not a subtype of type 'int' of 'index'");
  int64_t i = index.asInt();
  if (i < 0 || static_cast<uint64_t>(i) >= length)
    in.throwCore("RangeError", QString("(index): Index out of range: %1").arg(length == 0 ? QString("no indices are valid: %1").arg(i)
                                                                                          : QString("index should be less than %1: %2").arg(length).arg(i)));
  return i;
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
    return string(QString(s.at(checkedIndex(*this, index, static_cast<size_t>(s.size())))));
  }
  if (target.isNull()) throwCore("NoSuchMethodError", "The method '[]' was called on null.");
  throwCore("NoSuchMethodError", "Class '" + typeName(target) + "' has no instance method '[]'.");
}

void Interpreter::coreSetIndex(const Value& target, const Value& index, Value value) {
  if (target.is(ObjectKind::list)) {
    auto* list = target.as<ListObject>();
    list->items[checkedIndex(*this, index, list->items.size())] = std::move(value);
    return;
  }
  if (target.is(ObjectKind::map)) {
    auto* map = target.as<MapObject>();
    if (map->put(index, std::move(value))) grew(map);
    return;
  }
  if (target.isNull()) throwCore("NoSuchMethodError", "The method '[]=' was called on null.");
  throwCore("NoSuchMethodError", "Class '" + typeName(target) + "' has no instance method '[]='.");
}

// ---- Methods and properties.

namespace {

struct Args {
  Interpreter& in;
  CallArguments& a;
  const QString& method;
  size_t count() const { return a.positional.size(); }
  const Value& at(size_t i) {
    if (i >= a.positional.size()) in.throwCore("NoSuchMethodError", "'" + method + "' needs more arguments");
    return a.positional[i];
  }
  Value opt(size_t i) const { return i < a.positional.size() ? a.positional[i] : Value(); }
  Value named(const char* name) {
    auto s = in.symbol(name);
    if (!s) return Value();
    for (auto& [n, v] : a.named)
      if (n == *s) return v;
    return Value();
  }
  int64_t integer(size_t i) {
    const Value& v = at(i);
    if (!v.isInt()) in.throwCore("TypeError", "type '" + in.typeName(v) + "' is not a subtype of type 'int'");
    return v.asInt();
  }
  double number(size_t i) {
    const Value& v = at(i);
    if (!v.isNum()) in.throwCore("TypeError", "type '" + in.typeName(v) + "' is not a subtype of type 'num'");
    return v.toDouble();
  }
  const QString& text(size_t i) {
    const Value& v = at(i);
    if (!v.isString()) in.throwCore("TypeError", "type '" + in.typeName(v) + "' is not a subtype of type 'String'");
    return v.asString();
  }
  const Value& function(size_t i) {
    const Value& v = at(i);
    if (!v.is(ObjectKind::closure) && !v.is(ObjectKind::native) && !v.is(ObjectKind::type))
      in.throwCore("TypeError", "type '" + in.typeName(v) + "' is not a subtype of type 'Function'");
    return v;
  }
};

std::vector<Value> elementsOf(Interpreter& in, const Value& v) {
  if (v.isObject()) in.tickFor(v.is(ObjectKind::list) ? v.as<ListObject>()->items.size() : 0);
  if (v.is(ObjectKind::list)) return v.as<ListObject>()->items;
  if (v.is(ObjectKind::set)) {
    std::vector<Value> items;
    v.as<MapObject>()->forEachAlive([&](const MapObject::Entry& e) { items.push_back(e.key); });
    return items;
  }
  in.throwCore("TypeError", "type '" + in.typeName(v) + "' is not a subtype of type 'Iterable<dynamic>'");
}

int compareValues(Interpreter& in, const Value& a, const Value& b) {
  if (a.isNum() && b.isNum()) {
    if (a.isInt() && b.isInt()) return a.asInt() < b.asInt() ? -1 : a.asInt() > b.asInt() ? 1 : 0;
    double x = a.toDouble(), y = b.toDouble();
    if (std::isnan(x)) return std::isnan(y) ? 0 : 1;
    if (std::isnan(y)) return -1;
    return x < y ? -1 : x > y ? 1 : 0;
  }
  if (a.isString() && b.isString()) {
    int c = a.asString().compare(b.asString());
    return c < 0 ? -1 : c > 0 ? 1 : 0;
  }
  if ((a.isDateTime() && b.isDateTime()) || (a.isDuration() && b.isDuration()))
    return a.micros() < b.micros() ? -1 : a.micros() > b.micros() ? 1 : 0;
  if (a.isBool() && b.isBool()) return a.asBool() == b.asBool() ? 0 : a.asBool() ? 1 : -1;
  in.throwCore("TypeError", "type '" + in.typeName(a) + "' is not a subtype of type 'Comparable<dynamic>'");
}

Value numberRound(Interpreter& in, double d, const char* what) {
  if (!std::isfinite(d)) in.throwCore("UnsupportedError", QString(what) + " of " + (std::isnan(d) ? "NaN" : d > 0 ? "Infinity" : "-Infinity"));
  if (d >= 9.223372036854775807e18) return Value::integer(std::numeric_limits<int64_t>::max());
  if (d <= -9.223372036854775808e18) return Value::integer(std::numeric_limits<int64_t>::min());
  return Value::integer(static_cast<int64_t>(d));
}

}  // namespace

Value Interpreter::coreGet(const Value& target, Symbol symbol, bool& found) {
  found = true;
  const std::string& n = program_->name(symbol);
  if (n == "hashCode") return Value::integer(static_cast<int64_t>(KeyHash()(target) & 0x3fffffff));
  if (n == "runtimeType") return type(typeName(target));
  switch (target.kind()) {
    case ValueKind::integer:
    case ValueKind::real: {
      double d = target.toDouble();
      if (n == "isNaN") return Value::boolean(std::isnan(d));
      if (n == "isFinite") return Value::boolean(std::isfinite(d));
      if (n == "isInfinite") return Value::boolean(std::isinf(d));
      if (n == "isNegative") return Value::boolean(target.isInt() ? target.asInt() < 0 : (d < 0 || (d == 0 && std::signbit(d))));
      if (n == "sign") {
        if (target.isInt()) return Value::integer(target.asInt() > 0 ? 1 : target.asInt() < 0 ? -1 : 0);
        return Value::real(std::isnan(d) ? d : d > 0 ? 1.0 : d < 0 ? -1.0 : d);
      }
      if (target.isInt() && n == "isEven") return Value::boolean((target.asInt() & 1) == 0);
      if (target.isInt() && n == "isOdd") return Value::boolean((target.asInt() & 1) != 0);
      break;
    }
    case ValueKind::dateTime: {
      DateTime t = DateTime::fromMicrosecondsSinceEpoch(target.micros(), target.isUtc());
      if (n == "year") return Value::integer(t.year());
      if (n == "month") return Value::integer(t.month());
      if (n == "day") return Value::integer(t.day());
      if (n == "hour") return Value::integer(t.hour());
      if (n == "minute") return Value::integer(t.minute());
      if (n == "second") return Value::integer(t.second());
      if (n == "millisecond") return Value::integer(t.millisecond());
      if (n == "microsecond") return Value::integer(t.microsecond());
      if (n == "weekday") return Value::integer(t.weekday());
      if (n == "isUtc") return Value::boolean(target.isUtc());
      if (n == "millisecondsSinceEpoch") return Value::integer(t.millisecondsSinceEpoch());
      if (n == "microsecondsSinceEpoch") return Value::integer(target.micros());
      break;
    }
    case ValueKind::duration: {
      int64_t m = target.micros();
      if (n == "inDays") return Value::integer(m / 86'400'000'000LL);
      if (n == "inHours") return Value::integer(m / 3'600'000'000LL);
      if (n == "inMinutes") return Value::integer(m / 60'000'000LL);
      if (n == "inSeconds") return Value::integer(m / 1'000'000LL);
      if (n == "inMilliseconds") return Value::integer(m / 1000);
      if (n == "inMicroseconds") return Value::integer(m);
      if (n == "isNegative") return Value::boolean(m < 0);
      break;
    }
    case ValueKind::object: {
      Object* o = target.object();
      if (o->kind == ObjectKind::string) {
        const QString& s = target.asString();
        if (n == "length") return Value::integer(s.size());
        if (n == "isEmpty") return Value::boolean(s.isEmpty());
        if (n == "isNotEmpty") return Value::boolean(!s.isEmpty());
        if (n == "codeUnits") {
          std::vector<Value> units;
          for (QChar c : s) units.push_back(Value::integer(c.unicode()));
          return list(std::move(units));
        }
      } else if (o->kind == ObjectKind::list || o->kind == ObjectKind::set) {
        std::vector<Value> items = o->kind == ObjectKind::list ? static_cast<ListObject*>(o)->items : elementsOf(*this, target);
        if (n == "length") return Value::integer(static_cast<int64_t>(items.size()));
        if (n == "isEmpty") return Value::boolean(items.empty());
        if (n == "isNotEmpty") return Value::boolean(!items.empty());
        if (n == "first" || n == "last" || n == "single") {
          if (items.empty()) throwCore("StateError", "No element");
          if (n == "single" && items.size() > 1) throwCore("StateError", "Too many elements");
          return n == "last" ? items.back() : items.front();
        }
        if (n == "reversed") return list(std::vector<Value>(items.rbegin(), items.rend()));
      } else if (o->kind == ObjectKind::map) {
        auto* map = target.as<MapObject>();
        if (n == "length") return Value::integer(static_cast<int64_t>(map->size()));
        if (n == "isEmpty") return Value::boolean(map->size() == 0);
        if (n == "isNotEmpty") return Value::boolean(map->size() != 0);
        if (n == "keys" || n == "values" || n == "entries") {
          std::vector<Value> items;
          std::vector<MapObject::Entry> entries;
          map->forEachAlive([&](const MapObject::Entry& e) { entries.push_back(e); });
          for (MapObject::Entry& e : entries)
            items.push_back(n == "keys" ? e.key : n == "values" ? e.value : coreObject("MapEntry", QString(), e.key, e.value));
          return list(std::move(items));
        }
      } else if (o->kind == ObjectKind::core) {
        auto* core = target.as<CoreObject>();
        if (core->type == "MapEntry" && n == "key") return core->first;
        if (core->type == "MapEntry" && n == "value") return core->second;
        if (n == "message" && (isException(core->type) || isError(core->type))) return string(core->text);
        if (core->type == "StringBuffer" && n == "length") return Value::integer(core->text.size());
        if (core->type == "StringBuffer" && n == "isEmpty") return Value::boolean(core->text.isEmpty());
        if (core->type == "StringBuffer" && n == "isNotEmpty") return Value::boolean(!core->text.isEmpty());
      } else if (o->kind == ObjectKind::type) {
        const QString& t = target.as<TypeObject>()->name;
        if (t == "double" && n == "infinity") return Value::real(std::numeric_limits<double>::infinity());
        if (t == "double" && n == "negativeInfinity") return Value::real(-std::numeric_limits<double>::infinity());
        if (t == "double" && n == "nan") return Value::real(std::numeric_limits<double>::quiet_NaN());
        if (t == "double" && n == "maxFinite") return Value::real(std::numeric_limits<double>::max());
        if (t == "double" && n == "minPositive") return Value::real(std::numeric_limits<double>::denorm_min());
        if (t == "Duration" && n == "zero") return Value::duration(0);
      }
      break;
    }
    default: break;
  }
  // A method read as a value: a closure bound to the receiver.
  bool isMethod = false;
  static const char* methods[] = {"toString", "add", "addAll", "remove", "contains", "map", "where", "forEach", "join",
                                  "compareTo", "abs", "round", "toInt", "toDouble", "substring", "split", "trim",
                                  "toUpperCase", "toLowerCase", "containsKey", "any", "every", "fold", "reduce",
                                  "sort", "indexOf", "startsWith", "endsWith", "replaceAll", "floor", "ceil"};
  for (const char* m : methods)
    if (n == m) isMethod = true;
  if (isMethod && !target.isNull()) {
    Value receiver = target;
    QString name = nameOf(symbol);
    return nativeFunction(name, [symbol](Interpreter& in, const Value& self, CallArguments& args) {
      bool ok = false;
      Value result = in.coreCall(self, symbol, args, ok);
      if (!ok) in.throwCore("NoSuchMethodError", "Class '" + in.typeName(self) + "' has no instance method '" + in.nameOf(symbol) + "'.");
      return result;
    }, receiver);
  }
  found = false;
  return Value();
}

Value Interpreter::coreCall(const Value& target, Symbol symbol, CallArguments& arguments, bool& found) {
  found = true;
  const std::string& n = program_->name(symbol);
  const QString& method = nameOf(symbol);
  Args a{*this, arguments, method};
  if (n == "toString" && a.count() == 0) return string(toText(target));
  if (n == "noSuchMethod") throwCore("NoSuchMethodError", "noSuchMethod");
  switch (target.kind()) {
    case ValueKind::integer:
    case ValueKind::real: {
      bool isInt = target.isInt();
      double d = target.toDouble();
      if (n == "abs") return isInt ? Value::integer(target.asInt() < 0 ? static_cast<int64_t>(0 - static_cast<uint64_t>(target.asInt())) : target.asInt())
                                   : Value::real(std::fabs(d));
      if (n == "toInt" || n == "truncate") return isInt ? target : numberRound(*this, std::trunc(d), "truncate");
      if (n == "round") return isInt ? target : numberRound(*this, std::round(d), "round");
      if (n == "floor") return isInt ? target : numberRound(*this, std::floor(d), "floor");
      if (n == "ceil") return isInt ? target : numberRound(*this, std::ceil(d), "ceil");
      if (n == "toDouble") return Value::real(d);
      if (n == "roundToDouble") return Value::real(std::round(d));
      if (n == "floorToDouble") return Value::real(std::floor(d));
      if (n == "ceilToDouble") return Value::real(std::ceil(d));
      if (n == "truncateToDouble") return Value::real(std::trunc(d));
      if (n == "compareTo") return Value::integer(compareValues(*this, target, a.at(0)));
      if (n == "remainder") {
        const Value& other = a.at(0);
        if (isInt && other.isInt()) {
          if (other.asInt() == 0) throwCore("IntegerDivisionByZeroException", "");
          if (other.asInt() == -1) return Value::integer(0);
          return Value::integer(target.asInt() % other.asInt());
        }
        return Value::real(std::fmod(d, a.number(0)));
      }
      if (n == "clamp") {
        const Value& low = a.at(0);
        const Value& high = a.at(1);
        if (!low.isNum() || !high.isNum()) throwCore("ArgumentError", "clamp needs numbers");
        if (compareValues(*this, low, high) > 0) throwCore("ArgumentError", "Invalid value: " + toText(high));
        if (compareValues(*this, target, low) < 0) return low;
        if (compareValues(*this, target, high) > 0) return high;
        return target;
      }
      if (n == "toStringAsFixed") {
        int64_t digits = a.integer(0);
        if (digits < 0 || digits > 20) throwCore("RangeError", "Value not in range: " + QString::number(digits));
        if (!std::isfinite(d) || std::fabs(d) >= 1e21) return string(toText(Value::real(d)));
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(digits), d);
        return string(QString::fromLatin1(buffer));
      }
      if (n == "toStringAsPrecision") {
        int64_t digits = a.integer(0);
        if (digits < 1 || digits > 21) throwCore("RangeError", "Value not in range: " + QString::number(digits));
        char buffer[400];
        std::snprintf(buffer, sizeof buffer, "%.*g", static_cast<int>(digits), d);
        return string(QString::fromLatin1(buffer));
      }
      break;
    }
    case ValueKind::dateTime: {
      DateTime t = DateTime::fromMicrosecondsSinceEpoch(target.micros(), target.isUtc());
      auto made = [&](int64_t micros) {
        if (micros > kMaxDateMicros || micros < -kMaxDateMicros) throwCore("ArgumentError", "DateTime is outside the valid range");
        return Value::dateTime(micros, target.isUtc());
      };
      auto durationArg = [&]() {
        const Value& d = a.at(0);
        if (!d.isDuration()) throwCore("TypeError", "type '" + typeName(d) + "' is not a subtype of type 'Duration'");
        return d.micros();
      };
      auto dateArg = [&]() {
        const Value& d = a.at(0);
        if (!d.isDateTime()) throwCore("TypeError", "type '" + typeName(d) + "' is not a subtype of type 'DateTime'");
        return d.micros();
      };
      if (n == "add") return made(static_cast<int64_t>(static_cast<uint64_t>(target.micros()) + static_cast<uint64_t>(durationArg())));
      if (n == "subtract") return made(static_cast<int64_t>(static_cast<uint64_t>(target.micros()) - static_cast<uint64_t>(durationArg())));
      if (n == "difference") return Value::duration(target.micros() - dateArg());
      if (n == "isBefore") return Value::boolean(target.micros() < dateArg());
      if (n == "isAfter") return Value::boolean(target.micros() > dateArg());
      if (n == "isAtSameMomentAs") return Value::boolean(target.micros() == dateArg());
      if (n == "compareTo") return Value::integer(compareValues(*this, target, a.at(0)));
      if (n == "toUtc") return Value::dateTime(target.micros(), true);
      if (n == "toLocal") return Value::dateTime(target.micros(), false);
      if (n == "toIso8601String") return string(QString::fromStdString(t.toIso8601String()));
      break;
    }
    case ValueKind::duration:
      if (n == "compareTo") return Value::integer(compareValues(*this, target, a.at(0)));
      if (n == "abs") return Value::duration(target.micros() < 0 ? -target.micros() : target.micros());
      break;
    case ValueKind::boolean:
    case ValueKind::null:
      break;
    case ValueKind::object: {
      Object* o = target.object();
      if (o->kind == ObjectKind::string) {
        const QString& s = target.asString();
        auto index = [&](size_t i, qsizetype fallback) {
          if (i >= a.count() || a.opt(i).isNull()) return fallback;
          int64_t v = a.integer(i);
          if (v < 0 || v > s.size()) throwCore("RangeError", "Value not in range: " + QString::number(v));
          return static_cast<qsizetype>(v);
        };
        if (n == "substring") {
          qsizetype start = index(0, 0), end = index(1, s.size());
          if (start > end) throwCore("RangeError", "Value not in range: " + QString::number(start));
          return string(s.mid(start, end - start));
        }
        if (n == "contains") return Value::boolean(s.contains(a.text(0)));
        if (n == "startsWith") return Value::boolean(s.startsWith(a.text(0)));
        if (n == "endsWith") return Value::boolean(s.endsWith(a.text(0)));
        if (n == "indexOf") return Value::integer(s.indexOf(a.text(0), index(1, 0)));
        if (n == "lastIndexOf") return Value::integer(s.lastIndexOf(a.text(0)));
        if (n == "trim") return string(s.trimmed());
        if (n == "trimLeft") {
          qsizetype i = 0;
          while (i < s.size() && s.at(i).isSpace()) ++i;
          return string(s.mid(i));
        }
        if (n == "trimRight") {
          qsizetype i = s.size();
          while (i > 0 && s.at(i - 1).isSpace()) --i;
          return string(s.left(i));
        }
        if (n == "toLowerCase") return string(s.toLower());
        if (n == "toUpperCase") return string(s.toUpper());
        if (n == "split") {
          const QString& separator = a.text(0);
          std::vector<Value> parts;
          if (separator.isEmpty()) {
            for (QChar c : s) parts.push_back(string(QString(c)));
          } else {
            for (const QString& part : s.split(separator)) parts.push_back(string(part));
          }
          return list(std::move(parts));
        }
        if (n == "replaceAll" || n == "replaceFirst") {
          const QString& from = a.text(0);
          const QString& to = a.text(1);
          QString out = s;
          if (n == "replaceFirst") {
            qsizetype at = s.indexOf(from);
            if (at >= 0) out = s.left(at) + to + s.mid(at + from.size());
          } else if (from.isEmpty()) {
            out.clear();
            for (QChar c : s) out += to + c;
            out += to;
          } else {
            out.replace(from, to);
          }
          checkStringLength(out.size());
          return string(out);
        }
        if (n == "padLeft" || n == "padRight") {
          int64_t width = a.integer(0);
          QString pad = a.count() > 1 ? a.text(1) : QString(" ");
          if (width > 0) checkStringLength(static_cast<uint64_t>(width) * static_cast<uint64_t>(std::max<qsizetype>(1, pad.size())));
          QString fill;
          for (int64_t i = s.size(); i < width; ++i) fill += pad;
          return string(n == "padLeft" ? fill + s : s + fill);
        }
        if (n == "codeUnitAt") return Value::integer(s.at(checkedIndex(*this, a.at(0), static_cast<size_t>(s.size()))).unicode());
        if (n == "compareTo") return Value::integer(compareValues(*this, target, a.at(0)));
        break;
      }
      if (o->kind == ObjectKind::list || o->kind == ObjectKind::set) {
        bool isList = o->kind == ObjectKind::list;
        auto* list = isList ? static_cast<ListObject*>(o) : nullptr;
        auto* set = isList ? nullptr : static_cast<MapObject*>(o);
        auto requireGrowable = [&] {
          if (list && !list->growable) throwCore("UnsupportedError", "Cannot add to a fixed-length list");
        };
        if (n == "add") {
          requireGrowable();
          if (list) {
            list->items.push_back(a.at(0));
            grew(list);
            return Value();
          }
          bool added = set->put(a.at(0), Value());
          if (added) grew(set);
          return Value::boolean(added);
        }
        if (n == "addAll") {
          requireGrowable();
          std::vector<Value> more = elementsOf(*this, a.at(0));
          if (list) {
            checkCollectionLength(list->items.size() + more.size());
            list->items.insert(list->items.end(), more.begin(), more.end());
          } else {
            for (Value& item : more) set->put(item, Value());
          }
          grew(o);
          return Value();
        }
        if (n == "contains") {
          if (set) return Value::boolean(set->find(a.at(0)) != nullptr);
          for (size_t i = 0; i < list->items.size(); ++i)
            if (equals(list->items[i], a.at(0))) return Value::boolean(true);
          return Value::boolean(false);
        }
        if (n == "remove") {
          requireGrowable();
          if (set) return Value::boolean(set->remove(a.at(0)));
          for (size_t i = 0; i < list->items.size(); ++i) {
            if (equals(list->items[i], a.at(0))) {
              list->items.erase(list->items.begin() + static_cast<ptrdiff_t>(i));
              return Value::boolean(true);
            }
          }
          return Value::boolean(false);
        }
        if (n == "clear") {
          requireGrowable();
          if (list) list->items.clear();
          else set->clear();
          heap_.reaccount(o);
          return Value();
        }
        std::vector<Value> items = elementsOf(*this, target);
        auto callback = [&](size_t argument) { return a.function(argument); };
        if (n == "forEach") {
          Value f = callback(0);
          for (Value& item : items) callValue(f, {item});
          return Value();
        }
        if (n == "map") {
          Value f = callback(0);
          std::vector<Value> out;
          out.reserve(items.size());
          for (Value& item : items) out.push_back(callValue(f, {item}));
          return this->list(std::move(out));
        }
        if (n == "where" || n == "any" || n == "every" || n == "firstWhere" || n == "lastWhere" || n == "indexWhere" ||
            n == "removeWhere" || n == "retainWhere") {
          Value f = callback(0);
          std::vector<bool> matches;
          for (size_t i = 0; i < items.size(); ++i) {
            bool match = truthy(callValue(f, {items[i]}));
            if (n == "any" && match) return Value::boolean(true);
            if (n == "every" && !match) return Value::boolean(false);
            if (n == "firstWhere" && match) return items[i];
            if (n == "indexWhere" && match) return Value::integer(static_cast<int64_t>(i));
            matches.push_back(match);
          }
          if (n == "any") return Value::boolean(false);
          if (n == "every") return Value::boolean(true);
          if (n == "indexWhere") return Value::integer(-1);
          if (n == "firstWhere" || n == "lastWhere") {
            if (n == "lastWhere")
              for (size_t i = items.size(); i-- > 0;)
                if (matches[i]) return items[i];
            Value orElse = a.named("orElse");
            if (!orElse.isNull()) return callValue(orElse, std::vector<Value>{});
            throwCore("StateError", "No element");
          }
          std::vector<Value> kept;
          for (size_t i = 0; i < items.size(); ++i)
            if (matches[i] == (n != "removeWhere")) kept.push_back(items[i]);
          if (n == "where") return this->list(std::move(kept));
          requireGrowable();
          if (list) {
            list->items = std::move(kept);
          } else {
            set->clear();
            for (Value& item : kept) set->put(item, Value());
          }
          heap_.reaccount(o);
          return Value();
        }
        if (n == "fold") {
          Value accumulator = a.at(0);
          Value f = callback(1);
          for (Value& item : items) accumulator = callValue(f, {accumulator, item});
          return accumulator;
        }
        if (n == "reduce") {
          if (items.empty()) throwCore("StateError", "No element");
          Value f = callback(0);
          Value accumulator = items[0];
          for (size_t i = 1; i < items.size(); ++i) accumulator = callValue(f, {accumulator, items[i]});
          return accumulator;
        }
        if (n == "join") {
          QString separator = a.count() > 0 ? a.text(0) : QString();
          QString out;
          for (size_t i = 0; i < items.size(); ++i) {
            if (i) out += separator;
            out += toText(items[i]);
            checkStringLength(out.size());
          }
          return string(out);
        }
        if (n == "toList") return this->list(std::move(items));
        if (n == "toSet") {
          Value result = newMap(true);
          for (Value& item : items) result.as<MapObject>()->put(item, Value());
          grew(result.object());
          return result;
        }
        if (n == "take" || n == "skip") {
          int64_t count = a.integer(0);
          if (count < 0) throwCore("RangeError", "Value not in range: " + QString::number(count));
          size_t k = std::min<size_t>(static_cast<size_t>(count), items.size());
          return this->list(n == "take" ? std::vector<Value>(items.begin(), items.begin() + static_cast<ptrdiff_t>(k))
                                        : std::vector<Value>(items.begin() + static_cast<ptrdiff_t>(k), items.end()));
        }
        if (n == "elementAt") return items[checkedIndex(*this, a.at(0), items.size())];
        if (n == "expand") {
          Value f = callback(0);
          std::vector<Value> out;
          for (Value& item : items) {
            std::vector<Value> part = elementsOf(*this, callValue(f, {item}));
            out.insert(out.end(), part.begin(), part.end());
            checkCollectionLength(out.size());
          }
          return this->list(std::move(out));
        }
        if (!list) break;
        if (n == "insert") {
          requireGrowable();
          int64_t at = a.integer(0);
          if (at < 0 || static_cast<size_t>(at) > list->items.size()) throwCore("RangeError", "Value not in range: " + QString::number(at));
          list->items.insert(list->items.begin() + at, a.at(1));
          grew(list);
          return Value();
        }
        if (n == "removeAt") {
          requireGrowable();
          int64_t at = checkedIndex(*this, a.at(0), list->items.size());
          Value removed = list->items[at];
          list->items.erase(list->items.begin() + at);
          return removed;
        }
        if (n == "removeLast") {
          requireGrowable();
          if (list->items.empty()) throwCore("RangeError", "Value not in range: -1");
          Value removed = list->items.back();
          list->items.pop_back();
          return removed;
        }
        if (n == "indexOf" || n == "lastIndexOf") {
          const Value& wanted = a.at(0);
          if (n == "indexOf") {
            for (size_t i = 0; i < items.size(); ++i)
              if (equals(items[i], wanted)) return Value::integer(static_cast<int64_t>(i));
          } else {
            for (size_t i = items.size(); i-- > 0;)
              if (equals(items[i], wanted)) return Value::integer(static_cast<int64_t>(i));
          }
          return Value::integer(-1);
        }
        if (n == "sublist" || n == "getRange") {
          int64_t start = a.integer(0);
          int64_t end = a.count() > 1 && !a.opt(1).isNull() ? a.integer(1) : static_cast<int64_t>(items.size());
          if (start < 0 || end < start || static_cast<size_t>(end) > items.size())
            throwCore("RangeError", QString("Invalid range %1..%2 of a list of length %3").arg(start).arg(end).arg(items.size()));
          return this->list(std::vector<Value>(items.begin() + start, items.begin() + end));
        }
        if (n == "sort") {
          Value f = a.count() > 0 ? a.opt(0) : Value();
          // Sorting a copy: a comparator that changes the list or answers inconsistently can't break it.
          std::stable_sort(items.begin(), items.end(), [&](const Value& x, const Value& y) {
            tick();
            if (f.isNull()) return compareValues(*this, x, y) < 0;
            Value c = callValue(f, {x, y});
            if (!c.isInt()) throwCore("TypeError", "type '" + typeName(c) + "' is not a subtype of type 'int'");
            return c.asInt() < 0;
          });
          list->items = std::move(items);
          return Value();
        }
        if (n == "asMap") {
          Value result = newMap(false);
          for (size_t i = 0; i < items.size(); ++i) result.as<MapObject>()->put(Value::integer(static_cast<int64_t>(i)), items[i]);
          grew(result.object());
          return result;
        }
        break;
      }
      if (o->kind == ObjectKind::map) {
        auto* map = target.as<MapObject>();
        if (n == "containsKey") return Value::boolean(map->find(a.at(0)) != nullptr);
        if (n == "containsValue") {
          bool found = false;
          std::vector<Value> values;
          map->forEachAlive([&](const MapObject::Entry& e) { values.push_back(e.value); });
          for (Value& v : values)
            if (!found && equals(v, a.at(0))) found = true;
          return Value::boolean(found);
        }
        if (n == "remove") {
          const Value* existing = map->find(a.at(0));
          Value removed = existing ? *existing : Value();
          map->remove(a.at(0));
          return removed;
        }
        if (n == "putIfAbsent") {
          if (const Value* existing = map->find(a.at(0))) return *existing;
          Value key = a.at(0);
          Value value = callValue(a.function(1), std::vector<Value>{});
          if (map->put(key, value)) grew(map);
          return value;
        }
        if (n == "update") {
          Value key = a.at(0);
          const Value* existing = map->find(key);
          Value value;
          if (existing) {
            value = callValue(a.function(1), {*existing});
          } else {
            Value ifAbsent = a.named("ifAbsent");
            if (ifAbsent.isNull()) throwCore("ArgumentError", "Key not in map: " + toText(key), key);
            value = callValue(ifAbsent, std::vector<Value>{});
          }
          if (map->put(key, value)) grew(map);
          return value;
        }
        if (n == "addAll") {
          const Value& other = a.at(0);
          if (!other.is(ObjectKind::map)) throwCore("TypeError", "type '" + typeName(other) + "' is not a subtype of type 'Map<dynamic, dynamic>'");
          std::vector<MapObject::Entry> entries;
          other.as<MapObject>()->forEachAlive([&](const MapObject::Entry& e) { entries.push_back(e); });
          for (MapObject::Entry& e : entries) map->put(e.key, e.value);
          grew(map);
          return Value();
        }
        if (n == "forEach" || n == "map" || n == "removeWhere") {
          Value f = a.function(0);
          std::vector<MapObject::Entry> entries;
          map->forEachAlive([&](const MapObject::Entry& e) { entries.push_back(e); });
          if (n == "forEach") {
            for (MapObject::Entry& e : entries) callValue(f, {e.key, e.value});
            return Value();
          }
          if (n == "removeWhere") {
            for (MapObject::Entry& e : entries)
              if (truthy(callValue(f, {e.key, e.value}))) map->remove(e.key);
            return Value();
          }
          Value result = newMap(false);
          for (MapObject::Entry& e : entries) {
            Value entry = callValue(f, {e.key, e.value});
            if (!entry.is(ObjectKind::core) || entry.as<CoreObject>()->type != "MapEntry")
              throwCore("TypeError", "type '" + typeName(entry) + "' is not a subtype of type 'MapEntry<dynamic, dynamic>'");
            result.as<MapObject>()->put(entry.as<CoreObject>()->first, entry.as<CoreObject>()->second);
            grew(result.object());
          }
          return result;
        }
        if (n == "clear") {
          map->clear();
          heap_.reaccount(map);
          return Value();
        }
        break;
      }
      if (o->kind == ObjectKind::future) {
        if (n == "then") {
          Value result = awaitValue(target);
          return completedFuture(callValue(a.function(0), {result}));
        }
        break;
      }
      if (o->kind == ObjectKind::core) {
        auto* core = target.as<CoreObject>();
        if (core->type == "StringBuffer" && (n == "write" || n == "writeln" || n == "writeAll")) {
          if (n == "writeAll") {
            std::vector<Value> items = elementsOf(*this, a.at(0));
            QString separator = a.count() > 1 ? a.text(1) : QString();
            for (size_t i = 0; i < items.size(); ++i) core->text += (i ? separator : QString()) + toText(items[i]);
          } else {
            if (a.count() > 0) core->text += toText(a.at(0));
            if (n == "writeln") core->text += '\n';
          }
          checkStringLength(core->text.size());
          heap_.reaccount(core);
          return Value();
        }
        if (core->type == "StringBuffer" && n == "clear") {
          core->text.clear();
          return Value();
        }
        if (core->type == "Random") {
          // xorshift64*: deterministic for a seed, fast, and no shared state.
          auto next = [core]() {
            core->state ^= core->state >> 12;
            core->state ^= core->state << 25;
            core->state ^= core->state >> 27;
            return core->state * 2685821657736338717ULL;
          };
          if (n == "nextInt") {
            int64_t max = a.integer(0);
            if (max <= 0 || max > (int64_t{1} << 32)) throwCore("RangeError", "max must be in range 0 < max ≤ 2^32, was " + QString::number(max));
            return Value::integer(static_cast<int64_t>(next() % static_cast<uint64_t>(max)));
          }
          if (n == "nextDouble") return Value::real(static_cast<double>(next() >> 11) * 0x1.0p-53);
          if (n == "nextBool") return Value::boolean((next() >> 63) != 0);
        }
        if (core->type == "Completer") {
          if (n == "complete") {
            core->first = completedFuture(a.opt(0));
            return Value();
          }
        }
        break;
      }
      if (o->kind == ObjectKind::closure || o->kind == ObjectKind::native) {
        if (n == "call") return callValue(target, arguments);
      }
      break;
    }
  }
  found = false;
  return Value();
}

// ---- Constructors and static members of core types.

namespace {

std::optional<int64_t> parseInt(const QString& text, int radix) {
  QString t = text.trimmed();
  bool negative = false;
  if (t.startsWith('+') || t.startsWith('-')) {
    negative = t.startsWith('-');
    t = t.mid(1);
  }
  if (radix == 10 && (t.startsWith("0x") || t.startsWith("0X"))) {
    radix = 16;
    t = t.mid(2);
  }
  if (t.isEmpty()) return std::nullopt;
  uint64_t value = 0;
  for (QChar c : t) {
    int digit = c.isDigit() ? c.digitValue() : (c.toLower().unicode() >= 'a' && c.toLower().unicode() <= 'z') ? c.toLower().unicode() - 'a' + 10 : 99;
    if (digit >= radix) return std::nullopt;
    if (value > (std::numeric_limits<uint64_t>::max() - static_cast<uint64_t>(digit)) / static_cast<uint64_t>(radix)) return std::nullopt;
    value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(digit);
  }
  if (radix == 10 && value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) + (negative ? 1 : 0)) return std::nullopt;
  return negative ? static_cast<int64_t>(0 - value) : static_cast<int64_t>(value);
}

std::optional<double> parseDouble(const QString& text) {
  QString t = text.trimmed();
  if (t == "NaN") return std::numeric_limits<double>::quiet_NaN();
  if (t == "Infinity" || t == "+Infinity") return std::numeric_limits<double>::infinity();
  if (t == "-Infinity") return -std::numeric_limits<double>::infinity();
  static const QRegularExpression pattern("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$");
  if (!pattern.match(t).hasMatch()) {
    if (auto i = parseInt(t, 10); i && (t.contains("0x") || t.contains("0X"))) return static_cast<double>(*i);
    return std::nullopt;
  }
  std::string s = t.toStdString();
  double value = 0;
  const char* begin = s.data() + (s[0] == '+' ? 1 : 0);
  auto result = std::from_chars(begin, s.data() + s.size(), value);
  if (result.ec == std::errc::result_out_of_range) return s.find('-') == 0 ? -HUGE_VAL : HUGE_VAL;
  if (result.ec != std::errc()) return std::nullopt;
  return value;
}

}  // namespace

Value Interpreter::coreConstruct(const TypeObject* t, CallArguments& arguments) {
  const QString& name = t->name;
  Args a{*this, arguments, name};
  if (name == "Exception" || name == "FormatException" || name == "StateError" || name == "ArgumentError" ||
      name == "RangeError" || name == "UnsupportedError" || name == "UnimplementedError" || name == "Error" ||
      name == "TimeoutException" || name == "TypeError" || name == "IntegerDivisionByZeroException") {
    Value message = a.opt(0);
    return coreObject(name, message.isNull() ? QString() : toText(message));
  }
  if (name == "StringBuffer") return coreObject(name, a.count() > 0 ? toText(a.at(0)) : QString());
  if (name == "MapEntry") return coreObject(name, QString(), a.at(0), a.at(1));
  if (name == "Random") {
    Value seed = a.opt(0);
    auto [value, object] = make<CoreObject>(QString("Random"));
    object->state = seed.isInt() ? static_cast<uint64_t>(seed.asInt()) * 0x9E3779B97F4A7C15ULL + 1 : std::random_device{}() | 1ULL;
    if (object->state == 0) object->state = 1;
    return value;
  }
  if (name == "Completer") return coreObject(name, QString());
  if (name == "Duration") {
    auto part = [&](const char* key, int64_t scale) {
      Value v = a.named(key);
      if (v.isNull()) return int64_t{0};
      if (!v.isInt()) throwCore("TypeError", "type '" + typeName(v) + "' is not a subtype of type 'int'");
      return static_cast<int64_t>(static_cast<uint64_t>(v.asInt()) * static_cast<uint64_t>(scale));
    };
    uint64_t total = static_cast<uint64_t>(part("days", 86'400'000'000LL)) + static_cast<uint64_t>(part("hours", 3'600'000'000LL)) +
                     static_cast<uint64_t>(part("minutes", 60'000'000LL)) + static_cast<uint64_t>(part("seconds", 1'000'000LL)) +
                     static_cast<uint64_t>(part("milliseconds", 1000)) + static_cast<uint64_t>(part("microseconds", 1));
    return Value::duration(static_cast<int64_t>(total));
  }
  if (name == "DateTime") {
    int64_t fields[7] = {0, 1, 1, 0, 0, 0, 0};
    for (size_t i = 0; i < 7 && i < a.count(); ++i) fields[i] = a.integer(i);
    for (int64_t f : fields)
      if (f > 1'000'000'000 || f < -1'000'000'000) throwCore("ArgumentError", "DateTime field out of range");
    DateTime d = DateTime::local(static_cast<int>(fields[0]), static_cast<int>(fields[1]), static_cast<int>(fields[2]),
                                 static_cast<int>(fields[3]), static_cast<int>(fields[4]), static_cast<int>(fields[5]),
                                 static_cast<int>(fields[6]));
    return Value::dateTime(d.microsecondsSinceEpoch(), false);
  }
  if (name == "List" && a.count() == 0) return list({});
  if (name == "Map" && a.count() == 0) return newMap(false);
  if (name == "Set" && a.count() == 0) return newMap(true);
  if (name == "Object") return coreObject("Object", QString());
  throwCore("UnsupportedError", "'" + name + "' can't be constructed");
}

Value Interpreter::coreStatic(const TypeObject* t, Symbol symbol, CallArguments& arguments, bool& found) {
  found = true;
  const QString& type = t->name;
  const std::string& n = program_->name(symbol);
  Args a{*this, arguments, nameOf(symbol)};
  if ((type == "int" || type == "double" || type == "num") && (n == "parse" || n == "tryParse")) {
    const QString& text = a.text(0);
    Value radixValue = a.named("radix");
    int radix = radixValue.isInt() ? static_cast<int>(radixValue.asInt()) : 10;
    if (radix < 2 || radix > 36) throwCore("RangeError", "Invalid radix " + QString::number(radix));
    std::optional<int64_t> asInt = type == "double" ? std::nullopt : parseInt(text, radix);
    if (asInt) return type == "double" ? Value::real(static_cast<double>(*asInt)) : Value::integer(*asInt);
    if (type != "int") {
      if (auto d = parseDouble(text)) return Value::real(*d);
    }
    if (n == "tryParse") return Value();
    throwCore("FormatException", (type == "int" ? "Invalid radix-" + QString::number(radix) + " number" : QString("Invalid double")) + " (at character 1)\n" + text);
  }
  if (type == "List") {
    if (n == "filled" || n == "generate") {
      int64_t length = a.integer(0);
      if (length < 0) throwCore("RangeError", "Invalid value: " + QString::number(length));
      reserveCollection(static_cast<uint64_t>(length));
      std::vector<Value> items;
      items.reserve(static_cast<size_t>(length));
      if (n == "filled") {
        items.assign(static_cast<size_t>(length), a.at(1));
      } else {
        Value f = a.function(1);
        for (int64_t i = 0; i < length; ++i) items.push_back(callValue(f, {Value::integer(i)}));
      }
      Value result = list(std::move(items));
      Value growable = a.named("growable");
      if (n == "filled" && !(growable.isBool() && growable.asBool())) result.as<ListObject>()->growable = false;
      return result;
    }
    if (n == "from" || n == "of" || n == "unmodifiable") return list(elementsOf(*this, a.at(0)));
    if (n == "empty") return list({});
  }
  if (type == "Set" && (n == "from" || n == "of")) {
    Value result = newMap(true);
    for (Value& item : elementsOf(*this, a.at(0))) result.as<MapObject>()->put(item, Value());
    grew(result.object());
    return result;
  }
  if (type == "Map") {
    if (n == "from" || n == "of" || n == "unmodifiable") {
      const Value& source = a.at(0);
      if (!source.is(ObjectKind::map)) throwCore("TypeError", "type '" + typeName(source) + "' is not a subtype of type 'Map<dynamic, dynamic>'");
      Value result = newMap(false);
      std::vector<MapObject::Entry> entries;
      source.as<MapObject>()->forEachAlive([&](const MapObject::Entry& e) { entries.push_back(e); });
      for (MapObject::Entry& e : entries) result.as<MapObject>()->put(e.key, e.value);
      grew(result.object());
      return result;
    }
    if (n == "fromEntries") {
      Value result = newMap(false);
      for (Value& entry : elementsOf(*this, a.at(0))) {
        if (!entry.is(ObjectKind::core) || entry.as<CoreObject>()->type != "MapEntry") throwCore("TypeError", "A MapEntry is required");
        result.as<MapObject>()->put(entry.as<CoreObject>()->first, entry.as<CoreObject>()->second);
      }
      grew(result.object());
      return result;
    }
  }
  if (type == "DateTime") {
    if (n == "now") return Value::dateTime(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::system_clock::now().time_since_epoch()).count(), false);
    if (n == "utc") {
      int64_t fields[7] = {0, 1, 1, 0, 0, 0, 0};
      for (size_t i = 0; i < 7 && i < a.count(); ++i) fields[i] = a.integer(i);
      for (int64_t f : fields)
        if (f > 1'000'000'000 || f < -1'000'000'000) throwCore("ArgumentError", "DateTime field out of range");
      DateTime d = DateTime::utc(static_cast<int>(fields[0]), static_cast<int>(fields[1]), static_cast<int>(fields[2]), static_cast<int>(fields[3]),
                                 static_cast<int>(fields[4]), static_cast<int>(fields[5]), static_cast<int>(fields[6]));
      return Value::dateTime(d.microsecondsSinceEpoch(), true);
    }
    if (n == "fromMillisecondsSinceEpoch" || n == "fromMicrosecondsSinceEpoch") {
      int64_t value = a.integer(0);
      int64_t scale = n == "fromMillisecondsSinceEpoch" ? 1000 : 1;
      if (value > kMaxDateMicros / scale || value < -kMaxDateMicros / scale) throwCore("RangeError", "DateTime is outside the valid range");
      Value isUtc = a.named("isUtc");
      return Value::dateTime(value * scale, isUtc.isBool() && isUtc.asBool());
    }
    if (n == "parse" || n == "tryParse") {
      std::optional<DateTime> d = DateTime::tryParse(a.text(0).trimmed().toStdString());
      if (d && (d->microsecondsSinceEpoch() > kMaxDateMicros || d->microsecondsSinceEpoch() < -kMaxDateMicros)) d.reset();
      if (d) return Value::dateTime(d->microsecondsSinceEpoch(), d->isUtc());
      if (n == "tryParse") return Value();
      throwCore("FormatException", "Invalid date format\n" + a.text(0));
    }
  }
  if (type == "Future") {
    if (n == "value") return completedFuture(a.opt(0));
    if (n == "error") {
      auto [future, object] = make<FutureObject>();
      object->failed = true;
      object->error = a.at(0);
      object->stackTrace = stackTrace();
      return future;
    }
    if (n == "wait") {
      std::vector<Value> results;
      for (Value& f : elementsOf(*this, a.at(0))) results.push_back(awaitValue(f));
      return completedFuture(list(std::move(results)));
    }
  }
  if (type == "String" && n == "fromCharCode") {
    int64_t code = a.integer(0);
    if (code < 0 || code > 0x10FFFF) throwCore("RangeError", "Invalid value: " + QString::number(code));
    char32_t c = static_cast<char32_t>(code);
    return string(QString::fromUcs4(&c, 1));
  }
  found = false;
  return Value();
}

}  // namespace kestrun::script
