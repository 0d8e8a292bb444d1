#include "core/widget_spec/kestrun_filter.h"

#include <array>
#include <nlohmann/json.hpp>

#include "core/common/json_text.h"
#include "core/common/uuid.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {
constexpr std::array<std::string_view, 6> kSymbols{"<", ">", "=", "!=", "<=", ">="};
}

std::string_view getQuerableItemFilterComparisonString(QuerableItemFilterComparison comparison) {
  return kSymbols.at(static_cast<size_t>(comparison));
}

std::optional<QuerableItemFilterComparison> getQuerableItemFilterComparisonFromString(std::string_view symbol) {
  for (size_t i = 0; i < kSymbols.size(); ++i)
    if (kSymbols[i] == symbol) return static_cast<QuerableItemFilterComparison>(i);
  return std::nullopt;
}

KestrunFilter::KestrunFilter(const KestrunFilter&) = default;
KestrunFilter::KestrunFilter(KestrunFilter&&) noexcept = default;
KestrunFilter& KestrunFilter::operator=(const KestrunFilter&) = default;
KestrunFilter& KestrunFilter::operator=(KestrunFilter&&) noexcept = default;
KestrunFilter::~KestrunFilter() = default;

KestrunFilter::KestrunFilter(std::string metric, QuerableItemFilterComparison comparison, std::vector<Json> values,
                             std::string id)
    : metric_(std::move(metric)),
      comparison_(comparison),
      values_(std::move(values)),
      id_(id.empty() ? generateTimeBasedUuid() : std::move(id)) {}


KestrunFilter KestrunFilter::empty() { return KestrunFilter({}, QuerableItemFilterComparison::lessThan, {}); }

KestrunFilter KestrunFilter::fromMap(const Json& map) {
  if (!map.is_object()) throw TypeError("A filter must be a map");
  std::vector<Json> values;
  if (auto it = map.find("values"); it != map.end() && !it->is_null()) {
    if (it->is_array())
      values.assign(it->begin(), it->end());
    else
      values.push_back(*it);
  }
  std::string metric;
  auto metricIt = map.find("metric");
  if (metricIt == map.end() || metricIt->is_null()) metricIt = map.find("dataField");
  if (metricIt != map.end() && !metricIt->is_null()) metric = valueToText(*metricIt);

  const auto cmpIt = map.find("comparison");
  if (cmpIt == map.end() || !cmpIt->is_string()) throw TypeError("A filter's \"comparison\" must be text");
  const auto& symbol = cmpIt->get_ref<const std::string&>();
  const auto comparison = getQuerableItemFilterComparisonFromString(symbol);
  if (!comparison) throw FormatError("Invalid comparison string: " + symbol);

  std::string id;
  if (auto it = map.find("id"); it != map.end() && !it->is_null()) id = valueToText(*it);
  if (id.empty()) id = generateTimeBasedUuid();
  return KestrunFilter(std::move(metric), *comparison, std::move(values), std::move(id));
}

Json KestrunFilter::toMap() const {
  Json m = Json::object();
  m["metric"] = metric_;
  m["dataField"] = metric_;
  m["comparison"] = std::string(getQuerableItemFilterComparisonString(comparison_));
  Json vals = Json::array();
  for (const auto& v : values_) vals.push_back(valueToText(v));
  m["values"] = std::move(vals);
  m["id"] = id_;
  return m;
}

std::string KestrunFilter::toJson() const { return toMap().dump(); }

KestrunFilter KestrunFilter::copyWith(const Changes& changes) const {
  KestrunFilter copy = *this;
  if (changes.id) copy.id_ = *changes.id;
  if (changes.metric) copy.metric_ = *changes.metric;
  return copy;
}

bool KestrunFilter::operator==(const KestrunFilter& other) const {
  return metric_ == other.metric_ && comparison_ == other.comparison_ && id_ == other.id_ &&
         values_ == other.values_;
}

size_t KestrunFilter::hash() const {
  size_t h = std::hash<std::string>()(metric_);
  h = hashCombine(h, static_cast<size_t>(comparison_));
  h = hashCombine(h, std::hash<std::string>()(id_));
  for (const auto& v : values_) h = hashCombine(h, hashJson(v));
  return h;
}

std::string KestrunFilter::toString() const {
  std::string vals = "[";
  for (size_t i = 0; i < values_.size(); ++i) vals += (i ? ", " : "") + valueToText(values_[i]);
  vals += "]";
  return "KestrunFilter(metric: " + metric_ + ", comparison: " + enumToString(comparison_) + ", values: " + vals +
         ", id: " + id_ + ")";
}

}  // namespace kestrun
