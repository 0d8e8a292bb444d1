#pragma once
// Helpers over data points: the flat rows (maps of domain-prefixed metric keys to values) that query
// results travel in. Pure functions; none changes its arguments.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "core/common/date_format.h"
#include "core/common/number.h"
#include "core/kernel/date_time.h"
#include "core/kernel/errors.h"
#include "core/kernel/json.h"

namespace kestrun {

using DataPoint = Json;

// The row's date: first "time", "week", "month", "date" (ISO text, or an integer of epoch milliseconds,
// local); then any key equal to or ending in ".date", ".start_time", ".time", ".created_at", ".timestamp".
// Throws FormatError when one of the four first keys holds text that is no date-time.
std::optional<DateTime> getSuitableDateTimeFromDataPoint(const DataPoint& row);

// The key of the row's id column: "id", then "<domainType>.id", then the first key ending in ".id" (never a key
// that merely contains the letters, such as "width", nor a foreign key such as "training.device_id");
// "id" when the row has none of these.
std::string getIdKey(const DataPoint& row);
// The row's id as text, by the same key order; absent when no such key holds a value.
std::optional<std::string> getIdFromDataPoint(const DataPoint& row);

// The value of the first key (in key order) whose lower-case form contains `text` in lower case.
std::optional<Json> findValueFromMap(const DataPoint& row, std::string_view text);
// Typed form: texts get the value's text form; other types must match (TypeError otherwise). Null is absent.
template <class T>
std::optional<T> findValueFromMap(const DataPoint& row, std::string_view text);

// Groups rows by a key; keys keep the order in which they were first seen, rows keep list order.
template <class KeyOf>
auto groupBy(const std::vector<DataPoint>& rows, KeyOf keyOf) {
  using K = std::decay_t<decltype(keyOf(rows.front()))>;
  std::vector<std::pair<K, std::vector<DataPoint>>> groups;
  for (const auto& row : rows) {
    K key = keyOf(row);
    auto it = std::find_if(groups.begin(), groups.end(), [&](const auto& g) { return g.first == key; });
    if (it == groups.end()) {
      groups.emplace_back(std::move(key), std::vector<DataPoint>{});
      it = std::prev(groups.end());
    }
    it->second.push_back(row);
  }
  return groups;
}

// Number-list aggregates of the app: only finite numbers count; nothing to count gives the real 0.0.
// Extremes keep their kind (an integer stays an integer).
Number getAverageForNumberList(const std::vector<Number>& values);
Number getMaxForNumberList(const std::vector<Number>& values);
Number getMinForNumberList(const std::vector<Number>& values);
// Smallest finite value that is not zero (negatives count); 0.0 when there is none.
Number getMinNonZeroForNumberList(const std::vector<Number>& values);
Number getSumForNumberList(const std::vector<Number>& values);  // integer 0 when nothing counts

// The three aggregates above of a list of reals, fed one value at a time instead of built as a list:
// average(), max() and min() answer what getAverageForNumberList, getMaxForNumberList and
// getMinForNumberList would for the same reals.
class RealListAggregate {
 public:
  void add(double v) {
    if (!std::isfinite(v)) return;
    sum_ += v;
    if (count_ == 0 || v < min_) min_ = v;
    if (count_ == 0 || v > max_) max_ = v;
    ++count_;
  }
  double average() const { return count_ ? sum_ / static_cast<double>(count_) : 0.0; }
  double max() const { return count_ ? max_ : 0.0; }
  double min() const { return count_ ? min_ : 0.0; }

 private:
  double sum_ = 0.0;
  double min_ = 0.0, max_ = 0.0;
  int64_t count_ = 0;
};

// The UI library's variants answer the integer 0 when nothing counts.
namespace library_data {
Number getSumForNumberList(const std::vector<Number>& values);
Number getAverageForNumberList(const std::vector<Number>& values);
Number getMaxForNumberList(const std::vector<Number>& values);
Number getMinForNumberList(const std::vector<Number>& values);
}  // namespace library_data

// Per-key aggregates over rows: a finite number counts; a map counts each of its finite numbers (one level);
// null, text and anything else is skipped. Nothing counted gives the integer 0.
Number getSumForVariable(std::string_view key, const std::vector<DataPoint>& rows);
Number getMaxForVariable(std::string_view key, const std::vector<DataPoint>& rows);
Number getMinForVariable(std::string_view key, const std::vector<DataPoint>& rows);
Number getAverageForVariable(std::string_view key, const std::vector<DataPoint>& rows);
// The same over rows kept elsewhere (a bucket of a larger list), so grouping copies no row.
using DataPointRefs = std::span<const DataPoint* const>;
Number getSumForVariable(std::string_view key, DataPointRefs rows);
Number getMaxForVariable(std::string_view key, DataPointRefs rows);
Number getMinForVariable(std::string_view key, DataPointRefs rows);
Number getAverageForVariable(std::string_view key, DataPointRefs rows);
// No rows: 0; one row: its own value when a finite number, else 0; more rows: the sum.
Number getCumulativeForVariable(std::string_view key, const std::vector<DataPoint>& rows);

// Metric keys whose values are categories rather than measurements (a new list on each call).
std::vector<std::string> categoryColumns();

// The date part of a date-time pattern ("dd.MM.yyyy HH:mm" -> "dd.MM.yyyy"); "yyyy-MM-dd" when nothing of a
// date remains.
std::string dateOnlyPattern(std::string_view pattern);
DateFormat getDateOnlyFormat(std::string_view pattern);

// A stored date value: digits as epoch milliseconds (local), ISO text, or an integer of epoch milliseconds.
// A missing value (null or anything else) is no date; rows without one are undated, never dated "now".
// Throws FormatError for text that is neither digits nor a date-time.
std::optional<DateTime> attemptToParseDateValue(const Json& value);
// Text of decimal digits (an optional sign first) as local epoch milliseconds; absent for any other text.
// Throws std::out_of_range when the number does not fit.
std::optional<DateTime> epochMillisFromDigits(std::string_view text);

// ---- template definitions ----
namespace data_point_detail {
std::string textForm(const Json& value);
[[noreturn]] void throwTypeMismatch(std::string_view key);
}  // namespace data_point_detail

template <class T>
std::optional<T> findValueFromMap(const DataPoint& row, std::string_view text) {
  auto value = findValueFromMap(row, text);
  if (!value || value->is_null()) return std::nullopt;
  if constexpr (std::is_same_v<T, std::string>) {
    return data_point_detail::textForm(*value);
  } else if constexpr (std::is_same_v<T, Json>) {
    return value;
  } else if constexpr (std::is_same_v<T, Number>) {
    if (auto n = Number::fromJson(*value)) return n;
    data_point_detail::throwTypeMismatch(text);
  } else if constexpr (std::is_same_v<T, bool>) {
    if (value->is_boolean()) return value->template get<bool>();
    data_point_detail::throwTypeMismatch(text);
  } else if constexpr (std::is_integral_v<T>) {
    if (value->is_number_integer()) return value->template get<T>();
    data_point_detail::throwTypeMismatch(text);
  } else if constexpr (std::is_floating_point_v<T>) {
    if (value->is_number_float()) return value->template get<T>();
    data_point_detail::throwTypeMismatch(text);
  } else {
    static_assert(sizeof(T) == 0, "unsupported value type");
  }
}

}  // namespace kestrun
