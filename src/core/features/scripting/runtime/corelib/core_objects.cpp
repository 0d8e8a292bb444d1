// The smaller core objects: MapEntry, StringBuffer, Completer and Future, and the properties of errors.
#include "core/features/scripting/runtime/corelib/corelib.h"

namespace kestrun::script::corelib {

Value coreObjectGet(Interpreter& in, const Value& target, CoreName name, bool& found) {
  auto* core = target.as<CoreObject>();
  found = true;
  const QString& type = core->type;
  if (type == "MapEntry") {
    if (name == CoreName::key) return core->first;
    if (name == CoreName::value) return core->second;
  } else if (type == "StringBuffer") {
    if (name == CoreName::length) return Value::integer(core->text.size());
    if (name == CoreName::isEmpty) return Value::boolean(core->text.isEmpty());
    if (name == CoreName::isNotEmpty) return Value::boolean(!core->text.isEmpty());
  } else if (type == "Completer") {
    if (name == CoreName::future) return core->first;
  } else {
    Value result = errorGet(in, core, name, found);
    if (found) return result;
  }
  found = false;
  return Value();
}

Value coreObjectCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found) {
  auto* core = target.as<CoreObject>();
  found = true;
  const QString& type = core->type;
  if (type == "StringBuffer") {
    switch (name) {
      case CoreName::write:
      case CoreName::writeln:
        if (a.count() > 0) {
          const Value& v = a.at(0);
          in.checkStringLength(static_cast<uint64_t>(core->text.size()) + (v.isString() ? v.asString().size() : 0));
          core->text += v.isString() ? v.asString() : in.toText(v);
        }
        if (name == CoreName::writeln) core->text += '\n';
        in.checkStringLength(core->text.size());
        in.heap().reaccount(core);
        return Value();
      case CoreName::writeAll: {
        QString separator = a.count() > 1 ? a.text(1) : QString();
        Cursor cursor(in, a.at(0));
        bool first = true;
        for (Value v; cursor.next(v); first = false) {
          if (!first) core->text += separator;
          core->text += v.isString() ? v.asString() : in.toText(v);
          in.checkStringLength(core->text.size());
        }
        in.heap().reaccount(core);
        return Value();
      }
      case CoreName::clear:
        core->text.clear();
        in.heap().reaccount(core);
        return Value();
      default: break;
    }
  } else if (type == "Random") {
    return randomCall(in, core, name, a, found);
  } else if (type == "Completer" && name == CoreName::complete) {
    auto* future = core->first.as<FutureObject>();
    future->value = a.opt(0);
    return Value();
  }
  found = false;
  return Value();
}

Value futureCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found) {
  found = true;
  if (name == CoreName::then) {
    const Value& f = a.function(0);
    Value result = in.awaitValue(target);
    return in.completedFuture(in.callValue(f, {result}));
  }
  found = false;
  return Value();
}

Value futureStatic(Interpreter& in, CoreName name, Args& a, bool& found) {
  found = true;
  switch (name) {
    case CoreName::value: return in.completedFuture(a.opt(0));
    case CoreName::error: {
      auto [future, object] = in.make<FutureObject>();
      object->failed = true;
      object->error = a.at(0);
      object->stackTrace = in.stackTrace();
      return future;
    }
    case CoreName::wait: {
      std::vector<Value> results;
      for (Value& f : toVector(in, a.at(0))) results.push_back(in.awaitValue(f));
      return in.completedFuture(in.list(std::move(results)));
    }
    default: break;
  }
  found = false;
  return Value();
}

Value completerConstruct(Interpreter& in) {
  auto [value, completer] = in.make<CoreObject>(QString("Completer"));
  completer->first = in.make<FutureObject>().first;
  return value;
}

}  // namespace kestrun::script::corelib
