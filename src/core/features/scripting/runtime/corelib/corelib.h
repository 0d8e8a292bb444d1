#pragma once
// Internal to the core library: reading a core call's arguments, raising the language's errors with
// their exact texts, walking any iterable, and the members of each core type (one file per type).
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/features/scripting/runtime/corelib/core_names.h"
#include "core/features/scripting/runtime/interpreter.h"

namespace kestrun::script::corelib {

// ---- Arguments.

class Args {
 public:
  Args(Interpreter& in, CallArguments& arguments, CoreName method) : in_(in), a_(arguments), method_(method) {}
  size_t count() const { return a_.positional.size(); }
  const Value& at(size_t i);
  Value opt(size_t i) const { return i < a_.positional.size() ? a_.positional[i] : Value(); }
  Value named(CoreName name) const;
  int64_t integer(size_t i);
  std::optional<int64_t> optionalInteger(size_t i);  // absent or null: none
  double number(size_t i);
  const QString& text(size_t i);
  const Value& function(size_t i);
  CallArguments& raw() { return a_; }

 private:
  Interpreter& in_;
  CallArguments& a_;
  CoreName method_;
};

// ---- Errors. Each builds the error object the language would and throws it to the script.

// The language's "safe" text of a value inside an error text: numbers, booleans and null as usual,
// strings quoted, anything else "Instance of 'T'".
QString safeText(Interpreter& in, const Value& value);
// An error object: `type` for `is`/`on` tests, `display` for its text form.
Value errorObject(Interpreter& in, const QString& type, const QString& display, Value message = Value(), Value invalid = Value(),
                  Value name = Value());
// The text form of an error made from a type and a plain message (the runtime's own errors).
QString plainErrorText(const QString& type, const QString& message);
QString rangeText(Interpreter& in, const Value& value, std::optional<int64_t> min, std::optional<int64_t> max, const QString& name,
                  const QString& message);
QString indexText(Interpreter& in, int64_t index, int64_t length, const QString& name, const QString& message);
QString argumentText(Interpreter& in, const Value& message, const Value& name, const Value* invalid);
QString formatText(const QString& message, const Value& source, std::optional<int64_t> offset);

[[noreturn]] void throwRange(Interpreter& in, int64_t value, int64_t min, int64_t max, const QString& name,
                             const QString& message = QString());
[[noreturn]] void throwIndex(Interpreter& in, int64_t index, int64_t length, const QString& name = QStringLiteral("index"));
[[noreturn]] void throwNotNegative(Interpreter& in, int64_t value, const QString& name);
[[noreturn]] void throwStateError(Interpreter& in, const QString& message);
[[noreturn]] void throwUnsupported(Interpreter& in, const QString& message);
[[noreturn]] void throwArgument(Interpreter& in, const QString& message);
[[noreturn]] void throwArgumentValue(Interpreter& in, const Value& value, const QString& name, const QString& message);
[[noreturn]] void throwFormat(Interpreter& in, const QString& message, const QString& source, std::optional<int64_t> offset);
// "type 'int' is not a subtype of type 'String'"
[[noreturn]] void throwTypeMismatch(Interpreter& in, const Value& value, const QString& type);
[[noreturn]] void throwNoElement(Interpreter& in);
[[noreturn]] void throwConcurrentModification(Interpreter& in, const Value& collection);

// ---- Iteration.

bool isIterable(const Value& value);
// Walks a list, set, lazy iterable or map view element by element. A list or map changed in length
// while it is walked raises the language's concurrent-modification error.
class Cursor {
 public:
  struct Step;
  Cursor(Interpreter& in, const Value& iterable);  // a type error for anything not iterable
  ~Cursor();
  Cursor(Cursor&&) noexcept;
  bool next(Value& out);

 private:
  std::unique_ptr<Step> step_;
};
// The length without iterating, when the iterable knows it.
std::optional<int64_t> knownLength(Interpreter& in, const Value& iterable);
int64_t lengthOf(Interpreter& in, const Value& iterable);
// The elements, copied under the collection cap and the heap budget.
std::vector<Value> toVector(Interpreter& in, const Value& iterable);
Value lazy(Interpreter& in, IterableObject::Shape shape, Value source, Value function = Value(), int64_t count = 0);
// "(1, 2, 3)", eliding the middle of long iterables as the language does.
QString iterableText(Interpreter& in, const Value& iterable);
// The order of Comparable values (numbers, strings, dates, durations); a type error otherwise.
int compare(Interpreter& in, const Value& a, const Value& b);

// ---- Numbers.

// Text of a double with `digits` after the point, rounding half away from zero on the exact value.
QString fixedText(double value, int digits);
// Text of a double with `precision` significant digits, in exponent form when the number is large or small.
QString precisionText(double value, int precision);
std::optional<int64_t> parseIntText(const QString& text, std::optional<int> radix);
std::optional<double> parseDoubleText(const QString& text);

// ---- Strings.

// White space as the language trims it (Unicode White_Space and the byte-order mark).
bool isSpace(char16_t c);

// ---- Members of each core type. `found` is false when the type has no such member.

Value numberGet(Interpreter& in, const Value& target, CoreName name, bool& found);
Value numberCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found);
Value numberStatic(Interpreter& in, const QString& type, CoreName name, Args& a, bool& found);
Value stringGet(Interpreter& in, const Value& target, CoreName name, bool& found);
Value stringCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found);
Value stringStatic(Interpreter& in, CoreName name, Args& a, bool& found);
Value iterableGet(Interpreter& in, const Value& target, CoreName name, bool& found);
Value iterableCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found);
Value listStatic(Interpreter& in, const QString& type, CoreName name, Args& a, bool& found);
Value mapGet(Interpreter& in, const Value& target, CoreName name, bool& found);
Value mapCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found);
Value mapStatic(Interpreter& in, CoreName name, Args& a, bool& found);
Value dateTimeGet(Interpreter& in, const Value& target, CoreName name, bool& found);
Value dateTimeCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found);
Value dateTimeStatic(Interpreter& in, CoreName name, Args& a, bool& found);
Value dateTimeConstruct(Interpreter& in, Args& a, bool utc);
Value durationGet(Interpreter& in, const Value& target, CoreName name, bool& found);
Value durationCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found);
Value durationConstruct(Interpreter& in, Args& a);
Value typeConstant(Interpreter& in, const QString& type, CoreName name, bool& found);
Value errorGet(Interpreter& in, CoreObject* error, CoreName name, bool& found);
Value coreObjectGet(Interpreter& in, const Value& target, CoreName name, bool& found);
Value coreObjectCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found);
Value errorConstruct(Interpreter& in, const QString& type, CoreName named, Args& a, bool& found);
Value mathGlobal(Interpreter& in, const std::string& name, bool& found);
Value randomConstruct(Interpreter& in, Args& a);
Value randomCall(Interpreter& in, CoreObject* random, CoreName name, Args& a, bool& found);
Value futureCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found);
Value futureStatic(Interpreter& in, CoreName name, Args& a, bool& found);
Value completerConstruct(Interpreter& in);
// The text form of a core object (errors, MapEntry, StringBuffer, …).
QString coreObjectText(Interpreter& in, const CoreObject* object);

}  // namespace kestrun::script::corelib
