#pragma once
// The embedding API of the script runtime: run a function of a compiled program with values from the
// host, under hard limits. One Runtime serves one run on one thread (a worker, never the UI thread);
// make a fresh one for every run. Values it hands out belong to it and die with it.
//
//   auto program = ProgramCache::shared().compile(files).value();
//   Runtime runtime(program, limits);
//   runtime.setPrintHandler([&](const QString& line) { logs.push_back(line); });
//   Value result = runtime.call("package:custom_script/main.dart", "main", {runtime.fromJson(input)});
//   Json out = runtime.toJson(result);
//
// Semantics the scripts rely on and where they differ from the full language:
// - int is a 64-bit wrapping integer, double an IEEE double, kept apart (5 / 2 == 2.5, 1 == 1.0).
// - Generics are not reified: `is List<X>` holds for any list; `is Map<K, V>` holds for a map whose keys
//   all match K (an empty map matches any K); value types are not checked. Parameter types are not
//   checked at calls.
// - A call with fewer positional arguments than declared fills the rest with null; more is an error.
// - async functions run at once and return a completed Future; `await` unwraps. A host future blocks
//   the run's thread until the host completes it, under the run's deadline.
// - Limits cannot be caught by the script (no catch or finally runs when one fires).
#include <QString>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "core/features/scripting/runtime/value.h"
#include "core/kernel/json.h"

namespace kestrun::script {

struct Program;
class Interpreter;

struct RunLimits {
  std::chrono::milliseconds timeout{5000};   // wall-clock deadline of the run, from the call
  uint64_t maxSteps = 1'000'000'000;         // statements, calls and loop iterations
  size_t maxHeapBytes = 256u << 20;          // bytes of live values
  size_t maxStringLength = 32u << 20;        // UTF-16 code units of one string
  size_t maxCollectionLength = 16u << 20;    // elements of one list, map or set
  int maxCallDepth = 1000;                   // nested script calls
};

// How a run ended when it did not return a value.
enum class ScriptErrorKind {
  exception,      // the script threw and did not catch it
  timeout,        // the deadline passed: "… timed out …"
  cancelled,      // the host cancelled the run
  stackOverflow,  // "Stack Overflow"
  heapLimit,      // the heap budget
  stepLimit,      // the step budget
  sizeLimit,      // a string or collection cap
  usage,          // the host asked for something the program does not have
};

class ScriptError : public std::runtime_error {
 public:
  ScriptError(ScriptErrorKind kind, const std::string& message, std::string stackTrace = {})
      : std::runtime_error(message), kind_(kind), stackTrace_(std::move(stackTrace)) {}
  ScriptErrorKind kind() const { return kind_; }
  // "#0      name (package:custom_script/main.dart:12:5)" lines, innermost first.
  const std::string& stackTrace() const { return stackTrace_; }

 private:
  ScriptErrorKind kind_;
  std::string stackTrace_;
};

class HostFuture;

class Runtime;
// A host function callable from scripts. It runs on the run's thread with the call's positional
// arguments (named arguments are refused) and returns a value of this runtime.
class BridgedFunction {
 public:
  using Body = std::function<Value(Runtime&, std::vector<Value>)>;
  explicit BridgedFunction(Body body) : body_(std::move(body)) {}
  const Body& body() const { return body_; }

 private:
  Body body_;
};

class Runtime {
 public:
  Runtime(std::shared_ptr<const Program> program, RunLimits limits = {});
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Runs a top-level function of a library with positional arguments and returns its value; a returned
  // future is awaited. Throws ScriptError. The deadline starts with the call.
  Value call(std::string_view libraryUri, std::string_view function, std::vector<Value> args);

  // Stops the run from any thread: the script ends with a "cancelled" ScriptError at its next check.
  void cancel();

  // Receives what `print` writes; without one, printed lines are dropped.
  void setPrintHandler(std::function<void(const QString&)> handler);
  // Seeds the generators that `Random()` makes without a seed (by default every run draws its own).
  void setRandomSeed(uint64_t seed);
  // Supplies a name of an imported library (listed in the program's CompileOptions), such as
  // "jsonEncode" of dart:convert. Without it the name throws when used.
  void defineLibraryMember(const std::string& name, Value value);

  // Values.
  Value string(const QString& text);
  Value list(std::vector<Value> items);
  Value map(std::vector<std::pair<Value, Value>> entries);
  Value function(const QString& name, BridgedFunction function);
  Value future(std::shared_ptr<HostFuture> host);
  Value completedFuture(Value value);
  // Json: objects become maps with string keys, arrays lists; integers stay ints.
  Value fromJson(const Json& json);
  // Maps' keys take their text form; sets and lazy iterables become arrays; DateTime becomes ISO text,
  // Duration microseconds; functions and other objects their text form.
  Json toJson(const Value& value);
  // The language's toString of a value ("5.0", "[1, 2]", "{a: 1}", "Instance of 'Foo'").
  QString toText(const Value& value);

  const Program& program() const;
  Interpreter& interpreter() { return *interpreter_; }

 private:
  std::unique_ptr<Interpreter> interpreter_;
};

}  // namespace kestrun::script
