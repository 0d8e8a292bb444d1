#include "core/data/database/sqlite/result_row.h"

#include <cmath>
#include <sstream>

#include "core/data/database/sqlite/sqlite_error.h"
#include "core/kernel/errors.h"

namespace kestrun::sql {

std::string describe(const Value& v) {
  struct Visitor {
    std::string operator()(std::monostate) const { return "null"; }
    std::string operator()(int64_t i) const { return std::to_string(i); }
    std::string operator()(double d) const {
      std::ostringstream out;
      out.precision(17);
      out << d;
      std::string s = out.str();
      if (std::isfinite(d) && s.find_first_of(".eE") == std::string::npos) s += ".0";
      return s;
    }
    std::string operator()(const std::string& s) const { return s; }
    std::string operator()(const Blob& b) const { return "<blob of " + std::to_string(b.size()) + " bytes>"; }
  };
  return std::visit(Visitor{}, v);
}

ColumnName::ColumnName(std::string_view prefix, std::string_view column) : column_(column) {
  if (prefix.empty()) return;
  joined_.reserve(prefix.size() + 1 + column.size());
  joined_ += prefix;
  joined_ += '.';
  joined_ += column;
}

int Row::indexOf(std::string_view name) const {
  const auto& names = *names_;
  const size_t count = names.size();
  size_t start = next_.load(std::memory_order_relaxed);
  if (start >= count) start = 0;
  for (size_t k = 0; k < count; ++k) {
    size_t i = start + k;
    if (i >= count) i -= count;
    if (names[i] == name) {
      next_.store(static_cast<uint32_t>(i + 1), std::memory_order_relaxed);
      return static_cast<int>(i);
    }
  }
  return -1;
}

const Value& Row::at(std::string_view name) const {
  const int i = indexOf(name);
  if (i < 0) throw StateError("Result row has no column " + std::string(name));
  return values_[static_cast<size_t>(i)];
}

std::optional<int64_t> Row::readInt(std::string_view name) const {
  const Value& v = at(name);
  if (auto i = std::get_if<int64_t>(&v)) return *i;
  if (auto d = std::get_if<double>(&v)) return static_cast<int64_t>(*d);
  if (sql::isNull(v)) return std::nullopt;
  throw StateError("Column " + std::string(name) + " does not hold a number");
}

std::optional<double> Row::readReal(std::string_view name) const {
  const Value& v = at(name);
  if (auto d = std::get_if<double>(&v)) return *d;
  if (auto i = std::get_if<int64_t>(&v)) return static_cast<double>(*i);
  if (sql::isNull(v)) return std::nullopt;
  throw StateError("Column " + std::string(name) + " does not hold a number");
}

std::optional<std::string> Row::readText(std::string_view name) const {
  const Value& v = at(name);
  if (auto s = std::get_if<std::string>(&v)) return *s;
  if (sql::isNull(v)) return std::nullopt;
  if (auto b = std::get_if<Blob>(&v)) return std::string(b->begin(), b->end());
  return describe(v);
}

std::optional<bool> Row::readBool(std::string_view name) const {
  auto i = readInt(name);
  if (!i) return std::nullopt;
  return *i != 0;
}

std::optional<DateTime> Row::readDateTime(std::string_view name) const {
  auto i = readInt(name);
  if (!i) return std::nullopt;
  return dateTimeFromSql(*i);
}

std::optional<Blob> Row::readBlob(std::string_view name) const {
  const Value& v = at(name);
  if (auto b = std::get_if<Blob>(&v)) return *b;
  if (auto s = std::get_if<std::string>(&v)) return Blob(s->begin(), s->end());
  if (sql::isNull(v)) return std::nullopt;
  throw StateError("Column " + std::string(name) + " does not hold bytes");
}

namespace {
template <typename T>
T required(const std::optional<T>& v, std::string_view name) {
  if (!v) throw NullCheckError("Null check operator used on a null value (column " + std::string(name) + ")");
  return *v;
}
}  // namespace

int64_t Row::requireInt(std::string_view name) const { return required(readInt(name), name); }
double Row::requireReal(std::string_view name) const { return required(readReal(name), name); }
std::string Row::requireText(std::string_view name) const { return required(readText(name), name); }
bool Row::requireBool(std::string_view name) const { return required(readBool(name), name); }
DateTime Row::requireDateTime(std::string_view name) const { return required(readDateTime(name), name); }

}  // namespace kestrun::sql
