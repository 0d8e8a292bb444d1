// String: UTF-16 code units, as the language counts them. Long operations (replaceAll, split, padding)
// size their result first, so the string cap and the heap budget hold before anything is built.
#include <algorithm>

#include "core/features/scripting/runtime/corelib/corelib.h"

namespace kestrun::script::corelib {

bool isSpace(char16_t c) {
  return (c >= 9 && c <= 13) || c == 32 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

namespace {

// Finds a needle by Knuth-Morris-Pratt, linear in both lengths whatever they hold: QString's own search
// takes length × length on needles like "baaa…a", far past any deadline. The characters looked at are
// steps (one per 64, as when building a string), so the deadline holds during a long search.
class TextFinder {
 public:
  TextFinder(Interpreter& in, QStringView needle, bool backward) : in_(in), needle_(needle), backward_(backward) {
    const qsizetype m = needle.size();
    border_.assign(static_cast<size_t>(m), 0);
    // border_[i]: the longest proper border of the needle's first i + 1 characters in search order.
    for (qsizetype i = 1, k = 0; i < m; ++i) {
      while (k > 0 && at(i) != at(k)) k = border_[static_cast<size_t>(k - 1)];
      if (at(i) == at(k)) ++k;
      border_[static_cast<size_t>(i)] = k;
      if ((i & 4095) == 0) in_.tickFor(64);
    }
  }

  // Forward: the first place at or after `from`. Backward: the last place starting at or before `from`.
  // -1 when there is none; the needle must not be empty.
  qsizetype find(QStringView text, qsizetype from) const {
    const qsizetype m = needle_.size(), n = text.size();
    qsizetype k = 0, looked = 0;
    auto matchAt = [&](QChar c) {
      while (k > 0 && c != at(k)) k = border_[static_cast<size_t>(k - 1)];
      if (c == at(k)) ++k;
      if ((++looked & 4095) == 0) in_.tickFor(64);
      return k == m;
    };
    qsizetype found = -1;
    if (!backward_) {
      for (qsizetype i = std::max<qsizetype>(from, 0); i < n; ++i)
        if (matchAt(text[i])) {
          found = i - m + 1;
          break;
        }
    } else if (from >= 0) {
      for (qsizetype i = std::min(from + m - 1, n - 1); i >= 0; --i)
        if (matchAt(text[i])) {
          found = i;
          break;
        }
    }
    in_.tickFor(static_cast<uint64_t>(looked & 4095) / 64);
    return found;
  }

 private:
  QChar at(qsizetype i) const { return backward_ ? needle_[needle_.size() - 1 - i] : needle_[i]; }

  Interpreter& in_;
  QStringView needle_;
  bool backward_;
  std::vector<qsizetype> border_;
};

// Calls `f(position)` for each place of `needle` in `text` from `from` on, without overlaps (an empty
// needle is at every position); a step each. Answers how many there were.
template <class F>
uint64_t eachOccurrence(Interpreter& in, const QString& text, const QString& needle, qsizetype from, bool firstOnly, F f) {
  uint64_t count = 0;
  std::optional<TextFinder> finder;
  if (!needle.isEmpty()) finder.emplace(in, needle, false);
  qsizetype at = needle.isEmpty() ? from : finder->find(text, from);
  while (at >= 0 && at <= text.size()) {
    in.tick();
    f(at);
    ++count;
    if (firstOnly) break;
    at = needle.isEmpty() ? at + 1 : finder->find(text, at + needle.size());
  }
  return count;
}

// The text with `from` replaced by `to`, sized first so that the string cap holds before it is built.
QString replaced(Interpreter& in, const QString& text, const QString& from, const QString& to, qsizetype start, bool firstOnly) {
  uint64_t count = eachOccurrence(in, text, from, start, firstOnly, [](qsizetype) {});
  if (count == 0) return text;
  uint64_t length = static_cast<uint64_t>(text.size()) + count * static_cast<uint64_t>(to.size()) - count * static_cast<uint64_t>(from.size());
  in.checkStringLength(length);
  QString out;
  out.reserve(static_cast<qsizetype>(length));
  qsizetype copied = 0;
  eachOccurrence(in, text, from, start, firstOnly, [&](qsizetype position) {
    out.append(QStringView(text).mid(copied, position - copied));
    out.append(to);
    copied = position + from.size();
    if (from.isEmpty() && position < text.size()) {
      out.append(text.at(position));
      copied = position + 1;
    }
  });
  out.append(QStringView(text).mid(copied));
  return out;
}

qsizetype startArgument(Interpreter& in, Args& a, size_t i, qsizetype fallback, qsizetype length, const char* name) {
  std::optional<int64_t> given = a.optionalInteger(i);
  if (!given) return fallback;
  if (*given < 0 || *given > length) throwRange(in, *given, 0, length, name);
  return static_cast<qsizetype>(*given);
}

}  // namespace

Value stringGet(Interpreter& in, const Value& target, CoreName name, bool& found) {
  found = true;
  const QString& s = target.asString();
  switch (name) {
    case CoreName::length: return Value::integer(s.size());
    case CoreName::isEmpty: return Value::boolean(s.isEmpty());
    case CoreName::isNotEmpty: return Value::boolean(!s.isEmpty());
    case CoreName::codeUnits: {
      in.reserveCollection(static_cast<uint64_t>(s.size()));
      std::vector<Value> units;
      units.reserve(static_cast<size_t>(s.size()));
      for (QChar c : s) units.push_back(Value::integer(c.unicode()));
      return in.list(std::move(units));
    }
    default: break;
  }
  found = false;
  return Value();
}

Value stringCall(Interpreter& in, const Value& target, CoreName name, Args& a, bool& found) {
  found = true;
  const QString& s = target.asString();
  qsizetype length = s.size();
  switch (name) {
    case CoreName::substring: {
      int64_t start = a.integer(0);
      if (start < 0 || start > length) throwRange(in, start, 0, length, "start");
      int64_t end = a.optionalInteger(1).value_or(length);
      if (end < start || end > length) throwRange(in, end, start, length, "end");
      return in.string(s.mid(static_cast<qsizetype>(start), static_cast<qsizetype>(end - start)));
    }
    case CoreName::contains: {
      const QString& other = a.text(0);
      qsizetype from = startArgument(in, a, 1, 0, length, "startIndex");
      return Value::boolean(other.isEmpty() || TextFinder(in, other, false).find(s, from) >= 0);
    }
    case CoreName::startsWith: {
      const QString& prefix = a.text(0);
      qsizetype at = startArgument(in, a, 1, 0, length, "index");
      return Value::boolean(QStringView(s).mid(at).startsWith(prefix));
    }
    case CoreName::endsWith: return Value::boolean(s.endsWith(a.text(0)));
    case CoreName::indexOf: {
      const QString& needle = a.text(0);
      qsizetype from = startArgument(in, a, 1, 0, length, "start");
      return Value::integer(needle.isEmpty() ? from : TextFinder(in, needle, false).find(s, from));
    }
    case CoreName::lastIndexOf: {
      const QString& needle = a.text(0);
      qsizetype from = startArgument(in, a, 1, length, length, "start");
      if (needle.isEmpty()) return Value::integer(from);
      return Value::integer(TextFinder(in, needle, true).find(s, std::min(from, length - needle.size())));
    }
    case CoreName::trim:
    case CoreName::trimLeft:
    case CoreName::trimRight: {
      qsizetype start = 0, end = length;
      if (name != CoreName::trimRight)
        while (start < end && isSpace(s.at(start).unicode())) ++start;
      if (name != CoreName::trimLeft)
        while (end > start && isSpace(s.at(end - 1).unicode())) --end;
      if (start == 0 && end == length) return target;
      return in.string(s.mid(start, end - start));
    }
    case CoreName::toLowerCase: return in.string(s.toLower());
    case CoreName::toUpperCase: return in.string(s.toUpper());
    case CoreName::split: {
      const QString& separator = a.text(0);
      std::vector<Value> parts;
      if (separator.isEmpty()) {
        in.reserveCollection(static_cast<uint64_t>(length));
        for (QChar c : s) parts.push_back(in.string(QString(c)));
        return in.list(std::move(parts));
      }
      in.reserveCollection(eachOccurrence(in, s, separator, 0, false, [](qsizetype) {}) + 1);
      qsizetype start = 0;
      eachOccurrence(in, s, separator, 0, false, [&](qsizetype position) {
        parts.push_back(in.string(s.mid(start, position - start)));
        start = position + separator.size();
      });
      parts.push_back(in.string(s.mid(start)));
      return in.list(std::move(parts));
    }
    case CoreName::replaceAll: return in.string(replaced(in, s, a.text(0), a.text(1), 0, false));
    case CoreName::replaceFirst: {
      const QString& from = a.text(0);
      const QString& to = a.text(1);
      qsizetype start = startArgument(in, a, 2, 0, length, "startIndex");
      return in.string(replaced(in, s, from, to, start, true));
    }
    case CoreName::padLeft:
    case CoreName::padRight: {
      int64_t width = a.integer(0);
      QString pad = a.count() > 1 ? a.text(1) : QString(" ");
      if (width <= length) return target;
      uint64_t fill = static_cast<uint64_t>(width - length);
      in.checkStringLength(static_cast<uint64_t>(length) + fill * static_cast<uint64_t>(pad.size()));
      QString padding = pad.repeated(static_cast<qsizetype>(fill));
      return in.string(name == CoreName::padLeft ? padding + s : s + padding);
    }
    case CoreName::codeUnitAt: {
      int64_t index = a.integer(0);
      if (index < 0 || index >= length) throwIndex(in, index, length);
      return Value::integer(s.at(static_cast<qsizetype>(index)).unicode());
    }
    case CoreName::compareTo: return Value::integer(compare(in, target, a.at(0)));
    default: break;
  }
  found = false;
  return Value();
}

Value stringStatic(Interpreter& in, CoreName name, Args& a, bool& found) {
  found = true;
  auto append = [&](QString& out, int64_t code) {
    if (code < 0 || code > 0x10FFFF) throwRange(in, code, 0, 0x10FFFF, QString());
    char32_t c = static_cast<char32_t>(code);
    out += QString::fromUcs4(&c, 1);
  };
  if (name == CoreName::fromCharCode) {
    QString out;
    append(out, a.integer(0));
    return in.string(out);
  }
  if (name == CoreName::fromCharCodes) {
    QString out;
    Cursor cursor(in, a.at(0));
    for (Value code; cursor.next(code);) {
      if (!code.isInt()) throwTypeMismatch(in, code, "int");
      append(out, code.asInt());
      in.checkStringLength(out.size());
    }
    return in.string(out);
  }
  found = false;
  return Value();
}

}  // namespace kestrun::script::corelib
