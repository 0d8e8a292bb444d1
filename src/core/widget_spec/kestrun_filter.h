#pragma once
// One condition on a metric or data field of query rows. How rows are tested belongs to the query side.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/kernel/json.h"
#include "core/widget_spec/widget_enums.h"

namespace kestrun {

// "<", ">", "=", "!=", "<=", ">=" (the only JSON form of a comparison).
std::string_view getQuerableItemFilterComparisonString(QuerableItemFilterComparison comparison);
std::optional<QuerableItemFilterComparison> getQuerableItemFilterComparisonFromString(std::string_view symbol);

class KestrunFilter {
 public:
  // An empty id gets a new time-based UUID.
  KestrunFilter(std::string metric, QuerableItemFilterComparison comparison, std::vector<Json> values,
                std::string id = {});
  // Made where Json is complete: this header only declares it.
  KestrunFilter(const KestrunFilter&);
  KestrunFilter(KestrunFilter&&) noexcept;
  KestrunFilter& operator=(const KestrunFilter&);
  KestrunFilter& operator=(KestrunFilter&&) noexcept;
  ~KestrunFilter();

  // New id, lessThan, empty metric, no values.
  static KestrunFilter empty();

  // "values" may be a single value; "metric" falls back to "dataField"; a missing id gets a new one.
  // Throws TypeError when "comparison" is missing or not text, FormatError for an unknown symbol.
  static KestrunFilter fromMap(const Json& map);
  // Writes the metric under "metric" and "dataField" and every value as text.
  Json toMap() const;
  std::string toJson() const;

  struct Changes {
    std::optional<std::string> id{};
    std::optional<std::string> metric{};
  };
  KestrunFilter copyWith(const Changes& changes) const;

  const std::string& metric() const { return metric_; }
  const std::string& dataField() const { return metric_; }
  QuerableItemFilterComparison comparison() const { return comparison_; }
  const std::vector<Json>& values() const { return values_; }
  const std::string& id() const { return id_; }

  bool operator==(const KestrunFilter& other) const;
  size_t hash() const;
  std::string toString() const;

 private:
  std::string metric_{};
  QuerableItemFilterComparison comparison_;
  std::vector<Json> values_;
  std::string id_{};
};

}  // namespace kestrun

template <>
struct std::hash<kestrun::KestrunFilter> {
  size_t operator()(const kestrun::KestrunFilter& f) const noexcept { return f.hash(); }
};
