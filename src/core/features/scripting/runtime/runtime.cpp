#include "core/features/scripting/runtime/runtime.h"

#include <nlohmann/json.hpp>

#include "core/features/scripting/runtime/corelib/corelib.h"
#include "core/features/scripting/runtime/host_future.h"
#include "core/features/scripting/runtime/interpreter.h"
#include "core/kernel/date_time.h"

namespace kestrun::script {

// ---- Host futures.

void HostFuture::complete(Json value) {
  {
    std::lock_guard lock(mutex_);
    if (completed_) return;
    value_ = std::move(value);
    completed_ = true;
  }
  done_.notify_all();
}

void HostFuture::fail(std::string message) {
  {
    std::lock_guard lock(mutex_);
    if (completed_) return;
    error_ = std::move(message);
    completed_ = true;
  }
  done_.notify_all();
}

bool HostFuture::isDone() const {
  std::lock_guard lock(mutex_);
  return completed_;
}

bool HostFuture::waitUntil(const std::function<bool()>& stop) {
  std::unique_lock lock(mutex_);
  while (!completed_) {
    done_.wait_for(lock, std::chrono::milliseconds(5));
    if (completed_) break;
    lock.unlock();
    bool give = stop();  // may throw (deadline, cancel): the lock is not held then
    lock.lock();
    if (give) return completed_;
  }
  return true;
}

// ---- Runtime.

Runtime::Runtime(std::shared_ptr<const Program> program, RunLimits limits)
    : interpreter_(std::make_unique<Interpreter>(std::move(program), limits, *this)) {}

Runtime::~Runtime() = default;

const Program& Runtime::program() const { return interpreter_->program(); }

Value Runtime::call(std::string_view libraryUri, std::string_view function, std::vector<Value> args) {
  return interpreter_->callTopLevel(libraryUri, function, std::move(args));
}

void Runtime::cancel() { interpreter_->cancel(); }

void Runtime::setPrintHandler(std::function<void(const QString&)> handler) { interpreter_->printHandler = std::move(handler); }

void Runtime::setRandomSeed(uint64_t seed) { interpreter_->setRandomSeed(seed); }

void Runtime::defineLibraryMember(const std::string& name, Value value) { interpreter_->hostMembers[name] = std::move(value); }

namespace {
// Values made by the host outside a run: limits surface as ScriptError like in a run.
template <class F>
auto guarded(Interpreter& interpreter, F f) -> decltype(f()) {
  interpreter.bindToThread();
  try {
    return f();
  } catch (HeapLimitExceeded& exceeded) {
    throw ScriptError(ScriptErrorKind::heapLimit, "Out of memory: the values would exceed the heap limit of " + std::to_string(exceeded.limit) + " bytes");
  } catch (AbortSignal& aborted) {
    throw ScriptError(aborted.kind, aborted.message);
  } catch (ThrowSignal& thrown) {
    throw ScriptError(ScriptErrorKind::exception, interpreter.toText(thrown.value).toStdString(), thrown.stackTrace.toStdString());
  }
}
}  // namespace

Value Runtime::string(const QString& text) {
  return guarded(*interpreter_, [&] { return interpreter_->string(text); });
}

Value Runtime::list(std::vector<Value> items) {
  return guarded(*interpreter_, [&] { return interpreter_->list(std::move(items)); });
}

Value Runtime::map(std::vector<std::pair<Value, Value>> entries) {
  return guarded(*interpreter_, [&] {
    Value result = interpreter_->newMap(false);
    for (auto& [key, value] : entries) result.as<MapObject>()->put(key, std::move(value));
    interpreter_->grew(result.object());
    return result;
  });
}

Value Runtime::function(const QString& name, BridgedFunction function) {
  return guarded(*interpreter_, [&] {
    return interpreter_->nativeFunction(name, [this, name, body = function.body()](Interpreter& in, const Value&, CallArguments& args) {
      if (!args.named.empty()) in.throwCore("NoSuchMethodError", "'" + name + "' takes no named arguments");
      try {
        return body(*this, std::move(args.positional));
      } catch (const ScriptError&) {
        throw;
      } catch (const std::exception& error) {
        // A failing host function is an exception the script can catch.
        in.throwCore("Exception", QString::fromUtf8(error.what()));
      }
    });
  });
}

Value Runtime::future(std::shared_ptr<HostFuture> host) {
  return guarded(*interpreter_, [&] {
    auto [value, future] = interpreter_->make<FutureObject>();
    future->host = std::move(host);
    return value;
  });
}

Value Runtime::completedFuture(Value value) {
  return guarded(*interpreter_, [&] { return interpreter_->completedFuture(std::move(value)); });
}

QString Runtime::toText(const Value& value) {
  return guarded(*interpreter_, [&] { return interpreter_->toText(value); });
}

Value Runtime::fromJson(const Json& json) {
  Interpreter& in = *interpreter_;
  in.bindToThread();
  guarded(in, [&] {
    in.checkStack();
    return 0;
  });
  switch (json.type()) {
    case Json::value_t::null: return Value();
    case Json::value_t::boolean: return Value::boolean(json.get<bool>());
    case Json::value_t::number_integer: return Value::integer(json.get<int64_t>());
    case Json::value_t::number_unsigned: {
      uint64_t u = json.get<uint64_t>();
      return u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? Value::real(static_cast<double>(u)) : Value::integer(static_cast<int64_t>(u));
    }
    case Json::value_t::number_float: return Value::real(json.get<double>());
    case Json::value_t::string: return string(QString::fromStdString(json.get<std::string>()));
    case Json::value_t::array: {
      std::vector<Value> items;
      items.reserve(json.size());
      for (const Json& item : json) items.push_back(fromJson(item));
      return list(std::move(items));
    }
    case Json::value_t::object: {
      std::vector<std::pair<Value, Value>> entries;
      for (auto it = json.begin(); it != json.end(); ++it) entries.emplace_back(string(QString::fromStdString(it.key())), fromJson(it.value()));
      return map(std::move(entries));
    }
    default: return Value();
  }
}

Json Runtime::toJson(const Value& value) {
  Interpreter& in = *interpreter_;
  switch (value.kind()) {
    case ValueKind::null: return nullptr;
    case ValueKind::boolean: return value.asBool();
    case ValueKind::integer: return value.asInt();
    case ValueKind::real: return value.asDouble();
    case ValueKind::dateTime: return DateTime::fromMicrosecondsSinceEpoch(value.micros(), value.isUtc()).toIso8601String();
    case ValueKind::duration: return value.micros();
    case ValueKind::object: break;
  }
  guarded(in, [&] {
    in.checkStack();
    return 0;
  });
  switch (value.object()->kind) {
    case ObjectKind::string: return value.asString().toStdString();
    case ObjectKind::list: {
      Json out = Json::array();
      std::vector<Value> items = value.as<ListObject>()->items;
      for (const Value& item : items) out.push_back(toJson(item));
      return out;
    }
    case ObjectKind::set:
    case ObjectKind::iterable: {
      Json out = Json::array();
      std::vector<Value> items = guarded(in, [&] { return corelib::toVector(in, value); });
      for (const Value& item : items) out.push_back(toJson(item));
      return out;
    }
    case ObjectKind::map: {
      Json out = Json::object();
      std::vector<MapObject::Entry> entries;
      value.as<MapObject>()->forEachAlive([&](const MapObject::Entry& e) { entries.push_back(e); });
      for (const MapObject::Entry& e : entries) {
        std::string key = e.key.isString() ? e.key.asString().toStdString() : toText(e.key).toStdString();
        out[key] = toJson(e.value);
      }
      return out;
    }
    default: return toText(value).toStdString();
  }
}

}  // namespace kestrun::script
