#pragma once
// One value of a partial-row ("Companion") record: absent (left out of the statement) or present.
// A nullable column's field is Field<std::optional<T>>, so "present and NULL" differs from "absent".
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/data/database/sqlite/sql_value.h"

namespace kestrun::sql {

template <typename T>
class Field {
 public:
  Field() = default;
  template <typename U>
    requires(std::is_constructible_v<T, U &&> && !std::is_same_v<std::remove_cvref_t<U>, Field>)
  Field(U&& value) : value_(std::in_place, std::forward<U>(value)) {}

  static Field absent() { return Field(); }
  bool present() const { return value_.has_value(); }
  const T& get() const { return *value_; }
  bool operator==(const Field&) const = default;

 private:
  std::optional<T> value_;
};

// Column name and bound value, in column order.
using ColumnValues = std::vector<std::pair<std::string_view, Value>>;

}  // namespace kestrun::sql
