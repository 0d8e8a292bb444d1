// The script runtime: the language's value semantics, classes and closures, exceptions, the embedding
// API and the limits that stop runaway or hostile scripts.
#include <gtest/gtest.h>

#include <QFile>
#include <chrono>
#include <fstream>
#include <future>
#include <thread>

#include <nlohmann/json.hpp>

#include "core/features/scripting/language/program.h"
#include "core/features/scripting/runtime/host_future.h"
#include "core/features/scripting/runtime/runtime.h"
#include "core/kernel/worker_pool.h"
#include "script_sources.h"

namespace kestrun::script {
namespace {

const char* kMain = "package:custom_script/main.dart";

std::shared_ptr<const Program> compiled(const std::string& text, const CompileOptions& options = {}) {
  CompileResult result = compileProgram({{kMain, text}}, options);
  if (result.isFailure()) ADD_FAILURE() << result.failure().what();
  return result.isSuccess() ? result.value() : nullptr;
}

// The text form of main()'s value, or "error: " and the run's error text.
std::string run(const std::string& text, RunLimits limits = {}) { return testing::runScriptMain(text, limits, "error: "); }

std::string eval(const std::string& expression) { return run("main() => " + expression + ";"); }

TEST(ScriptRuntimeValues, SnippetsGiveTheLanguagesResults) {
  struct Case {
    const char* expression;
    const char* text;
  } cases[] = {
      {"1 / 0", "Infinity"},
      {"-1 / 0", "-Infinity"},
      {"0 / 0", "NaN"},
      {"5 / 2", "2.5"},
      {"4 / 2", "2.0"},
      {"-7 % 3", "2"},
      {"7 % -3", "1"},
      {"-7.5 % 2", "0.5"},
      {"-7 ~/ 2", "-3"},
      {"7.9 ~/ 2", "3"},
      {"-7.remainder(3)", "-1"},
      {"9223372036854775807 + 1", "-9223372036854775808"},
      {"-9223372036854775808 - 1", "9223372036854775807"},
      {"1 << 63", "-9223372036854775808"},
      {"-1 >> 70", "-1"},
      {"-1 >>> 60", "15"},
      {"1 == 1.0", "true"},
      {"'${1.0}'", "1.0"},
      {"5.0", "5.0"},
      {"-0.0", "-0.0"},
      {"1e21", "1e+21"},
      {"1e20", "100000000000000000000.0"},
      {"1.5e-7", "1.5e-7"},
      {"0.000001", "0.000001"},
      {"0.1 + 0.2", "0.30000000000000004"},
      {"123456789.125", "123456789.125"},
      {"2.5.round()", "3"},
      {"(-2.5).round()", "-3"},
      {"3.14159.toStringAsFixed(2)", "3.14"},
      {"7.clamp(1, 5)", "5"},
      {"{'a': 1}.toString()", "{a: 1}"},
      {"[1, 'two', null, [3.0]]", "[1, two, null, [3.0]]"},
      {"{1, 2}", "{1, 2}"},
      {"null", "null"},
      {"true && !false", "true"},
      {"[1] == [1]", "false"},
      {"'a' == 'a'", "true"},
      {"{1: 'x'}[1.0]", "x"},
      {"'\\u{1F600}'.length", "2"},
      {"'ab' * 3", "ababab"},
      {"'a,b,,c'.split(',')", "[a, b, , c]"},
      {"'Hello'.substring(1, 3).toUpperCase()", "EL"},
      {"int.parse('42') + int.parse('-0x10')", "26"},
      {"double.parse('1.5e3')", "1500.0"},
      {"int.tryParse('x')", "null"},
      {"[3, 1, 2]..sort()", "[1, 2, 3]"},
      {"[1, 2, 3].map((x) => x * 2).where((x) => x > 2).toList()", "[4, 6]"},
      {"[1, 2, 3].fold(0, (a, b) => a + b)", "6"},
      {"['a', 'b'].join('-')", "a-b"},
      {"[for (var i = 0; i < 3; i++) if (i != 1) i, ...[9]]", "[0, 2, 9]"},
      {"{'a': 1, ...{'b': 2}, if (true) 'c': 3}", "{a: 1, b: 2, c: 3}"},
      {"Duration(seconds: 5)", "0:00:05.000000"},
      {"Duration(hours: -1, minutes: -30)", "-1:30:00.000000"},
      {"DateTime.utc(2024, 3, 1)", "2024-03-01 00:00:00.000Z"},
      {"DateTime.utc(2024, 3, 1).add(Duration(days: 1)).day", "2"},
      {"DateTime.parse('2024-03-01T10:00:00Z').difference(DateTime.utc(2024, 3, 1)).inMinutes", "600"},
      {"Exception('boom')", "Exception: boom"},
      {"FormatException('bad')", "FormatException: bad"},
      {"StateError('x')", "Bad state: x"},
      {"MapEntry('k', 1)", "MapEntry(k: 1)"},
      {"(StringBuffer()..write('a')..write(1)).toString()", "a1"},
      {"min(3, 1.5) + max(2, 7)", "8.5"},
      {"x ?? 'default'", "default"},
  };
  for (const Case& c : cases) {
    std::string source = "import 'dart:math';\nvar x;\nmain() => " + std::string(c.expression) + ";";
    EXPECT_EQ(run(source), c.text) << c.expression;
  }
}

TEST(ScriptRuntimeValues, IntegerDivisionByZeroThrowsDoubleDivisionDoesNot) {
  EXPECT_NE(eval("7 ~/ 0").find("IntegerDivisionByZeroException"), std::string::npos);
  EXPECT_NE(eval("7 % 0").find("IntegerDivisionByZeroException"), std::string::npos);
  EXPECT_EQ(eval("7.0 % 0"), "NaN");
  EXPECT_NE(eval("7.0 ~/ 0").find("Unsupported operation"), std::string::npos);
}

TEST(ScriptRuntimeValues, TypeTestsAgainstCoreTypesAndClassesWithoutReifiedGenerics) {
  struct Case {
    const char* expression;
    const char* text;
  } cases[] = {
      {"{} is Map<String, dynamic>", "true"},  // an empty map counts
      {"{1: 2} is Map<String, dynamic>", "false"},
      {"{'a': 2} is Map<String, dynamic>", "true"},
      {"<String, dynamic>{} is Map", "true"},
      {"['a'] is List<int>", "true"},  // element types are not checked
      {"1 is num && 1.5 is num && 1 is! double", "true"},
      {"null is Object?", "true"},
      {"null is int", "false"},
      {"'s' is Comparable", "true"},
      {"Future.value(1) is Future", "true"},
      {"FormatException('x') is Exception", "true"},
      {"StateError('x') is Error", "true"},
      {"B() is A && A() is! B", "true"},
      {"B() is Comparable", "true"},
      {"(() => 1) is Function", "true"},
  };
  for (const Case& c : cases) {
    std::string source = "class A {}\nclass B extends A implements Comparable {}\nmain() => " + std::string(c.expression) + ";";
    EXPECT_EQ(run(source), c.text) << c.expression;
  }
  EXPECT_NE(eval("'x' as int").find("type 'String' is not a subtype of type 'int' in type cast"), std::string::npos);
}

TEST(ScriptRuntimeLanguage, ClosuresCaptureVariablesAndEachLoopIterationHasItsOwn) {
  EXPECT_EQ(run("makeCounter() { var c = 0; return () => ++c; }\n"
                "main() { final a = makeCounter(); final b = makeCounter(); a(); a(); b(); return [a(), b()]; }"),
            "[3, 2]");
  EXPECT_EQ(run("main() { final fs = []; for (var i = 0; i < 3; i++) { fs.add(() => i); } return fs.map((f) => f()).toList(); }"),
            "[0, 1, 2]");
  EXPECT_EQ(run("main() { var n = 0; void inc([int by = 1]) { n += by; } inc(); inc(5); return n; }"), "6");
  EXPECT_EQ(run("main() { var total = 0; [1, 2, 3].forEach((v) { total += v; }); return total; }"), "6");
}

TEST(ScriptRuntimeLanguage, ClassesWithConstructorsAccessorsOperatorsAndInheritance) {
  const char* text = R"(
class Point {
  final num x, y;
  static int made = 0;
  Point(this.x, this.y) { made++; }
  Point.origin() : this(0, 0);
  factory Point.diagonal(num v) => Point(v, v);
  num get sum => x + y;
  Point operator +(Point o) => Point(x + o.x, y + o.y);
  bool operator ==(Object o) => o is Point && o.x == x && o.y == y;
  String toString() => 'Point($x, $y)';
}
class Named extends Point {
  String name = 'n';
  String? _label;
  Named(num x, this.name) : super(x, 1);
  set label(String v) { _label = v.toUpperCase(); }
  String get label => _label ?? '-';
  @override
  String toString() => '$name:${super.toString()}';
}
enum Color { red, green }
main() {
  final p = Point(1, 2) + Point.diagonal(3);
  final n = Named(5, 'five')..label = 'x';
  return [p, p.sum, Point.origin() == Point(0, 0), n, n.label, Point.made, Color.green, Color.values.length, Color.red.index];
}
)";
  EXPECT_EQ(run(text), "[Point(4, 5), 9, true, five:Point(5, 1), X, 6, Color.green, 2, 0]");
  EXPECT_EQ(run("class Foo {}\nmain() => Foo();"), "Instance of 'Foo'");
  EXPECT_EQ(run("class A { final v = 1; }\nmain() { dynamic a = A(); a.v = 2; }").find("error: NoSuchMethodError"), 0u);
}

TEST(ScriptRuntimeLanguage, ExceptionsCatchFinallyAndRethrowInOrder) {
  EXPECT_EQ(run("main() { final log = []; try { try { log.add(1); throw 'e'; } finally { log.add(2); } } catch (e) { log.add(e); } return log; }"),
            "[1, 2, e]");
  EXPECT_EQ(run("f(log) { try { return 'try'; } finally { log.add('finally'); } }\nmain() { final log = []; log.add(f(log)); return log; }"),
            "[finally, try]");
  EXPECT_EQ(run("main() { try { int.parse('x'); } on FormatException catch (e) { return 'format'; } catch (e) { return 'other'; } }"),
            "format");
  EXPECT_EQ(run("main() { try { try { throw StateError('s'); } on FormatException { return 'no'; } } on StateError catch (e, st) { return '${e.message} ${st is StackTrace}'; } }"),
            "s true");
  EXPECT_EQ(run("main() { try { try { throw 1; } catch (e) { rethrow; } } catch (e) { return 'again $e'; } }"), "again 1");
  EXPECT_EQ(run("main() { for (var i = 0; i < 3; i++) { try { if (i == 1) break; } finally { } } return 'ok'; }"), "ok");
  std::string uncaught = run("fail() => throw Exception('boom');\nmain() { fail(); }");
  EXPECT_EQ(uncaught, "error: Exception: boom");
}

TEST(ScriptRuntimeLanguage, SwitchLabelsCascadesAndAsync) {
  EXPECT_EQ(run("f(x) { switch (x) { case 1: case 2: return 'small'; case 'a': return 'letter'; default: return 'other'; } }\n"
                "main() => [f(1), f(2), f('a'), f(9)];"),
            "[small, small, letter, other]");
  EXPECT_EQ(run("main() { var n = 0; outer: for (var i = 0; i < 5; i++) { for (var j = 0; j < 5; j++) { if (j == 2) continue outer; if (i == 3) break outer; n++; } } return n; }"),
            "6");
  EXPECT_EQ(run("Future<int> twice(int v) async => v * 2;\nmain() async { final r = await twice(4); return r + await Future.value(1); }"), "9");
  EXPECT_EQ(run("boom() async { throw Exception('late'); }\nmain() async { final f = boom(); try { await f; } catch (e) { return 'caught $e'; } }"),
            "caught Exception: late");
}

TEST(ScriptRuntimeCalls, MissingPositionalArgumentsAreNullExtraOnesAnError) {
  EXPECT_EQ(run("f(a, b) => [a, b];\nmain() => f(1);"), "[1, null]");
  EXPECT_EQ(run("f(a, [b = 7]) => [a, b];\nmain() => f(1);"), "[1, 7]");
  EXPECT_EQ(run("f({required int a, int b = 2}) => a + b;\nmain() => f(a: 1);"), "3");
  std::string extra = run("f(a) => a;\nmain() => f(1, 2);");
  EXPECT_NE(extra.find("NoSuchMethodError"), std::string::npos) << extra;
  EXPECT_NE(extra.find("'f'"), std::string::npos) << extra;
  EXPECT_NE(run("f({int? a}) => a;\nmain() => f(b: 1);").find("no named parameter 'b'"), std::string::npos);
}

TEST(ScriptRuntimeEmbedding, GeneratedEntryRunsBoilerplatesWithBridgedCallbacksAndJson) {
  std::ifstream prelude(std::string(KESTRUN_TEST_FIXTURES) + "/scripts/prelude.dart");
  std::ifstream boilerplate(std::string(KESTRUN_TEST_FIXTURES) + "/scripts/session_boilerplate.dart");
  std::stringstream text;
  text << prelude.rdbuf() << "\n\n" << boilerplate.rdbuf() << "\n\n"
       << "dynamic calculate_session_metric_with_logs(Function logCallback, Function toolCallback, dynamic params) async {\n"
          "  logger = Logger(logCallback);\n  logger.log('start');\n  logger.logWithLabel('x', null);\n"
          "  final rawResult = calculate_session_metric(params);\n"
          "  final originalResult = rawResult is Future ? await rawResult : rawResult;\n"
          "  if (originalResult is Map<String, dynamic>) { return originalResult; } else { return {'result': originalResult}; }\n}\n";
  auto program = compiled(text.str());
  ASSERT_TRUE(program);
  Runtime runtime(program);
  std::vector<QString> logs;
  Value log = runtime.function("log", BridgedFunction([&](Runtime& rt, std::vector<Value> args) {
                                 if (!args.empty() && !args[0].isNull()) logs.push_back(rt.toText(args[0]));
                                 return Value();
                               }));
  Value tool = runtime.function("tool", BridgedFunction([](Runtime&, std::vector<Value>) { return Value(); }));
  Value params = runtime.fromJson(Json::parse(R"({"distance": 12.5, "test_mode": true})"));
  Value result = runtime.call(kMain, "calculate_session_metric_with_logs", {log, tool, params});
  EXPECT_EQ(runtime.toJson(result).dump(), R"({"session_metric":12.5})");
  ASSERT_EQ(logs.size(), 2u);
  EXPECT_EQ(logs[0], "start");
  EXPECT_EQ(logs[1], "x: null");
}

TEST(ScriptRuntimeEmbedding, JsonRoundTripKeepsKindsAndOrder) {
  auto program = compiled("main(m) { m['added'] = [1, 2.0, 'three']; m['nested']['k'] += 1; return m; }");
  Runtime runtime(program);
  Json input = Json::parse(R"({"z": 1, "a": {"k": 41}, "nested": {"k": 1}, "f": 1.5, "n": null, "b": true})");
  Json output = runtime.toJson(runtime.call(kMain, "main", {runtime.fromJson(input)}));
  EXPECT_EQ(output.dump(), R"({"z":1,"a":{"k":41},"nested":{"k":2},"f":1.5,"n":null,"b":true,"added":[1,2.0,"three"]})");
}

TEST(ScriptRuntimeEmbedding, HostFuturesBlockTheRunUntilCompletedUnderTheDeadline) {
  auto program = compiled("main(Function tool) async { final r = await tool('q'); return r['rows'].length; }");
  Runtime runtime(program);
  std::thread completer;
  Value tool = runtime.function("tool", BridgedFunction([&](Runtime& rt, std::vector<Value>) {
                                  auto host = std::make_shared<HostFuture>();
                                  completer = std::thread([host] { host->complete(Json::parse(R"({"rows": [1, 2, 3]})")); });
                                  return rt.future(host);
                                }));
  EXPECT_EQ(runtime.toText(runtime.call(kMain, "main", {tool})), "3");
  completer.join();

  RunLimits limits;
  limits.timeout = std::chrono::milliseconds(200);
  Runtime waiting(program, limits);
  auto never = std::make_shared<HostFuture>();
  Value stuck = waiting.function("tool", BridgedFunction([&](Runtime& rt, std::vector<Value>) { return rt.future(never); }));
  try {
    waiting.call(kMain, "main", {stuck});
    FAIL() << "a never-completed host future must time out";
  } catch (const ScriptError& error) {
    EXPECT_EQ(error.kind(), ScriptErrorKind::timeout);
    EXPECT_NE(std::string(error.what()).find("timed out"), std::string::npos);
  }
  auto failing = std::make_shared<HostFuture>();
  failing->fail("Tool metric_query failed: no data");
  Runtime failed(program);
  Value broken = failed.function("tool", BridgedFunction([&](Runtime& rt, std::vector<Value>) { return rt.future(failing); }));
  EXPECT_THROW(
      {
        try {
          failed.call(kMain, "main", {broken});
        } catch (const ScriptError& error) {
          EXPECT_EQ(std::string(error.what()), "Exception: Tool metric_query failed: no data");
          throw;
        }
      },
      ScriptError);
}

TEST(ScriptRuntimeEmbedding, AFailingBridgedFunctionThrowsAnExceptionTheScriptCanCatch) {
  auto program = compiled("main(Function tool) { try { tool(); } catch (e) { return 'caught $e'; } }");
  Runtime runtime(program);
  Value tool = runtime.function("tool", BridgedFunction([](Runtime&, std::vector<Value>) -> Value {
                                  throw std::runtime_error("Tool metric_query failed: offline");
                                }));
  EXPECT_EQ(runtime.toText(runtime.call(kMain, "main", {tool})), "caught Exception: Tool metric_query failed: offline");
}

TEST(ScriptRuntimeEmbedding, PrintGoesToTheRunsHandlerAndLibraryMembersComeFromTheHost) {
  CompileOptions options;
  options.libraries["dart:convert"] = {"jsonEncode"};
  auto program = compiled("import 'dart:convert';\nmain() { print('hello ${1 + 1}'); return jsonEncode({'a': 1}); }", options);
  ASSERT_TRUE(program);
  Runtime runtime(program);
  std::vector<QString> printed;
  runtime.setPrintHandler([&](const QString& line) { printed.push_back(line); });
  runtime.defineLibraryMember("jsonEncode", runtime.function("jsonEncode", BridgedFunction([](Runtime& rt, std::vector<Value> args) {
                                                               return rt.string(QString::fromStdString(rt.toJson(args.at(0)).dump()));
                                                             })));
  EXPECT_EQ(runtime.toText(runtime.call(kMain, "main", {})), R"({"a":1})");
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0], "hello 2");
  Runtime without(program);
  EXPECT_THROW(without.call(kMain, "main", {}), ScriptError);
}

TEST(ScriptRuntimeLimits, BusyLoopStopsAtTheDeadline) {
  // The loop never pauses: the run ends only because the deadline is checked inside it.
  RunLimits limits;
  limits.timeout = std::chrono::milliseconds(50);
  std::string result = run("main() { while (true) {} }", limits);
  EXPECT_NE(result.find("timed out"), std::string::npos) << result;
}

TEST(ScriptRuntimeLimits, RecursionStepsAndSizesEndWithTheirOwnErrors) {
  EXPECT_EQ(run("f(n) => f(n + 1);\nmain() => f(0);"), "error: Stack Overflow");
  EXPECT_EQ(run("class A { get x => x; }\nmain() => A().x;"), "error: Stack Overflow");
  // A catch can't swallow a limit.
  EXPECT_EQ(run("f(n) { try { return f(n + 1); } catch (e) { return 'caught'; } }\nmain() => f(0);"), "error: Stack Overflow");
  RunLimits steps;
  steps.maxSteps = 10000;
  EXPECT_NE(run("main() { var i = 0; while (true) { i++; } }", steps).find("limit of 10000 steps"), std::string::npos);
  RunLimits sizes;
  sizes.maxStringLength = 1000;
  sizes.maxCollectionLength = 100;
  EXPECT_NE(run("main() => 'x' * 1001;", sizes).find("limit of 1000 characters"), std::string::npos);
  EXPECT_NE(run("main() { var s = 'x'; while (true) { s += s; } }", sizes).find("limit of 1000 characters"), std::string::npos);
  EXPECT_NE(run("main() => List.filled(101, 0);", sizes).find("limit of 100 elements"), std::string::npos);
  EXPECT_NE(run("main() { final m = {}; for (var i = 0; ; i++) m[i] = i; }", sizes).find("limit of 100 elements"), std::string::npos);
  // Deeply nested values print without overflowing the C++ stack.
  RunLimits patient;
  patient.timeout = std::chrono::minutes(2);
  EXPECT_EQ(run("main() { var l = []; for (var i = 0; i < 200000; i++) { l = [l]; } return l.toString().length; }", patient),
            "error: Stack Overflow");
}

size_t statusKilobytes(const char* field) {
  QFile status("/proc/self/status");
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(static_cast<qsizetype>(strlen(field))).trimmed().split(' ').first().toULongLong();
  return 0;
}

TEST(ScriptRuntimeLimits, GrowingHeapEndsWithTheHeapErrorAndFreesEverything) {
  RunLimits limits;
  limits.maxHeapBytes = 64u << 20;
  size_t residentBefore = statusKilobytes("VmRSS:");
  size_t peakBefore = statusKilobytes("VmHWM:");
  std::string result = run("main() { var l = []; while (true) l.add('x' * 1000); }", limits);
  EXPECT_NE(result.find("heap limit"), std::string::npos) << result;
  size_t peakAfter = statusKilobytes("VmHWM:");
  EXPECT_LE(peakAfter, std::max(peakBefore, residentBefore + (64u + 64u) * 1024)) << "peak resident kB grew past the limit + 64 MB";
  // Cycles are collected while the run goes on: garbage cycles never exhaust the budget.
  limits.maxHeapBytes = 2u << 20;
  limits.timeout = std::chrono::minutes(2);
  EXPECT_EQ(run("class Node { Node? next; }\nmain() { for (var i = 0; i < 50000; i++) { final a = Node(); final b = Node(); a.next = b; b.next = a; } return 'done'; }",
                limits),
            "done");
}

TEST(ScriptRuntimeLimits, HostCancelsARunFromAnotherThread) {
  auto program = compiled("main(Function started) { started(); while (true) {} }");
  Runtime runtime(program);
  std::promise<void> started;
  Value signal = runtime.function("started", BridgedFunction([&](Runtime&, std::vector<Value>) {
                                    started.set_value();
                                    return Value();
                                  }));
  std::thread canceller([&] {
    started.get_future().wait();
    runtime.cancel();
  });
  try {
    runtime.call(kMain, "main", {signal});
    ADD_FAILURE() << "the run must stop";
  } catch (const ScriptError& error) {
    EXPECT_EQ(error.kind(), ScriptErrorKind::cancelled);
  }
  canceller.join();
}

TEST(ScriptRuntimeLimits, RunsOnTheWorkerPoolWithAFreshRuntimeEach) {
  auto program = compiled("main(int n) { var s = 0; for (var i = 1; i <= n; i++) s += i; return s; }");
  WorkerPool pool(4);
  std::vector<QFuture<Json>> runs;
  for (int n = 1; n <= 8; ++n)
    runs.push_back(pool.run([program, n] {
      Runtime runtime(program);
      return runtime.toJson(runtime.call(kMain, "main", {Value::integer(n * 1000)}));
    }));
  for (int n = 1; n <= 8; ++n) EXPECT_EQ(runs[n - 1].result().get<int64_t>(), int64_t{n * 1000} * (n * 1000 + 1) / 2);
}

TEST(ScriptRuntimeErrors, StackTracesNameScriptLines) {
  auto program = compiled("inner() {\n  throw FormatException('x');\n}\nmain() {\n  inner();\n}\n");
  Runtime runtime(program);
  try {
    runtime.call(kMain, "main", {});
    FAIL();
  } catch (const ScriptError& error) {
    EXPECT_EQ(error.kind(), ScriptErrorKind::exception);
    EXPECT_EQ(std::string(error.what()), "FormatException: x");
    EXPECT_NE(error.stackTrace().find("#0      inner (package:custom_script/main.dart:2:"), std::string::npos) << error.stackTrace();
    EXPECT_NE(error.stackTrace().find("#1      main (package:custom_script/main.dart:5:"), std::string::npos) << error.stackTrace();
  }
  EXPECT_THROW(runtime.call(kMain, "missing", {}), ScriptError);
}

}  // namespace
}  // namespace kestrun::script
