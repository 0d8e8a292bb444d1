// The core library's exceptions and errors: their constructors, properties and text forms, which
// scripts see in logs and error texts, and the helpers the other members raise them with.
#include "core/features/scripting/runtime/corelib/corelib.h"

namespace kestrun::script::corelib {

// ---- Arguments.

const Value& Args::at(size_t i) {
  if (i >= a_.positional.size()) {
    in_.throwCore("NoSuchMethodError", "The method '" + QString::fromLatin1(coreNameText(method_)) + "' was called with too few arguments");
  }
  return a_.positional[i];
}

Value Args::named(CoreName name) const {
  for (auto& [symbol, value] : a_.named)
    if (in_.coreName(symbol) == name) return value;
  return Value();
}

int64_t Args::integer(size_t i) {
  const Value& v = at(i);
  if (!v.isInt()) throwTypeMismatch(in_, v, "int");
  return v.asInt();
}

std::optional<int64_t> Args::optionalInteger(size_t i) {
  if (i >= count() || a_.positional[i].isNull()) return std::nullopt;
  return integer(i);
}

double Args::number(size_t i) {
  const Value& v = at(i);
  if (!v.isNum()) throwTypeMismatch(in_, v, "num");
  return v.toDouble();
}

const QString& Args::text(size_t i) {
  const Value& v = at(i);
  if (!v.isString()) throwTypeMismatch(in_, v, "String");
  return v.asString();
}

const Value& Args::function(size_t i) {
  const Value& v = at(i);
  if (!v.is(ObjectKind::closure) && !v.is(ObjectKind::native) && !v.is(ObjectKind::type) && !v.is(ObjectKind::instance))
    throwTypeMismatch(in_, v, "Function");
  return v;
}

// ---- Texts.

QString safeText(Interpreter& in, const Value& value) {
  if (value.isNum() || value.isBool() || value.isNull()) return in.toText(value);
  if (value.isString()) {
    QString out = "\"";
    for (QChar c : value.asString()) {
      switch (c.unicode()) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default:
          if (c.unicode() < 0x20) out += QString("\\u%1").arg(c.unicode(), 4, 16, QChar('0'));
          else out += c;
      }
    }
    return out + "\"";
  }
  return "Instance of '" + in.typeName(value) + "'";
}

QString plainErrorText(const QString& type, const QString& message) {
  auto with = [&](const QString& prefix) { return message.isEmpty() ? prefix : prefix + ": " + message; };
  if (type == "Exception") return with("Exception");
  if (type == "FormatException") return with("FormatException");
  if (type == "StateError") return "Bad state: " + message;
  if (type == "ArgumentError") return with("Invalid argument(s)");
  if (type == "RangeError") return with("RangeError");
  if (type == "UnsupportedError") return "Unsupported operation: " + message;
  if (type == "UnimplementedError") return with("UnimplementedError");
  if (type == "IntegerDivisionByZeroException") return "IntegerDivisionByZeroException";
  if (type == "NoSuchMethodError") return with("NoSuchMethodError");
  if (type == "AssertionError") return with("Assertion failed");
  if (type == "TimeoutException") return with("TimeoutException");
  if (type == "Error" || type == "TypeError") return message.isEmpty() ? "Instance of '" + type + "'" : message;
  if (type == "ConcurrentModificationError" || type == "StackTrace" || type == "StringBuffer") return message;
  return "Instance of '" + type + "'";
}

QString argumentText(Interpreter& in, const Value& message, const Value& name, const Value* invalid) {
  QString text = invalid ? "Invalid argument" : "Invalid argument(s)";
  if (!name.isNull()) text += " (" + in.toText(name) + ")";
  if (!message.isNull()) text += ": " + in.toText(message);
  if (invalid) text += ": " + safeText(in, *invalid);
  return text;
}

QString rangeText(Interpreter& in, const Value& value, std::optional<int64_t> min, std::optional<int64_t> max, const QString& name,
                  const QString& message) {
  QString explanation;
  if (!min && max) explanation = QString(": Not less than or equal to %1").arg(*max);
  else if (min && !max) explanation = QString(": Not greater than or equal to %1").arg(*min);
  else if (min && max) {
    if (*max > *min) explanation = QString(": Not in inclusive range %1..%2").arg(*min).arg(*max);
    else if (*max < *min) explanation = ": Valid value range is empty";
    else explanation = QString(": Only valid value is %1").arg(*min);
  }
  QString text = "RangeError";
  if (!name.isEmpty()) text += " (" + name + ")";
  return text + ": " + message + explanation + ": " + safeText(in, value);
}

QString indexText(Interpreter& in, int64_t index, int64_t length, const QString& name, const QString& message) {
  QString explanation = index < 0 ? "index must not be negative"
                        : length == 0 ? "no indices are valid"
                                      : QString("index should be less than %1").arg(length);
  QString text = "RangeError";
  if (!name.isEmpty()) text += " (" + name + ")";
  return text + ": " + message + ": " + explanation + ": " + safeText(in, Value::integer(index));
}

// A source text with the offending place marked under it, as the language prints format errors.
QString formatText(const QString& message, const Value& source, std::optional<int64_t> offset) {
  QString report = "FormatException";
  if (!message.isEmpty()) report += ": " + message;
  if (!source.isString()) {
    if (offset) report += QString(" (at offset %1)").arg(*offset);
    return report;
  }
  const QString& text = source.asString();
  int64_t size = text.size();
  if (offset && (*offset < 0 || *offset > size)) offset.reset();
  if (!offset) return report + "\n" + (size > 78 ? text.left(75) + "..." : text);
  int64_t at = *offset;
  int64_t line = 1, lineStart = 0;
  bool afterReturn = false;
  for (int64_t i = 0; i < at; ++i) {
    char16_t c = text.at(i).unicode();
    if (c == '\n') {
      if (lineStart != i || !afterReturn) ++line;  // "\r\n" is one line break
      lineStart = i + 1;
      afterReturn = false;
    } else if (c == '\r') {
      ++line;
      lineStart = i + 1;
      afterReturn = true;
    }
  }
  report += line > 1 ? QString(" (at line %1, character %2)\n").arg(line).arg(at - lineStart + 1)
                     : QString(" (at character %1)\n").arg(at + 1);
  int64_t lineEnd = size;
  for (int64_t i = at; i < size; ++i) {
    char16_t c = text.at(i).unicode();
    if (c == '\n' || c == '\r') {
      lineEnd = i;
      break;
    }
  }
  int64_t start = lineStart, end = lineEnd;
  QString prefix, postfix;
  if (lineEnd - lineStart > 78) {
    // Too long to show whole: keep the end nearest to the offset, or a window around it.
    if (at - lineStart < 75) {
      end = start + 75;
      postfix = "...";
    } else if (end - at < 75) {
      start = end - 75;
      prefix = "...";
    } else {
      start = at - 36;
      end = at + 36;
      prefix = postfix = "...";
    }
  }
  QString marker(static_cast<qsizetype>(at - start + prefix.size()), QChar(' '));
  return report + prefix + text.mid(start, end - start) + postfix + "\n" + marker + "^\n";
}

Value errorObject(Interpreter& in, const QString& type, const QString& display, Value message, Value invalid, Value name) {
  auto [value, object] = in.make<CoreObject>(type);
  object->display = display;
  object->first = std::move(message);
  object->second = std::move(invalid);
  object->third = std::move(name);
  in.heap().reaccount(object);
  return value;
}

// ---- Raising.

void throwRange(Interpreter& in, int64_t value, int64_t min, int64_t max, const QString& name, const QString& message) {
  QString text = message.isEmpty() ? QStringLiteral("Invalid value") : message;
  Value v = Value::integer(value);
  in.throwValue(errorObject(in, "RangeError", rangeText(in, v, min, max, name, text), in.string(text), v, in.string(name)));
}

void throwIndex(Interpreter& in, int64_t index, int64_t length, const QString& name) {
  Value v = Value::integer(index);
  in.throwValue(errorObject(in, "RangeError", indexText(in, index, length, name, "Index out of range"), in.string("Index out of range"), v,
                            in.string(name)));
}

void throwNotNegative(Interpreter& in, int64_t value, const QString& name) {
  Value v = Value::integer(value);
  in.throwValue(errorObject(in, "RangeError", rangeText(in, v, 0, std::nullopt, name, "Invalid value"), in.string("Invalid value"), v,
                            in.string(name)));
}

void throwStateError(Interpreter& in, const QString& message) {
  in.throwValue(errorObject(in, "StateError", "Bad state: " + message, in.string(message)));
}

void throwNoElement(Interpreter& in) { throwStateError(in, "No element"); }

void throwUnsupported(Interpreter& in, const QString& message) {
  in.throwValue(errorObject(in, "UnsupportedError", "Unsupported operation: " + message, in.string(message)));
}

void throwArgument(Interpreter& in, const QString& message) {
  Value m = in.string(message);
  in.throwValue(errorObject(in, "ArgumentError", argumentText(in, m, Value(), nullptr), m));
}

void throwArgumentValue(Interpreter& in, const Value& value, const QString& name, const QString& message) {
  Value m = message.isNull() ? Value() : in.string(message);
  Value n = name.isNull() ? Value() : in.string(name);
  in.throwValue(errorObject(in, "ArgumentError", argumentText(in, m, n, &value), m, value, n));
}

void throwFormat(Interpreter& in, const QString& message, const QString& source, std::optional<int64_t> offset) {
  Value s = in.string(source);
  Value error = errorObject(in, "FormatException", formatText(message, s, offset), in.string(message), s);
  if (offset) error.as<CoreObject>()->state = static_cast<uint64_t>(*offset) + 1;
  in.throwValue(error);
}

void throwTypeMismatch(Interpreter& in, const Value& value, const QString& type) {
  in.throwCore("TypeError", "type '" + in.typeName(value) + "' is not a subtype of type '" + type + "'");
}

void throwConcurrentModification(Interpreter& in, const Value& collection) {
  in.throwCore("ConcurrentModificationError", "Concurrent modification during iteration: " + safeText(in, collection) + ".");
}

// ---- Constructors: Exception(…), FormatException(…), RangeError.range(…), ….

Value errorConstruct(Interpreter& in, const QString& type, CoreName named, Args& a, bool& found) {
  found = true;
  auto textOf = [&](const Value& v) { return v.isNull() ? QString() : in.toText(v); };
  if (named == CoreName::none) {
    // "Exception", or "Exception: " and the message; likewise RangeError and UnimplementedError.
    if (type == "Exception" || type == "RangeError" || type == "UnimplementedError") {
      Value message = a.opt(0);
      return errorObject(in, type, message.isNull() ? type : type + ": " + in.toText(message), message);
    }
    if (type == "StateError" || type == "UnsupportedError") {
      Value message = type == "StateError" ? a.at(0) : a.opt(0);
      return errorObject(in, type, (type == "StateError" ? "Bad state: " : "Unsupported operation: ") + textOf(message), message);
    }
    if (type == "FormatException") {
      Value message = a.opt(0);
      Value source = a.opt(1);
      std::optional<int64_t> offset = a.optionalInteger(2);
      Value error = errorObject(in, type, formatText(textOf(message), source, offset), message.isNull() ? in.string("") : message, source);
      if (offset) error.as<CoreObject>()->state = static_cast<uint64_t>(*offset) + 1;
      return error;
    }
    if (type == "ArgumentError") {
      Value message = a.opt(0);
      Value name = a.opt(1);
      return errorObject(in, type, argumentText(in, message, name, nullptr), message, Value(), name);
    }
    if (type == "TimeoutException") {
      Value message = a.opt(0);
      Value duration = a.opt(1);
      QString text = duration.isNull() ? QString("TimeoutException") : "TimeoutException after " + in.toText(duration);
      if (!message.isNull()) text += ": " + in.toText(message);
      return errorObject(in, type, text, message);
    }
    if (type == "Error" || type == "TypeError") return errorObject(in, type, "Instance of '" + type + "'");
    if (type == "IntegerDivisionByZeroException") return errorObject(in, type, type);
  }
  if (type == "ArgumentError") {
    if (named == CoreName::value) {
      Value invalid = a.at(0);
      Value name = a.opt(1);
      Value message = a.opt(2);
      return errorObject(in, type, argumentText(in, message, name, &invalid), message, invalid, name);
    }
    if (named == CoreName::notNull) {
      Value name = a.opt(0);
      Value message = in.string("Must not be null");
      return errorObject(in, type, argumentText(in, message, name, nullptr), message, Value(), name);
    }
  }
  if (type == "RangeError") {
    auto nameText = [&](size_t i) { return a.opt(i).isNull() ? QString() : in.toText(a.opt(i)); };
    if (named == CoreName::value) {
      Value invalid = a.at(0);
      QString message = a.opt(2).isNull() ? QString("Value not in range") : in.toText(a.opt(2));
      return errorObject(in, type, rangeText(in, invalid, std::nullopt, std::nullopt, nameText(1), message), in.string(message), invalid,
                         a.opt(1));
    }
    if (named == CoreName::range) {
      Value invalid = a.at(0);
      std::optional<int64_t> min = a.optionalInteger(1), max = a.optionalInteger(2);
      QString message = a.opt(4).isNull() ? QString("Invalid value") : in.toText(a.opt(4));
      return errorObject(in, type, rangeText(in, invalid, min, max, nameText(3), message), in.string(message), invalid, a.opt(3));
    }
    if (named == CoreName::index) {
      int64_t index = a.integer(0);
      std::optional<int64_t> length = a.count() > 4 ? a.optionalInteger(4) : std::nullopt;
      if (!length) length = lengthOf(in, a.at(1));
      QString name = a.opt(2).isNull() ? QString("index") : in.toText(a.opt(2));
      QString message = a.opt(3).isNull() ? QString("Index out of range") : in.toText(a.opt(3));
      return errorObject(in, type, indexText(in, index, *length, name, message), in.string(message), Value::integer(index), in.string(name));
    }
  }
  found = false;
  return Value();
}

// ---- Properties of errors.

Value errorGet(Interpreter& in, CoreObject* error, CoreName name, bool& found) {
  found = true;
  switch (name) {
    case CoreName::message:
      if (!error->first.isNull()) return error->first;
      return error->text.isEmpty() ? Value() : in.string(error->text);
    case CoreName::invalidValue:
      if (error->type == "ArgumentError" || error->type == "RangeError") return error->second;
      break;
    case CoreName::name:
      if (error->type == "ArgumentError" || error->type == "RangeError") return error->third;
      break;
    case CoreName::source:
      if (error->type == "FormatException") return error->second;
      break;
    case CoreName::offset:
      if (error->type == "FormatException") return error->state == 0 ? Value() : Value::integer(static_cast<int64_t>(error->state - 1));
      break;
    default: break;
  }
  found = false;
  return Value();
}

}  // namespace kestrun::script::corelib
