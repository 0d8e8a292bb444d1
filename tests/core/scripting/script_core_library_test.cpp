// The core library scripts compute with: each table is a snippet and the exact text the language gives
// for it (its value's toString, or the text of the error it throws), so logs and result trees read the
// same as they would anywhere else.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "core/features/scripting/language/program.h"
#include "core/features/scripting/runtime/runtime.h"
#include "core/kernel/clock.h"
#include "script_sources.h"

namespace kestrun::script {
namespace {

const char* kLibMain = "package:custom_script/main.dart";

struct Snippet {
  const char* expression;
  const char* text;  // the value's text, or the error's text for a snippet that throws
};

// The text of `main()`'s value, or of the error the run ends with.
std::string libRun(const std::string& source, RunLimits limits = {}) { return testing::runScriptMain(source, limits); }

std::string libEval(const std::string& expression) { return libRun("import 'dart:math';\nmain() => " + expression + ";"); }

void expectSnippets(const std::vector<Snippet>& snippets) {
  for (const Snippet& s : snippets) EXPECT_EQ(libEval(s.expression), s.text) << s.expression;
}

TEST(ScriptCoreLibNumbers, RoundingFormattingAndComparison) {
  expectSnippets({
      {"(0.1 + 0.2).toString()", "0.30000000000000004"},
      {"1e21.toString()", "1e+21"},
      {"1e20", "100000000000000000000.0"},
      {"-1.5e-7", "-1.5e-7"},
      {"1 / 3", "0.3333333333333333"},
      {"2.5.round()", "3"},
      {"(-2.5).round()", "-3"},
      {"0.49999999999999994.round()", "0"},
      {"3.7.floor() + (-3.2).ceil() + (-3.7).truncate() + 3.99.toInt()", "0"},
      {"5.toDouble()", "5.0"},
      {"[(-1).abs(), (-0.0).abs(), (-2.5).sign, (-5).sign, 0.0.sign]", "[1, 0.0, -1.0, -1, 0.0]"},
      {"[double.nan.isNaN, (1 / 0).isFinite, (-1 / 0).isInfinite, (-0.0).isNegative, double.nan.isNegative]",
       "[true, false, true, true, false]"},
      {"[7.clamp(1, 5), 0.5.clamp(1, 5), 3.5.clamp(1, 3), 2.clamp(1.5, 3)]", "[5, 1, 3, 2]"},
      {"[1.compareTo(2), 2.0.compareTo(2), (-0.0).compareTo(0.0), double.nan.compareTo(double.infinity)]", "[-1, 0, -1, 1]"},
      {"[7.remainder(-3), (-7).remainder(3), (-7.5).remainder(2), -7 % 3]", "[1, -1, -1.5, 2]"},
      {"1.005.toStringAsFixed(2)", "1.00"},
      {"[2.5.toStringAsFixed(0), (-2.5).toStringAsFixed(0), 0.125.toStringAsFixed(2), 1.45.toStringAsFixed(1)]", "[3, -3, 0.13, 1.4]"},
      {"[5.toStringAsFixed(2), (-0.0).toStringAsFixed(2), 1e21.toStringAsFixed(2), double.nan.toStringAsFixed(1)]",
       "[5.00, -0.00, 1e+21, NaN]"},
      {"[123.456.toStringAsPrecision(4), 123456.0.toStringAsPrecision(2), 1.0.toStringAsPrecision(3)]", "[123.5, 1.2e+5, 1.00]"},
      {"[0.000123.toStringAsPrecision(2), 0.00000123.toStringAsPrecision(2), 1.23e-7.toStringAsPrecision(2), 9.995.toStringAsPrecision(3)]",
       "[0.00012, 0.0000012, 1.2e-7, 9.99]"},
      {"[int.parse(' 42 '), int.parse('-0x1F'), int.parse('ff', radix: 16), int.parse('+7'), int.tryParse('1.5')]", "[42, -31, 255, 7, null]"},
      {"[double.parse('.5'), double.parse('1e3'), double.parse('5.'), double.parse(' -Infinity '), double.tryParse('abc')]",
       "[0.5, 1000.0, 5.0, -Infinity, null]"},
      {"[num.parse('7'), num.parse('7.0'), num.parse('0x10'), num.tryParse('x')]", "[7, 7.0, 16, null]"},
      {"[int.parse('9223372036854775807'), int.tryParse('9223372036854775808')]", "[9223372036854775807, null]"},
      {"int.parse('x')", "FormatException: Invalid radix-10 number (at character 1)\nx\n^\n"},
      {"int.parse('')", "FormatException: Invalid number (at character 1)\n\n^\n"},
      {"int.parse('0xZZ')", "FormatException: Invalid radix-16 number (at character 1)\n0xZZ\n^\n"},
      {"double.parse('1,5')", "FormatException: Invalid double\n1,5"},
      {"num.parse('x')", "FormatException: x"},
      {"int.parse('1', radix: 40)", "RangeError (radix): Invalid value: Not in inclusive range 2..36: 40"},
      {"1.5.toStringAsFixed(21)", "RangeError (fractionDigits): Invalid value: Not in inclusive range 0..20: 21"},
      {"1.5.toStringAsPrecision(0)", "RangeError (precision): Invalid value: Not in inclusive range 1..21: 0"},
      {"double.nan.round()", "Unsupported operation: Infinity or NaN toInt"},
      {"1.compareTo('a')", "type 'String' is not a subtype of type 'num'"},
      {"5.clamp(3, 1)", "Invalid argument(s): 3"},
  });
}

TEST(ScriptCoreLibStrings, MembersCountCodeUnitsAndCheckTheirRanges) {
  expectSnippets({
      {"['Hello'.length, ''.isEmpty, 'x'.isNotEmpty, '\\u{1F600}'.length]", "[5, true, true, 2]"},
      {"['abcdef'.substring(2), 'abcdef'.substring(1, 3), 'abc'.substring(3)]", "[cdef, bc, ]"},
      {"['a,b,,c'.split(','), 'abc'.split(''), ''.split(',').length, ''.split('').length]", "[[a, b, , c], [a, b, c], 1, 0]"},
      {"['banana'.indexOf('an'), 'banana'.indexOf('an', 2), 'banana'.lastIndexOf('an'), 'banana'.lastIndexOf('a', 4), 'abc'.indexOf(''), 'abc'.lastIndexOf('')]",
       "[1, 3, 3, 3, 0, 3]"},
      {"['banana'.contains('nan'), 'banana'.contains('b', 1), 'banana'.startsWith('an', 1), 'banana'.endsWith('na')]",
       "[true, false, true, true]"},
      // Needles that overlap themselves, found from either end and from a start.
      {"['aabaabaaab'.indexOf('aaab'), 'abababc'.indexOf('ababc'), 'aaaa'.indexOf('aa', 1), 'abcabd'.indexOf('abd', 4), 'ab'.indexOf('abc')]",
       "[6, 2, 1, -1, -1]"},
      {"['abaabaab'.lastIndexOf('abaab'), 'aaaa'.lastIndexOf('aa'), 'aaaa'.lastIndexOf('aa', 1), 'abcab'.lastIndexOf('ab', 2), 'ab'.lastIndexOf('abc'), 'ab'.lastIndexOf('b', 0)]",
       "[3, 2, 1, 0, -1, -1]"},
      {"['aaaa'.split('aa'), 'xaaax'.replaceAll('aa', '-'), 'abab'.contains('bab', 1), 'abab'.contains('bab', 2), 'x'.contains('', 1)]",
       "[[, , ], x-ax, true, false, true]"},
      {"['[' + '  x \\t\\n'.trim() + ']', '[' + '\\u00A0x\\uFEFF'.trim() + ']', '[' + ' x '.trimLeft() + ']', '[' + ' x '.trimRight() + ']']",
       "[[x], [x], [x ], [ x]]"},
      {"['MiXeD'.toLowerCase(), 'straße'.toUpperCase()]", "[mixed, STRASSE]"},
      {"['a-b-c'.replaceAll('-', '+'), 'a-b-c'.replaceFirst('-', ''), 'ab'.replaceAll('', '-'), 'aaa'.replaceAll('aa', 'b')]",
       "[a+b+c, ab-c, -a-b-, ba]"},
      {"['7'.padLeft(3, '0'), '7'.padRight(3), '5'.padLeft(3, 'ab'), 'long'.padLeft(2)]", "[007, 7  , abab5, long]"},
      {"['abc'.codeUnitAt(1), 'b'.compareTo('a'), 'a'.compareTo('b'), 'abc'[1], 'ab' * 3, ('x' * 0).length, 'a' + 'b']",
       "[98, 1, -1, b, ababab, 0, ab]"},
      {"'abc'.substring(5)", "RangeError (start): Invalid value: Not in inclusive range 0..3: 5"},
      {"'abc'.substring(1, 5)", "RangeError (end): Invalid value: Not in inclusive range 1..3: 5"},
      {"'abc'.substring(2, 1)", "RangeError (end): Invalid value: Not in inclusive range 2..3: 1"},
      {"'abc'[3]", "RangeError (index): Index out of range: index should be less than 3: 3"},
      {"''[0]", "RangeError (index): Index out of range: no indices are valid: 0"},
      {"'abc'.codeUnitAt(-1)", "RangeError (index): Index out of range: index must not be negative: -1"},
      {"'abc'.indexOf('a', 4)", "RangeError (start): Invalid value: Not in inclusive range 0..3: 4"},
      {"'a' + 1", "type 'int' is not a subtype of type 'String'"},
  });
}

TEST(ScriptCoreLibLists, MembersConstructorsAndTheirErrors) {
  expectSnippets({
      {"[3, 1, 2]..sort()", "[1, 2, 3]"},
      {"['b', 'a', 'C']..sort()", "[C, a, b]"},
      {"[[2, 'a'], [1, 'b'], [2, 'c'], [1, 'd']]..sort((x, y) => x[0].compareTo(y[0]))", "[[1, b], [1, d], [2, a], [2, c]]"},
      {"[for (var i = 0; i < 40; i++) i % 3]..sort((a, b) => b - a)",
       "[2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0]"},
      {"[1, 2, 3].fold(0, (a, b) => a + b) + [1, 2, 3].reduce((a, b) => a * b)", "12"},
      {"[[1, 2].any((x) => x > 1), [1, 2].every((x) => x > 1), [].any((x) => true), [].every((x) => false)]", "[true, false, false, true]"},
      {"[[1, 2, 3].first, [1, 2, 3].last, [7].single, [1, 2, 3].elementAt(1)]", "[1, 3, 7, 2]"},
      {"[[1, 2, 3].firstWhere((x) => x > 1), [1, 2, 3].lastWhere((x) => x < 3), [1].firstWhere((x) => x > 5, orElse: () => -1)]",
       "[2, 2, -1]"},
      {"[[1, 2, 1].indexOf(1), [1, 2, 1].lastIndexOf(1), [1, 2].indexOf(9), [1, 2, 1].indexOf(1, 1), [1, 2].contains(2)]",
       "[0, 2, -1, 2, true]"},
      {"[[1, 2, 3].join('-'), [1, 'a', null].join(), [1, 2, 3].sublist(1), [1, 2, 3].sublist(0, 2)]", "[1-2-3, 1anull, [2, 3], [1, 2]]"},
      {"[1, 2, 2].toSet()", "{1, 2}"},
      {"[5, 6].asMap()", "{0: 5, 1: 6}"},
      {"([1, 2]..add(3)..addAll([4, 5])..insert(0, 0)..remove(2)..removeAt(0)..removeLast()..removeWhere((x) => x == 3))", "[1, 4]"},
      {"[1, 2, 3, 4]..retainWhere((x) => x.isEven)", "[2, 4]"},
      {"([1, 2]..clear()).length", "0"},
      {"[List.filled(2, 0), List.generate(3, (i) => i * i), List.from({1, 2}), List.of([3]), List.empty()]",
       "[[0, 0], [0, 1, 4], [1, 2], [3], []]"},
      {"[1, 2] + [3]", "[1, 2, 3]"},
      {"[1, 2][2]", "RangeError (index): Index out of range: index should be less than 2: 2"},
      {"[][0]", "RangeError (index): Index out of range: no indices are valid: 0"},
      {"[1, 2, 3].sublist(1, 5)", "RangeError (end): Invalid value: Not in inclusive range 1..3: 5"},
      {"[1].insert(3, 0)", "RangeError (index): Invalid value: Not in inclusive range 0..1: 3"},
      {"[1, 2].elementAt(5)", "RangeError (index): Index out of range: index should be less than 2: 5"},
      {"[].removeLast()", "RangeError (index): Index out of range: index must not be negative: -1"},
      {"[].first", "Bad state: No element"},
      {"[].reduce((a, b) => a)", "Bad state: No element"},
      {"[1, 2].single", "Bad state: Too many elements"},
      {"[1].firstWhere((x) => x > 5)", "Bad state: No element"},
      {"List.filled(2, 0)..add(1)", "Unsupported operation: Cannot add to a fixed-length list"},
      {"List.empty()..add(1)", "Unsupported operation: Cannot add to a fixed-length list"},
      {"const [1]..add(2)", "Unsupported operation: Cannot add to an unmodifiable list"},
      {"List.unmodifiable([1])..[0] = 2", "Unsupported operation: Cannot modify an unmodifiable list"},
      {"[1].take(-1)", "RangeError (count): Invalid value: Not greater than or equal to 0: -1"},
      {"[2, 1]..sort((a, b) => 'x')", "type 'String' is not a subtype of type 'int'"},
      {"[1, 'a']..sort()", "type 'int' is not a subtype of type 'String'"},
  });
}

TEST(ScriptCoreLibIterables, LazyWhereTheLanguageIsLazy) {
  expectSnippets({
      {"[1, 2].map((x) => x).toString()", "(1, 2)"},
      {"[1, 2, 3].map((x) => x * 2)", "(2, 4, 6)"},
      {"[1, 2, 3, 4].where((x) => x.isEven)", "(2, 4)"},
      {"[[1, 2], [3]].expand((x) => x)", "(1, 2, 3)"},
      {"[1, 2, 3].reversed", "(3, 2, 1)"},
      {"[[1, 2, 3, 4].take(2), [1, 2, 3, 4].skip(2), [1, 2, 3, 1].takeWhile((x) => x < 3), [1, 2, 3, 1].skipWhile((x) => x < 3)]",
       "[(1, 2), (3, 4), (1, 2), (3, 1)]"},
      {"[1].followedBy([2, 3])", "(1, 2, 3)"},
      {"{1, 2, 3}.where((x) => x > 1)", "(2, 3)"},
      {"[[1, 2, 3].map((x) => x).length, [].map((x) => x).isEmpty, [1, 2, 3].where((x) => x > 1).length]", "[3, true, 2]"},
      {"[1, 2, 3].map((x) => x * 10).toList()", "[10, 20, 30]"},
      {"[1, 2, 3].map((x) => x).last", "3"},
      {"[1, 2] is List && [1, 2].map((x) => x) is! List && [1].map((x) => x) is Iterable", "true"},
      {"List.generate(50, (i) => i).map((x) => x)", "(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, ..., 48, 49)"},
      {"List.generate(200, (i) => i).where((x) => true)", "(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, ...)"},
      {"Iterable.generate(3, (i) => 'x$i')", "(x0, x1, x2)"},
      {"Iterable.empty()", "()"},
      {"[for (final e in {'a': 1, 'b': 2}.entries) '${e.key}${e.value}']", "[a1, b2]"},
      // Methods and static methods read without a call are functions.
      {"[['1', '2'].map(int.parse).toList(), ['a', 'z'].map('abc'.contains).toList(), [3, 1].map([9, 8, 7, 6].elementAt).toList()]",
       "[[1, 2], [true, false], [6, 8]]"},
      {"[1, 2].toList(growable: false)..add(3)", "Unsupported operation: Cannot add to a fixed-length list"},
  });
  // Functions run while the iterable is walked, each time it is walked.
  EXPECT_EQ(libRun("main() { var calls = 0; final m = [1, 2, 3].map((x) { calls++; return x; }); final before = calls;\n"
                   "  m.toList(); m.toList(); return [before, calls]; }"),
            "[0, 6]");
  // A view sees later changes of its source.
  EXPECT_EQ(libRun("main() { final l = [1]; final w = l.where((x) => x > 0); final k = {'a': 1}; final keys = k.keys;\n"
                   "  l.add(2); k['b'] = 2; return [w.length, keys]; }"),
            "[2, (a, b)]");
  // The length of a mapped list needs no call of the function.
  EXPECT_EQ(libRun("main() { var calls = 0; final m = [1, 2, 3].map((x) { calls++; return x; }); return [m.length, m.elementAt(1), calls]; }"),
            "[3, 2, 1]");
  EXPECT_EQ(libRun("main() { final out = []; for (final x in [1, 2, 3].where((x) => x != 2)) out.add(x); return [...out, ...{'k': 0}.keys]; }"),
            "[1, 3, k]");
  std::string changed = libRun("main() { final l = [1, 2]; for (final x in l) { l.add(x); } }");
  EXPECT_EQ(changed.rfind("Concurrent modification during iteration", 0), 0u) << changed;
  std::string changedMap = libRun("main() { final m = {'a': 1}; m.forEach((k, v) { m['b'] = 2; }); }");
  EXPECT_EQ(changedMap.rfind("Concurrent modification during iteration", 0), 0u) << changedMap;
}

TEST(ScriptCoreLibMaps, MembersViewsAndEntries) {
  expectSnippets({
      {"{'a': 1, 'b': 2}", "{a: 1, b: 2}"},
      {"[{'a': 1}.keys, {'a': 1}.values, {'a': 1}.entries]", "[(a), (1), (MapEntry(a: 1))]"},
      {"[{'a': 1}.length, {}.isEmpty, {'a': 1}.isNotEmpty, {'a': 1}.containsKey('a'), {'a': 1}.containsValue(1), {'a': 1}['z']]",
       "[1, true, true, true, true, null]"},
      {"[{'a': 1, 'b': 2}..remove('a'), {'a': 1}.remove('z')]", "[{b: 2}, null]"},
      {"{'a': 1}..putIfAbsent('a', () => 9)..putIfAbsent('b', () => 2)", "{a: 1, b: 2}"},
      {"{'a': 1}..update('a', (v) => v + 1)..update('b', (v) => v, ifAbsent: () => 0)", "{a: 2, b: 0}"},
      {"{'a': 1, 'b': 2}..updateAll((k, v) => v * 10)..removeWhere((k, v) => k == 'a')", "{b: 20}"},
      {"{'a': 1}..addAll({'b': 2, 'a': 3})..addEntries([MapEntry('c', 4)])", "{a: 3, b: 2, c: 4}"},
      {"{'a': 1, 'b': 2}.map((k, v) => MapEntry(v, k))", "{1: a, 2: b}"},
      {"[Map.from({'a': 1}), Map.of({'b': 2}), Map.fromEntries([MapEntry('c', 3)]), Map<String, dynamic>.from({'d': 4})]",
       "[{a: 1}, {b: 2}, {c: 3}, {d: 4}]"},
      {"[MapEntry('k', 1), MapEntry('k', 1).key, MapEntry('k', 1).value]", "[MapEntry(k: 1), k, 1]"},
      {"{1: 'x'}[1.0]", "x"},
      {"{'a': 1}.update('b', (v) => v)", "Invalid argument (key): Key not in map.: \"b\""},
      {"const {'a': 1}..['b'] = 2", "Unsupported operation: Cannot modify unmodifiable map"},
      {"Map.unmodifiable({'a': 1})..remove('a')", "Unsupported operation: Cannot modify unmodifiable map"},
  });
  EXPECT_EQ(libRun("main() { final seen = []; final m = {'a': 1, 'b': 2}; m.forEach((k, v) { seen.add('$k=$v'); }); return seen; }"),
            "[a=1, b=2]");
}

TEST(ScriptCoreLibSets, LiteralsAndMembers) {
  expectSnippets({
      {"{1, 2}..add(2)", "{1, 2}"},
      {"[{1}.add(2), {1}.add(1), {1, 2}.contains(2), {1, 2}.remove(1), {1}.remove(5), {1, 2, 3}.length]", "[true, false, true, true, false, 3]"},
      {"{3, 1, 2}.toList()", "[3, 1, 2]"},
      {"<int>{}..addAll([1, 1, 2])", "{1, 2}"},
      {"Set.from([1, 1]).length", "1"},
      {"const {1}..add(2)", "Unsupported operation: Cannot change an unmodifiable set"},
  });
}

TEST(ScriptCoreLibDates, DateTimeAndDurationMembersAndTexts) {
  expectSnippets({
      {"DateTime(2024, 3, 1).toString()", "2024-03-01 00:00:00.000"},
      {"DateTime(2024, 3, 1, 13, 5, 9, 42)", "2024-03-01 13:05:09.042"},
      {"DateTime.utc(2024, 3, 1, 10, 5, 3, 7)", "2024-03-01 10:05:03.007Z"},
      {"DateTime.utc(2024, 1, 1, 0, 0, 0, 0, 5).toIso8601String()", "2024-01-01T00:00:00.000005Z"},
      {"DateTime.utc(2024, 13, 1)", "2025-01-01 00:00:00.000Z"},
      {"[DateTime.utc(-1), DateTime.utc(999), DateTime.utc(10000), DateTime.utc(10000).toIso8601String()]",
       "[-0001-01-01 00:00:00.000Z, 0999-01-01 00:00:00.000Z, 10000-01-01 00:00:00.000Z, +010000-01-01T00:00:00.000Z]"},
      {"[DateTime.utc(2024, 3, 1).weekday, DateTime.utc(2024, 3, 1).month, DateTime(2024, 3, 1).isUtc, DateTime.friday]", "[5, 3, false, 5]"},
      {"DateTime.utc(2024, 3, 1).add(Duration(days: 1, hours: 2))", "2024-03-02 02:00:00.000Z"},
      {"DateTime.utc(2024, 3, 1).subtract(Duration(minutes: 1))", "2024-02-29 23:59:00.000Z"},
      {"DateTime.utc(2024, 3, 2).difference(DateTime.utc(2024, 3, 1))", "24:00:00.000000"},
      {"[DateTime.utc(2024).isBefore(DateTime.utc(2025)), DateTime.utc(2024).isAfter(DateTime.utc(2025)), DateTime.utc(2024).compareTo(DateTime.utc(2023))]",
       "[true, false, 1]"},
      {"[DateTime.fromMillisecondsSinceEpoch(0, isUtc: true), DateTime.utc(1970, 1, 1, 0, 0, 1).millisecondsSinceEpoch]",
       "[1970-01-01 00:00:00.000Z, 1000]"},
      {"[DateTime.parse('2024-03-01T10:00:00Z').hour, DateTime.parse('2024-03-01T10:00:00+02:00').hour, DateTime.parse('20240301').day]",
       "[10, 8, 1]"},
      {"DateTime.parse('2024-03-01 10:00:00.5').toString()", "2024-03-01 10:00:00.500"},
      {"DateTime.utc(2024, 3, 1) == DateTime.utc(2024, 3, 1) && DateTime.utc(2024) != DateTime.utc(2024).toLocal()", "true"},
      {"DateTime.tryParse('nope')", "null"},
      {"DateTime.parse('x')", "FormatException: Invalid date format\nx"},
      {"Duration(seconds: 5).toString()", "0:00:05.000000"},
      {"[Duration(days: 1, minutes: 1).inMinutes, Duration(milliseconds: 1500).inSeconds, Duration(hours: -25).inDays]", "[1441, 1, -1]"},
      {"[Duration(hours: 1) + Duration(minutes: 30), Duration(seconds: 5) - Duration(seconds: 7), Duration(minutes: 1) * 1.5, Duration(minutes: 1) ~/ 4]",
       "[1:30:00.000000, -0:00:02.000000, 0:01:30.000000, 0:00:15.000000]"},
      {"[Duration(microseconds: -1), -Duration(seconds: 1), Duration(seconds: -3).abs(), Duration.zero]",
       "[-0:00:00.000001, -0:00:01.000000, 0:00:03.000000, 0:00:00.000000]"},
      {"[Duration(seconds: 1).compareTo(Duration(seconds: 2)), Duration(minutes: 1) < Duration(hours: 1), Duration(seconds: 60) == Duration(minutes: 1)]",
       "[-1, true, true]"},
      {"Duration(seconds: 1.5)", "type 'double' is not a subtype of type 'int'"},
  });
  setClock(std::make_shared<FakeClock>(DateTime::utc(2024, 3, 1, 12)));
  EXPECT_EQ(libEval("DateTime.now().toUtc()"), "2024-03-01 12:00:00.000Z");
  EXPECT_EQ(libEval("DateTime.now().isUtc"), "false");
  setClock(nullptr);
}

TEST(ScriptCoreLibErrors, ConstructorsTextsPropertiesAndCatching) {
  expectSnippets({
      {"[Exception('boom'), Exception(), StateError('x'), UnsupportedError('u'), UnimplementedError()]",
       "[Exception: boom, Exception, Bad state: x, Unsupported operation: u, UnimplementedError]"},
      {"FormatException('bad', 'abc', 1)", "FormatException: bad (at character 2)\nabc\n ^\n"},
      {"FormatException('bad', 'one\\ntwo', 5)", "FormatException: bad (at line 2, character 2)\ntwo\n ^\n"},
      {"[FormatException('bad'), FormatException(), FormatException('bad', 'src')]", "[FormatException: bad, FormatException, FormatException: bad\nsrc]"},
      {"[ArgumentError('x'), ArgumentError(), ArgumentError.value(5, 'n', 'too big'), ArgumentError.value('s'), ArgumentError.notNull('p')]",
       "[Invalid argument(s): x, Invalid argument(s), Invalid argument (n): too big: 5, Invalid argument: \"s\", Invalid argument(s) (p): Must not be null]"},
      {"[RangeError('r'), RangeError.value(5), RangeError.range(5, 0, 3, 'i'), RangeError.range(-1, 0, null), RangeError.index(4, [1, 2])]",
       "[RangeError: r, RangeError: Value not in range: 5, RangeError (i): Invalid value: Not in inclusive range 0..3: 5, "
       "RangeError: Invalid value: Not greater than or equal to 0: -1, RangeError (index): Index out of range: index should be less than 2: 4]"},
      {"[Exception('m').message, FormatException('m', 's', 0).source, FormatException('m', 's', 0).offset, RangeError.range(5, 0, 3).invalidValue]",
       "[m, s, 0, 5]"},
      {"[identical(1, 1), identical([], []), identical(0.0, -0.0), identical(double.nan, double.nan), identical('a', 'a')]",
       "[true, false, false, true, true]"},
      {"7 ~/ 0", "IntegerDivisionByZeroException"},
  });
  struct Caught {
    const char* body;
    const char* text;
  } caught[] = {
      {"[].first;", "StateError: No element"},
      {"[1][5];", "RangeError: 5"},
      {"int.parse('q');", "FormatException: q"},
      {"throw ArgumentError.value(1);", "ArgumentError: 1"},
  };
  for (const Caught& c : caught) {
    std::string source = std::string("main() { try { ") + c.body +
                         " } on StateError catch (e) { return 'StateError: ${e.message}'; }"
                         " on RangeError catch (e) { return 'RangeError: ${e.invalidValue}'; }"
                         " on FormatException catch (e) { return 'FormatException: ${e.source}'; }"
                         " on ArgumentError catch (e) { return 'ArgumentError: ${e.invalidValue}'; } }";
    EXPECT_EQ(libRun(source), c.text) << c.body;
  }
  EXPECT_EQ(libRun("main() { try { [].first; } on Error catch (e) { return 'error'; } }"), "error");
  EXPECT_EQ(libRun("main() { try { int.parse('x'); } on Exception catch (e) { return 'exception'; } }"), "exception");
  EXPECT_EQ(libRun("main() { try { [1][3]; } on ArgumentError catch (e) { return e.name; } }"), "index");

  CompileResult compiled = compileProgram({{kLibMain, "main() { print(1.0); print([1, 'a']); print(null); }"}});
  ASSERT_TRUE(compiled.isSuccess());
  Runtime runtime(compiled.value());
  std::vector<QString> printed;
  runtime.setPrintHandler([&](const QString& line) { printed.push_back(line); });
  runtime.call(kLibMain, "main", {});
  EXPECT_EQ(printed, (std::vector<QString>{"1.0", "[1, a]", "null"}));
}

TEST(ScriptCoreLibMath, OnlyImportedAndWithTheLanguagesResults) {
  expectSnippets({
      {"[pow(2, 10), pow(2, -1), pow(2.0, 2), pow(4, 0.5), pow(0, 0)]", "[1024, 0.5, 4.0, 2.0, 1]"},
      {"[sqrt(16), sqrt(-1), exp(0), log(e), atan2(1, 1) * 4 == pi, sin(0), cos(0)]", "[4.0, NaN, 1.0, 1.0, true, 0.0, 1.0]"},
      {"[min(1, 2.5), max(1, 2.5), min(0.0, -0.0), max(0.0, -0.0), max(1, double.nan), min(2, 2.0)]", "[1, 2.5, -0.0, 0.0, NaN, 2]"},
      {"[3, 1, 2].reduce(max)", "3"},
      {"pi", "3.141592653589793"},
      {"sqrt('x')", "type 'String' is not a subtype of type 'num'"},
      {"Random(1).nextInt(0)", "RangeError (max): Must be positive and <= 2^32: Not in inclusive range 1..4294967296: 0"},
  });
  // A seeded generator repeats itself; values stay in range.
  std::string seeded = "main() { final r = Random(42); return [for (var i = 0; i < 5; i++) r.nextInt(100)]; }";
  std::string source = "import 'dart:math';\n" + seeded;
  EXPECT_EQ(libRun(source), libRun(source));
  EXPECT_EQ(libRun("import 'dart:math';\nmain() { final r = Random(7); for (var i = 0; i < 1000; i++) { final d = r.nextDouble(); "
                   "final n = r.nextInt(10); if (d < 0 || d >= 1 || n < 0 || n >= 10) return 'out of range'; } return r.nextBool() is bool; }"),
            "true");
  // Without a seed each run draws its own, unless the host seeds the run.
  CompileResult unseeded = compileProgram({{kLibMain, "import 'dart:math';\nmain() => Random().nextInt(1 << 32);"}});
  ASSERT_TRUE(unseeded.isSuccess());
  auto draw = [&](std::optional<uint64_t> seed) {
    Runtime runtime(unseeded.value());
    if (seed) runtime.setRandomSeed(*seed);
    return runtime.toText(runtime.call(kLibMain, "main", {})).toStdString();
  };
  EXPECT_EQ(draw(5), draw(5));
  EXPECT_NE(draw(std::nullopt), draw(std::nullopt));
  // The names exist only through the import; dart:core and dart:async add none of them.
  for (const char* text : {"main() => sqrt(4);", "import 'dart:core';\nimport 'dart:async';\nmain() => pi;", "main() => Random();"}) {
    CompileResult result = compileProgram({{kLibMain, text}});
    ASSERT_TRUE(result.isFailure()) << text;
    EXPECT_NE(std::string(result.failure().what()).find("Undefined name"), std::string::npos) << result.failure().what();
  }
  EXPECT_EQ(libRun("import 'dart:math' as math;\nmain() => math.max(1, 2);"), "2");
  CompileResult convert = compileProgram({{kLibMain, "import 'dart:convert';\nmain() => jsonEncode(1);"}});
  EXPECT_TRUE(convert.isFailure());
}

TEST(ScriptCoreLibLimits, LibraryCallsStayInsideTheRunsLimits) {
  RunLimits quick;
  quick.timeout = std::chrono::milliseconds(50);
  // One library call that would run for long: the deadline is checked inside it.
  std::string sorted = libRun("main() { final l = List.filled(2000000, 1); l.sort((a, b) => a - b); }", quick);
  EXPECT_NE(sorted.find("timed out"), std::string::npos) << sorted;
  // Each element a library call walks is a step, so the step budget (and with it the deadline, checked
  // every 1024 steps) stops a single call over a long list.
  RunLimits steps;
  steps.maxSteps = 200000;
  for (const char* call : {"l.join(',')", "l.toSet()", "l.contains(2)", "l.indexOf(2)", "l.where((x) => x > 1).length", "l.fold(0, (a, b) => a)",
                           "('x' * 1000000).split('')", "('ab' * 500000).replaceAll('a', 'c')", "l.asMap()", "[...l]", "List.of(l).sort()"}) {
    std::string result = libRun(std::string("main() { final l = List.filled(1000000, 1); return ") + call + "; }", steps);
    EXPECT_NE(result.find("limit of 200000 steps"), std::string::npos) << call << " -> " << result;
  }
  // Needles that defeat a naive search (minutes on these) are found in linear time, well inside the
  // default deadline; the characters a search looks at count as steps, so the deadline is checked
  // during a long one.
  EXPECT_EQ(libRun("main() { final s = 'a' * 1000000; return [s.indexOf('b' + 'a' * 400000), s.lastIndexOf('a' * 400000 + 'b'), "
                   "s.contains('b' + 'a' * 400000), s.split('b' + 'a' * 400000).length, s.replaceAll('a' * 400000 + 'b', '').length]; }"),
            "[-1, -1, false, 1, 1000000]");
  // A long map key is hashed once, not again on every lookup (each would take a long step's time).
  EXPECT_EQ(libRun("main() { final s = 'k' * 1000000; final m = {s: 1}; var n = 0; "
                   "for (var i = 0; i < 100000; i++) n += m[s] + (m.containsKey(s) ? 1 : 0); return n; }"),
            "200000");
  RunLimits searches;
  searches.maxSteps = 40000;
  for (const char* call : {"s.indexOf('ba')", "s.lastIndexOf('ab')", "s.contains('ba')", "s.split('ba').length", "s.replaceAll('ba', '')"}) {
    std::string result = libRun(std::string("main() { final s = 'a' * 1000000; for (var i = 0; i < 4; i++) ") + call + "; return 0; }", searches);
    EXPECT_NE(result.find("limit of 40000 steps"), std::string::npos) << call << " -> " << result;
  }
  RunLimits small;
  small.maxStringLength = 10000;
  small.maxCollectionLength = 1000;
  small.maxHeapBytes = 8u << 20;
  EXPECT_NE(libRun("main() => 'x' * (1 << 40);", small).find("limit of 10000 characters"), std::string::npos);
  EXPECT_NE(libRun("main() => ('ab' * 4000).replaceAll('a', 'xyz');", small).find("limit of 10000 characters"), std::string::npos);
  EXPECT_NE(libRun("main() => '1'.padLeft(20000);", small).find("limit of 10000 characters"), std::string::npos);
  EXPECT_NE(libRun("main() => List.filled(1001, 0);", small).find("limit of 1000 elements"), std::string::npos);
  EXPECT_NE(libRun("main() => [for (var i = 0; i < 900; i++) i].expand((x) => [x, x]).toList();", small).find("limit of 1000 elements"),
            std::string::npos);
  EXPECT_NE(libRun("main() { final parts = []; while (true) parts.add('y' * 9000); }", small).find("heap limit"), std::string::npos);
  // A comparator that answers nonsense gives some order, never a crash.
  EXPECT_EQ(libRun("main() { final l = List.generate(1000, (i) => i); l.sort((a, b) => -1); l.sort((a, b) => 1); "
                   "l.sort((a, b) => a.isEven ? -1 : 1); return l.toSet().length; }"),
            "1000");
  // A chain of lazy views as deep as the stack allows ends with the stack error, not a crash.
  RunLimits patient;
  patient.timeout = std::chrono::minutes(1);
  EXPECT_EQ(libRun("main() { Iterable it = [1]; final same = (x) => x; for (var i = 0; i < 1000000; i++) it = it.map(same); return it.first; }",
                   patient),
            "Stack Overflow");
}

// The scripts users start from and the help's examples run as a run runs them.
Json runGenerated(const std::string& file, const std::string& name, bool dateScript, const Json& input, std::vector<QString>* logs = nullptr) {
  std::string source = testing::generatedScriptSource(testing::scriptFixture(file), name, dateScript);
  CompileResult compiled = compileProgram({{kLibMain, source}});
  if (compiled.isFailure()) {
    ADD_FAILURE() << compiled.failure().what();
    return nullptr;
  }
  Runtime runtime(compiled.value());
  Value log = runtime.function("log", BridgedFunction([&](Runtime& rt, std::vector<Value> args) {
                                 if (logs && !args.empty() && !args[0].isNull()) logs->push_back(rt.toText(args[0]));
                                 return Value();
                               }));
  Value tool = runtime.function("tool", BridgedFunction([](Runtime&, std::vector<Value>) { return Value(); }));
  return runtime.toJson(runtime.call(kLibMain, name + "_with_logs", {log, tool, runtime.fromJson(input)}));
}

TEST(ScriptCoreLibExamples, HrTssGivesTheScoreItsStepsFix) {
  Json out = runGenerated("hr_tss.dart", "hr_tss", false, {{"garmin.training.duration", 3600}, {"garmin.training.hr_average", 150}});
  double factor = 150.0 / 155.0;
  factor *= 0.92;
  EXPECT_DOUBLE_EQ(out["intensity_factor"].get<double>(), factor);
  EXPECT_DOUBLE_EQ(out["custom.hr_tss"].get<double>(), 1.0 * factor * factor * 100);
  EXPECT_NEAR(out["custom.hr_tss"].get<double>(), 79.27, 0.005);
  EXPECT_DOUBLE_EQ(out["duration_hours"].get<double>(), 1.0);
  EXPECT_DOUBLE_EQ(out["hr_reserve"].get<double>(), 40.0);
  EXPECT_DOUBLE_EQ(out["custom.tss_per_hour"].get<double>(), out["custom.hr_tss"].get<double>());
  EXPECT_EQ(out.size(), 8u);
}

TEST(ScriptCoreLibExamples, BoilerplatesAndHelpExamplesRun) {
  EXPECT_EQ(runGenerated("session_boilerplate.dart", "calculate_session_metric", false, {{"distance", 5000}}).dump(), R"({"session_metric":5000})");
  EXPECT_EQ(runGenerated("daily_boilerplate.dart", "calculate_daily_metric", true, Json::array({{{"date", "2024-03-01"}}, {{"date", "2024-03-02"}}})).dump(),
            R"([{"fitness":60.0,"data_points":2}])");
  EXPECT_EQ(runGenerated("help_session_example.dart", "mySessionScript", false, {{"polar.training.distance", 10}}).dump(),
            R"({"custom.my_custom_distance":11.0})");
  EXPECT_EQ(runGenerated("help_session_example.dart", "mySessionScript", false, Json::object()).dump(), R"({"result":null})");
  EXPECT_EQ(runGenerated("help_return_values.dart", "withPace", false, {{"training.distance", 10000}, {"training.duration", 3000}}).dump(),
            R"({"training.distance":10000,"training.duration":3000,"custom.pace":300.0})");
  // The date example as its signature has it: one map of a day's values.
  std::string date = testing::scriptFixture("help_date_example.dart");
  EXPECT_EQ(libRun(date + "\nmain() => [myDateScript({'sleep.sleep_score': 65}), myDateScript({})];"),
            "[{custom.my_estimate: Good Sleep}, {custom.my_estimate: Bad Sleep}]");
}

TEST(ScriptCoreLibExamples, RideAnalysisOverPerSecondSamples) {
  Json hr = Json::array(), power = Json::array(), cadence = Json::array();
  for (int t = 0; t < 600; ++t) {
    hr.push_back(std::array{110, 130, 150, 160, 180}[t % 5]);
    power.push_back(t == 300 ? 900 : 200);
    cadence.push_back(t % 2 ? 90 : 0);
  }
  std::vector<QString> logs;
  Json out = runGenerated("ride_metrics.dart", "ride_metrics", false,
                          {{"samples.heart_rate", hr}, {"samples.power", power}, {"samples.cadence", cadence}}, &logs);
  // One 900 W second raises 30 rolling averages by 700/30 W.
  double sum = 0;
  for (int window = 0; window < 571; ++window) sum += std::pow(window >= 271 && window <= 300 ? 200 + 700.0 / 30 : 200.0, 4);
  double np = std::round(std::pow(sum / 571, 0.25) * 10) / 10;
  EXPECT_DOUBLE_EQ(out["custom.normalised_power"].get<double>(), np);
  EXPECT_EQ(out["custom.peak_power_30s_max"], 900);
  EXPECT_EQ(out["custom.average_cadence"], 90);
  for (int zone = 1; zone <= 5; ++zone) EXPECT_EQ(out["custom.hr_zone_" + std::to_string(zone) + "_seconds"], 120) << zone;
  ASSERT_EQ(logs.size(), 1u);
  EXPECT_EQ(logs[0], "ride over 0:10:00.000000: 8 values");
}

// Every double prints as the language prints it: Node's text plus ".0" for integral values below 1e21.
// The cases come from tools/script_doubles (a fresh random set when KESTRUN_DOUBLE_CASES names a file).
TEST(ScriptCoreLibDoubleText, RandomDoublesPrintAsTheLanguagePrintsThem) {
  const char* fromTool = std::getenv("KESTRUN_DOUBLE_CASES");
  std::ifstream in(fromTool ? std::string(fromTool) : std::string(KESTRUN_TEST_FIXTURES) + "/scripts/double_text_cases.txt");
  ASSERT_TRUE(in.good());
  struct Case {
    double value;
    std::string text, fixed, precise;
    int digits, precision;
  };
  std::vector<Case> cases;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string bits;
    Case c;
    fields >> bits >> c.text >> c.digits >> c.fixed >> c.precision >> c.precise;
    c.value = std::bit_cast<double>(std::stoull(bits, nullptr, 16));
    cases.push_back(c);
  }
  ASSERT_GE(cases.size(), 1000u);
  // Node has no negative zero in these texts: the case file leaves them out for -0.0, and so does the script.
  CompileResult compiled = compileProgram({{kLibMain, R"(
main(List xs, List digits, List precisions) {
  final out = [];
  for (var i = 0; i < xs.length; i++) {
    final x = xs[i];
    final compared = x.isFinite && !(x == 0 && x.isNegative);
    final fixed = compared && x.abs() < 1e21 ? x.toStringAsFixed(digits[i]) : '-';
    final precise = compared ? x.toStringAsPrecision(precisions[i]) : '-';
    out.add('${x.toString()} $x $fixed $precise');
  }
  return out;
})"}});
  ASSERT_TRUE(compiled.isSuccess()) << compiled.failure().what();
  RunLimits limits;
  limits.timeout = std::chrono::seconds(60);
  Runtime runtime(compiled.value(), limits);
  std::vector<Value> xs, digits, precisions;
  for (const Case& c : cases) {
    xs.push_back(Value::real(c.value));
    digits.push_back(Value::integer(c.digits));
    precisions.push_back(Value::integer(c.precision));
  }
  Json out = runtime.toJson(runtime.call(kLibMain, "main", {runtime.list(xs), runtime.list(digits), runtime.list(precisions)}));
  size_t mismatches = 0;
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    std::string expected = c.text + " " + c.text + " " + c.fixed + " " + c.precise;
    std::string got = out[i].get<std::string>();
    if (got != expected && ++mismatches <= 20)
      ADD_FAILURE() << "case " << i + 1 << " (digits " << c.digits << ", precision " << c.precision << "): got '" << got << "', expected '"
                    << expected << "'";
  }
  EXPECT_EQ(mismatches, 0u) << "of " << cases.size();
}

}  // namespace
}  // namespace kestrun::script
