// The script parser over the texts users run (prelude, tool wrappers, boilerplates, help examples) and
// over what they mistype.
#include <gtest/gtest.h>

#include <QFile>
#include <atomic>
#include <fstream>
#include <sstream>
#include <thread>

#include "ast_dump.h"
#include "script_sources.h"
#include "core/features/scripting/language/lexer.h"
#include "core/features/scripting/language/program.h"
#include "core/features/scripting/language/program_cache.h"

namespace kestrun::script {
namespace {

const char* kParseMain = "package:custom_script/main.dart";

CompileResult compile(const std::string& text) { return compileProgram({ScriptSource{kParseMain, text}}); }

std::string errorOf(const std::string& text) {
  CompileResult result = compile(text);
  return result.isFailure() ? result.failure().what() : "compiled";
}

TEST(ScriptParseCorpus, GeneratedSourcesOfEveryShippedScriptCompile) {
  struct Case {
    const char* file;
    const char* name;
    bool dateScript;
  } cases[] = {
      {"session_boilerplate.dart", "calculate_session_metric", false},
      {"daily_boilerplate.dart", "calculate_daily_metric", true},
      {"help_session_example.dart", "mySessionScript", false},
      {"help_date_example.dart", "myDateScript", true},
      {"help_return_values.dart", "withPace", false},
      {"hr_tss.dart", "hr_tss", false},
  };
  for (const Case& c : cases) {
    CompileResult result = compile(testing::generatedScriptSource(testing::scriptFixture(c.file), c.name, c.dateScript));
    ASSERT_TRUE(result.isSuccess()) << c.file << ": " << result.failure().what();
    const Program& program = *result.value();
    EXPECT_NE(program.topLevelFunction(kParseMain, std::string(c.name) + "_with_logs"), nullptr) << c.file;
    EXPECT_NE(program.topLevelFunction(kParseMain, c.name), nullptr) << c.file;
  }
}

TEST(ScriptParseCorpus, WrappersDeclareEveryAllowedToolAndAlias) {
  CompileResult result = compile(testing::generatedScriptSource(testing::scriptFixture("hr_tss.dart"), "hr_tss", false));
  ASSERT_TRUE(result.isSuccess()) << result.failure().what();
  for (const char* tool : {"metric_query", "kestrun_query", "list_metrics", "get_users_metrics", "list_tags",
                           "get_users_tags", "create_tag", "assign_tag", "remove_tag", "untag", "get_planned_sessions",
                           "list_sport_types", "get_users_sport_types", "get_training_session",
                           "get_training_session_by_id", "list_training_templates", "list_scheduled_sessions"}) {
    const FunctionDecl* fn = result.value()->topLevelFunction(kParseMain, tool);
    ASSERT_NE(fn, nullptr) << tool;
    EXPECT_TRUE(fn->isAsync) << tool;
  }
  const FunctionDecl* query = result.value()->topLevelFunction(kParseMain, "metric_query");
  ASSERT_EQ(query->parameters.size(), 8u);
  EXPECT_TRUE(query->parameters[0].required);
  EXPECT_EQ(query->parameters[1].kind, ParameterKind::named);
  EXPECT_EQ(result.value()->topLevelFunction(kParseMain, "sqlite_query"), nullptr);
}

// The tree of `EXPR` in `f() async => EXPR;` with a few globals in scope.
std::string tree(const std::string& expression) {
  std::string text = "var a, b, c, d, x, y, list, map, s;\nclass Foo { Foo(); Foo.named(p); static make() => 1; int v = 0; }\n"
                     "f() async => " + expression + ";\n";
  CompileResult result = compile(text);
  if (result.isFailure()) return result.failure().what();
  return testing::dumpBody(*result.value(), result.value()->topLevelFunction(kParseMain, "f"));
}

TEST(ScriptParseTree, ExpressionsFollowTheLanguagesPrecedence) {
  struct Case {
    const char* source;
    const char* tree;
  } cases[] = {
      {"a + b * c", "(+ a (* b c))"},
      {"a - b - c", "(- (- a b) c)"},
      {"a ~/ b % c", "(% (~/ a b) c)"},
      {"-a * b", "(* (neg a) b)"},
      {"-x.abs()", "(neg (.call x abs))"},
      {"a << 1 + b", "(<< a (+ 1 b))"},
      {"a >> 2", "(>> a 2)"},
      {"a >>> 2", "(>>> a 2)"},
      {"a & b | c ^ d", "(| (& a b) (^ c d))"},
      {"a < b == c > d", "(== (< a b) (> c d))"},
      {"a == null || b && c", "(|| (== a null) (&& b c))"},
      {"a ?? b ?? c", "(?? (?? a b) c)"},
      {"a ? b : c ? d : x", "(? a b (? c d x))"},
      {"a = b = c", "(= a (= b c))"},
      {"a ?\?= b + 1", "(?\?= a (+ b 1))"},
      {"a ~/= 2", "(~/= a 2)"},
      {"list[0] += 1", "(+= ([] list 0) 1)"},
      {"x!.y?.z", "(?. (. (! x) y) z)"},
      {"x?[0]", "(?[] x 0)"},
      {"a ? [1] : [2]", "(? a (list 1) (list 2))"},
      {"x++ + ++y", "(+ (post++ x) (pre++ y))"},
      {"!a is int", "(is (! a) int)"},
      {"a is! Map<String, dynamic>", "(is! a Map<String,dynamic>)"},
      {"a is int? ? 1 : 2", "(? (is a int?) 1 2)"},
      {"a is int ? 1 : 2", "(? (is a int) 1 2)"},
      {"(a as num).toInt()", "(.call (as a num) toInt)"},
      {"await a + 1", "(+ (await a) 1)"},
      {"throw 'x'", "(throw 'x')"},
      {"a ?? (throw b)", "(?? a (throw b))"},
      {"Foo(1, n: 2).v", "(. (call Foo 1 n:2) v)"},
      {"new Foo.named(1)", "(.call Foo named 1)"},
      {"const Foo()", "(call Foo)"},
      {"Foo.make()", "(.call Foo make)"},
      {"Map<String, dynamic>.from(map)", "(.call Map from map)"},
      {"List<int>.filled(3, 0)", "(.call List filled 3 0)"},
      {"<String, dynamic>{}", "(map<String,dynamic>)"},
      {"<Map<String, dynamic>>[]", "(list<Map<String,dynamic>>)"},
      {"{}", "(map)"},
      {"{1, 2,}", "(set 1 2)"},
      {"{'a': 1, ...?map, if (a) 'b': 2 else 'c': 3}", "(map 'a':1 (...? map) (if a 'b':2 'c':3))"},
      {"[for (var i = 0; i < 3; i++) i, ...list]", "(list (for (var i=0); (< i 3); (post++ i) i) (... list))"},
      {"[for (final e in list) if (e != null) e]", "(list (for e in list (if (!= e null) e)))"},
      {"list..add(1)..length = 0", "(.. list (.call _ add 1) (= (. _ length) 0))"},
      {"(x) => x * 2", "(fn x => (* x 2))"},
      {"(x, [y]) { return x; }", "(fn x y {(return x)})"},
      {"() async => await a", "(fn async => (await a))"},
      {"'a' 'b' \"c\"", "'abc'"},
      {"'$a and ${b + 1}!'", "(str '' a ' and ' (+ b 1) '!')"},
      {"'${x?.toString() ?? 'null'}'", "(str '' (?? (?.call x toString) 'null') '')"},
      {"r'$a\\n'", "'$a\\n'"},
      {"0x1F + 1.5e3 + .5", "(+ (+ 31 1500.0) 0.5)"},
      {"-9223372036854775808", "-9223372036854775808"},
      {"identical(a, b) && print is Function", "(&& (call identical a b) (is print Function))"},
  };
  for (const Case& c : cases) EXPECT_EQ(tree(c.source), c.tree) << c.source;
}

std::string statements(const std::string& body) {
  std::string text = "var a, b, list;\nf() async {\n" + body + "\n}\n";
  CompileResult result = compile(text);
  if (result.isFailure()) return result.failure().what();
  return testing::dumpBody(*result.value(), result.value()->topLevelFunction(kParseMain, "f"));
}

TEST(ScriptParseTree, StatementsAndLocalDeclarations) {
  struct Case {
    const char* source;
    const char* tree;
  } cases[] = {
      {"int x = 1, y; List<List<int>> z = [];", "(var x=1 y); (var z=(list))"},
      {"late final String s; Map<String, dynamic>? m;", "(var s); (var m)"},
      {"if (a) b = 1; else if (b) a = 2; else {}", "(if a (= b 1) else (if b (= a 2) else { }))"},
      {"for (;;) break;", "(for ; ; break)"},
      {"for (final x in list) { continue; }", "(for x in list { continue })"},
      {"for (a in list) {}", "(for a in list { })"},
      {"while (a) a--;", "(while a (post-- a))"},
      {"do { a++; } while (a < 3);", "(do { (post++ a) } (< a 3))"},
      {"switch (a) { case 1: case 2: b = 1; break; default: b = 0; }",
       "(switch a case 1:{ } case 2:{ (= b 1) break } default:{ (= b 0) })"},
      {"try { a(); } on FormatException catch (e, st) { rethrow; } catch (e) {} finally { b = 1; }",
       "(try { (call a) } (catch on FormatException e st { rethrow }) (catch e { }) finally { (= b 1) })"},
      {"int twice(int v) => v * 2; var t = twice(2);", "(fun twice); (var t=(call twice 2))"},
      {"helper() { return 1; } helper();", "(fun helper); (call helper)"},
      {"outer: for (;;) { for (;;) { break outer; } }", "(label (for ; ; { (for ; ; { break }) }))"},
      {"assert(a != null, 'x');", "(assert (!= a null))"},
      {"void Function(int) cb = (v) {}; Function g = () => 1;", "(var cb=(fn v {})); (var g=(fn => 1))"},
      {"final x = await list;", "(var x=(await list))"},
      {"await list;", "(await list)"},
      {";", "(empty)"},
  };
  for (const Case& c : cases) EXPECT_EQ(statements(c.source), c.tree) << c.source;
}

TEST(ScriptParseTree, ClassesWithConstructorsAccessorsAndStatics) {
  const char* text = R"(
abstract class Shape {
  double area();
  @override
  String toString() => 'Shape($area)';
}
class Rect extends Shape implements Comparable {
  static int count = 0;
  final double w, h;
  String? label;
  Rect(this.w, this.h, {this.label}) : assert(w >= 0) { count++; }
  Rect.square(double side) : this(side, side);
  factory Rect.unit() => Rect(1, 1);
  const Rect.zero() : w = 0, h = 0;
  @override
  double area() => w * h;
  double get perimeter => 2 * (w + h);
  set name(String v) { label = v; }
  bool operator ==(Object other) => other is Rect && other.w == w;
  Rect operator +(Rect o) => Rect(w + o.w, h + o.h);
  int compareTo(other) => area().compareTo(other.area());
  static Rect make() => Rect.square(2);
}
enum Color { red, green, blue, }
main() => Rect.make().perimeter + Rect.count + Color.red.index;
)";
  CompileResult result = compile(text);
  ASSERT_TRUE(result.isSuccess()) << result.failure().what();
  const Library* library = result.value()->library(kParseMain);
  ASSERT_EQ(library->classes.size(), 3u);
  const ClassDecl* rect = library->classes[1];
  EXPECT_EQ(rect->superclass, library->classes[0]);
  EXPECT_EQ(rect->constructors.size(), 4u);
  EXPECT_EQ(rect->fieldCount, 3u);
  const Program& program = *result.value();
  auto has = [&](const auto& table, const char* name) { return table.count(*program.findSymbol(name)) > 0; };
  EXPECT_TRUE(has(rect->getters, "perimeter"));
  EXPECT_TRUE(has(rect->setters, "name"));
  EXPECT_TRUE(has(rect->methods, "operator=="));
  EXPECT_TRUE(has(rect->methods, "operator+"));
  EXPECT_TRUE(has(rect->methods, "area"));
  EXPECT_TRUE(has(rect->methods, "toString"));  // inherited
  EXPECT_TRUE(has(rect->staticMembers, "make"));
  EXPECT_TRUE(has(rect->staticFields, "count"));
  EXPECT_TRUE(library->classes[2]->isEnum);
  EXPECT_EQ(library->classes[2]->enumValues.size(), 3u);
}

TEST(ScriptParseTree, ClosuresAddressCapturedVariablesThroughEnvironments) {
  CompileResult result = compile(
      "f(p) { var n = 0; g() { var m = 1; return () => n + m + p; } for (var i = 0; i < 1; i++) { n += i; }"
      " for (var j = 0; j < 1; j++) { [() => j]; } }");
  ASSERT_TRUE(result.isSuccess()) << result.failure().what();
  const FunctionDecl* f = result.value()->topLevelFunction(kParseMain, "f");
  EXPECT_EQ(f->envSize, 4);  // p, n, g, and i: no closure in its loop can capture it
  auto* g = static_cast<const LocalFunction*>(f->body->statements[1])->function;
  auto* ret = static_cast<const ReturnStmt*>(g->body->statements[1]);
  auto* closure = static_cast<const FunctionExpr*>(ret->value)->function;
  auto* sum = static_cast<const Binary*>(closure->arrowBody);
  auto* n = static_cast<const Identifier*>(static_cast<const Binary*>(sum->left)->left);
  auto* m = static_cast<const Identifier*>(static_cast<const Binary*>(sum->left)->right);
  auto* p = static_cast<const Identifier*>(sum->right);
  EXPECT_EQ(n->binding, Binding::local);
  EXPECT_EQ(n->hops, 2);  // closure -> g -> f
  EXPECT_EQ(n->slot, 1);
  EXPECT_EQ(m->hops, 1);
  EXPECT_EQ(p->hops, 2);
  EXPECT_EQ(p->slot, 0);
  auto* plainLoop = static_cast<const ForStmt*>(f->body->statements[2]);
  EXPECT_EQ(plainLoop->parts.envSize, 0);
  auto* capturingLoop = static_cast<const ForStmt*>(f->body->statements[3]);
  EXPECT_EQ(capturingLoop->parts.envSize, 1);  // j: one environment per iteration
}

TEST(ScriptParseErrors, EachMistakeIsOneCompileErrorAtItsLineAndColumn) {
  struct Case {
    const char* source;
    const char* where;    // "line:column"
    const char* message;  // part of the text
  } cases[] = {
      {"main() {\n  var x = 1;\n  var y = 2\n  return x + y;\n}\n", "3:12", "Expected ';'"},
      {"main() {\n  var s = 'a${x';\n}\n", "2:13", "'${' is never closed"},
      {"main() {\n  var s = '''abc\n\n", "2:11", "never closed with '''"},
      {"main() {\n  return 1 +\n}\n", "2:13", "Expected an expression after '+'"},
      {"main() {\n  return 1 + ;\n}\n", "2:14", "Expected an expression but found ';'"},
      {"main() {\n  return undefinedThing + 1;\n}\n", "2:10", "Undefined name 'undefinedThing'"},
      {"main() {\n  foo(1, 2;\n}\n", "2:11", "Expected ',' or ')'"},
      {"main() {\n  if (true {\n}\n", "2:12", "Expected ')'"},
      {"main() {\n  final x = 1;\n  x = 2;\n}\n", "3:3", "final variable 'x'"},
      {"main() {\n  break;\n}\n", "2:3", "'break' outside"},
      {"main() {\n  await 1;\n}\n", "2:3", "'await' can only be used in an 'async' function"},
      {"main() {\n  var a = 1;\n  var a = 2;\n}\n", "3:7", "'a' is already declared"},
      {"class A { m() => this; }\nf() => this;\n", "2:8", "'this' can only be used"},
      {"class A { int v = 0; static s() => v; }\n", "1:36", "instance member 'v'"},
      {"main() {\n  /* unclosed\n", "2:3", "'/*' is never closed"},
      {"main() => 99999999999999999999;\n", "1:11", "can't be represented in 64 bits"},
      {"main() => '\\u{110000}';\n", "1:12", "code point"},
      {"main() => x is Unknown;\nvar x;\n", "1:16", "Undefined type 'Unknown'"},
      {"main() => #sym;\n", "1:11", "symbol literal is not supported"},
      {"mixin M {}\n", "1:1", "'mixin' is not supported"},
      {"class A with B {}\n", "1:9", "'with' (mixins) is not supported"},
      {"main() => 'a' 'b$';\n", "1:17", "'$' in a string"},
      {"main() {\n  int x = 1\n}\n", "2:12", "Expected ';'"},
      {"main() => f(a: 1, a: 2);\nf({a}) {}\n", "1:19", "given twice"},
      {"main() { var x = ; }\n", "1:18", "Expected an expression"},
      {"class A {}\nmain() => A.nothing();\n", "2:11", "no constructor or static method 'nothing'"},
      {"main() => \u00e9;\n", "1:11", "Unexpected character"},
      {"main() sync* {}\n", "1:8", "'sync*' is not supported"},
      {"main() {\n  rethrow;\n}\n", "2:3", "'rethrow' outside"},
  };
  for (const Case& c : cases) {
    CompileResult result = compile(c.source);
    ASSERT_TRUE(result.isFailure()) << c.source;
    std::string text = result.failure().what();
    EXPECT_EQ(text.rfind("CompileError: package:custom_script/main.dart:", 0), 0u) << text;
    EXPECT_NE(text.find(std::string("main.dart:") + c.where + ": "), std::string::npos) << c.source << "\n" << text;
    EXPECT_NE(text.find(c.message), std::string::npos) << c.source << "\n" << text;
  }
}

TEST(ScriptParseErrors, MissingSemicolonOnLineThreeNamesLineThree) {
  std::string text = errorOf("dynamic s(Map<String, dynamic> session) {\n  final d = session['x'];\n  return {'y': d}\n}\n");
  EXPECT_NE(text.find("CompileError"), std::string::npos) << text;
  EXPECT_NE(text.find(":3:"), std::string::npos) << text;
}

TEST(ScriptParseErrors, ImportsOfCoreLibrariesAnywhereAtTopLevelOthersRefused) {
  EXPECT_EQ(errorOf("var a = 1;\nimport 'dart:convert';\nimport 'dart:math' as math;\nmain() => math.sqrt(2) + max(1, 2);\nimport 'dart:math';\n"),
            "compiled");
  std::string refused = errorOf("var a = 1;\nimport 'dart:io';\n");
  EXPECT_NE(refused.find("CompileError"), std::string::npos);
  EXPECT_NE(refused.find("dart:io"), std::string::npos) << refused;
  EXPECT_NE(refused.find(":2:1:"), std::string::npos) << refused;
  EXPECT_NE(errorOf("import 'package:other/x.dart';\n").find("package:other/x.dart"), std::string::npos);
  // dart:convert gives nothing until the host lists its names.
  EXPECT_NE(errorOf("import 'dart:convert';\nmain() => jsonEncode(1);\n").find("Undefined name 'jsonEncode'"), std::string::npos);
  CompileOptions options;
  options.libraries["dart:convert"] = {"jsonEncode", "jsonDecode"};
  EXPECT_TRUE(compileProgram({{kParseMain, "import 'dart:convert';\nmain() => jsonEncode(1);\n"}}, options).isSuccess());
  EXPECT_NE(errorOf("main() => sqrt(2);\n").find("Undefined name 'sqrt'"), std::string::npos);
}

TEST(ScriptParseErrors, FilesOfOneProgramImportEachOther) {
  CompileResult result = compileProgram({{"package:p/a.dart", "import 'package:p/b.dart';\nmain() => helper() + _own();\n_own() => 1;\n"},
                                         {"package:p/b.dart", "helper() => 2;\n_hidden() => 3;\n"}});
  ASSERT_TRUE(result.isSuccess()) << result.failure().what();
  CompileResult hidden = compileProgram({{"package:p/a.dart", "import 'package:p/b.dart';\nmain() => _hidden();\n"},
                                         {"package:p/b.dart", "_hidden() => 3;\n"}});
  ASSERT_TRUE(hidden.isFailure());
  EXPECT_NE(std::string(hidden.failure().what()).find("Undefined name '_hidden'"), std::string::npos);
}

TEST(ScriptParseLexer, StringLiteralsDecodeEscapesRawAndMultiLineForms) {
  struct Case {
    const char* source;
    const char16_t* value;
  } cases[] = {
      {R"('a\nb\t\r\\\'\"\$')", u"a\nb\t\r\\'\"$"},
      {R"("\u00e9\u{1F600}\x41")", u"\u00e9\U0001F600A"},
      {R"(r'\n$x')", u"\\n$x"},
      {"'''\nline1\nline2'''", u"line1\nline2"},
      {"\"\"\"  \nkeep \"quotes\" here\"\"\"", u"keep \"quotes\" here"},
      {"'caf\xc3\xa9'", u"caf\u00e9"},
  };
  for (const Case& c : cases) {
    LexedFile lexed = lex(c.source);
    ASSERT_EQ(lexed.tokens.size(), 2u) << c.source;
    ASSERT_EQ(lexed.tokens[0].kind, TokenKind::stringLiteral) << c.source << " " << (lexed.messages.empty() ? "" : lexed.messages[0]);
    EXPECT_EQ(lexed.strings[lexed.tokens[0].value], QString::fromStdU16String(c.value)) << c.source;
  }
}

TEST(ScriptParseLexer, CommentsNestAndNamesTakeUnderscoreAndDollar) {
  LexedFile lexed = lex("/* a /* nested */ still comment */ _x$1 /// doc\n// line\n$");
  ASSERT_EQ(lexed.tokens.size(), 3u);
  EXPECT_EQ(lexed.tokens[0].kind, TokenKind::identifier);
  EXPECT_EQ(lexed.tokens[0].length, 4u);
  EXPECT_EQ(lexed.tokens[1].kind, TokenKind::identifier);
  EXPECT_EQ(lexed.tokens[2].kind, TokenKind::endOfFile);
}

TEST(ScriptParseLimits, DeepNestingIsACompileErrorNotACrash) {
  for (std::string open : {"(", "[", "{'a': ", "-", "!", "f(", "() => "}) {
    std::string text = "f(x) => x;\nmain() => ";
    std::string close = open == "(" ? ")" : open == "[" ? "]" : open == "{'a': " ? "}" : open == "f(" ? ")" : "";
    for (int i = 0; i < 20000; ++i) text += open;
    text += "1";
    for (int i = 0; i < 20000; ++i) text += close;
    text += ";";
    std::string error = errorOf(text);
    EXPECT_NE(error.find("nested too deeply"), std::string::npos) << open << ": " << error.substr(0, 200);
  }
  std::string chain = "main() => 1";
  for (int i = 0; i < 100000; ++i) chain += " + 1";
  EXPECT_NE(errorOf(chain + ";").find("nested too deeply"), std::string::npos);
  std::string blocks = "main() ";
  for (int i = 0; i < 20000; ++i) blocks += "{ if (true) ";
  EXPECT_NE(errorOf(blocks).find("nested too deeply"), std::string::npos);
}

TEST(ScriptParseLimits, TruncatedInputNeverReadsPastTheEnd) {
  // Every prefix of a realistic script is either a program or one compile error.
  std::string text = testing::generatedScriptSource(testing::scriptFixture("hr_tss.dart"), "hr_tss", false);
  for (size_t length = 0; length < text.size(); length += 61) {
    CompileResult result = compile(text.substr(0, length));
    if (result.isFailure()) {
      EXPECT_EQ(std::string(result.failure().what()).rfind("CompileError", 0), 0u);
    }
  }
}

TEST(ScriptParseCache, OneCompilationPerTextBoundedAndShared) {
  ProgramCache cache(2);
  std::vector<ScriptSource> a{{kParseMain, "main() => 1;"}}, b{{kParseMain, "main() => 2;"}}, c{{kParseMain, "main() => 3;"}};
  auto first = cache.compile(a);
  ASSERT_TRUE(first.isSuccess());
  EXPECT_EQ(cache.compile(a).value().get(), first.value().get());
  cache.compile(b);
  cache.compile(a);  // a is now the most recent
  cache.compile(c);  // evicts b
  EXPECT_EQ(cache.size(), 2u);
  EXPECT_EQ(cache.compile(a).value().get(), first.value().get());
  EXPECT_TRUE(cache.compile({{kParseMain, "main() => ;"}}).isFailure());
  EXPECT_EQ(cache.size(), 2u);
  // Options are part of the key.
  CompileOptions options;
  options.libraries["dart:convert"] = {"jsonEncode"};
  EXPECT_NE(cache.compile(a, options).value().get(), first.value().get());

  ProgramCache shared(8);
  std::vector<std::thread> threads;
  std::atomic<int> successes = 0;
  std::string text = testing::generatedScriptSource(testing::scriptFixture("hr_tss.dart"), "hr_tss", false);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 20; ++i)
        if (shared.compile({{kParseMain, text}}).isSuccess()) ++successes;
    });
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(successes, 80);
  EXPECT_EQ(shared.size(), 1u);
}

}  // namespace
}  // namespace kestrun::script
