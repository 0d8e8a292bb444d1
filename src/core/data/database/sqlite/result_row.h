#pragma once
// One row of a select: values addressed by column name (or by "prefix.column" for joined selects
// whose columns were selected under such aliases).
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/data/database/sqlite/sql_value.h"

namespace kestrun::sql {

class Connection;

class Row {
 public:
  Row(std::shared_ptr<const std::vector<std::string>> names, std::vector<Value> values)
      : names_(std::move(names)), values_(std::move(values)) {}
  Row(const Row& other) : names_(other.names_), values_(other.values_) {}
  Row(Row&& other) noexcept : names_(std::move(other.names_)), values_(std::move(other.values_)) {}
  Row& operator=(const Row& other) {
    names_ = other.names_;
    values_ = other.values_;
    return *this;
  }
  Row& operator=(Row&& other) noexcept {
    names_ = std::move(other.names_);
    values_ = std::move(other.values_);
    return *this;
  }

  size_t size() const { return values_.size(); }
  const std::vector<std::string>& columnNames() const { return *names_; }
  const Value& at(size_t index) const { return values_.at(index); }
  bool has(std::string_view name) const { return indexOf(name) >= 0; }
  // Throws StateError when the row has no such column.
  const Value& at(std::string_view name) const;
  bool isNull(std::string_view name) const { return sql::isNull(at(name)); }

  // Typed reads; NULL answers nullopt. A value of another storage class is converted the way
  // SQLite's own casts do for numbers; text never turns into a number.
  std::optional<int64_t> readInt(std::string_view name) const;
  std::optional<double> readReal(std::string_view name) const;
  std::optional<std::string> readText(std::string_view name) const;
  std::optional<bool> readBool(std::string_view name) const;
  std::optional<DateTime> readDateTime(std::string_view name) const;
  std::optional<Blob> readBlob(std::string_view name) const;

  // The same for NOT NULL columns: NULL throws NullCheckError naming the column.
  int64_t requireInt(std::string_view name) const;
  double requireReal(std::string_view name) const;
  std::string requireText(std::string_view name) const;
  bool requireBool(std::string_view name) const;
  DateTime requireDateTime(std::string_view name) const;

 private:
  // A streaming select refills one row per step, keeping the vector's capacity.
  friend class Connection;

  int indexOf(std::string_view name) const;

  std::shared_ptr<const std::vector<std::string>> names_;
  std::vector<Value> values_;
  // Where the next lookup starts: record readers ask for the columns in their select order, so a search from
  // just after the last hit finds the name at once instead of scanning wide rows for every column.
  mutable std::atomic<uint32_t> next_{0};
};

// "prefix.column" when a prefix is given, else the column itself. Without a prefix nothing is copied:
// record readers name every column of every row through this.
class ColumnName {
 public:
  ColumnName(std::string_view prefix, std::string_view column);
  operator std::string_view() const { return joined_.empty() ? column_ : std::string_view(joined_); }

 private:
  std::string_view column_;
  std::string joined_;
};
inline ColumnName prefixed(std::string_view prefix, std::string_view column) { return ColumnName(prefix, column); }

}  // namespace kestrun::sql
