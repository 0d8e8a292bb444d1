#include "core/data/filter/filter_form.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

#include "core/data/filter/filter_text.h"

namespace kestrun {
namespace {

std::string trimmedValue(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::vector<std::string> valueListItems(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t comma = text.find(',', start);
    auto item = trimmedValue(text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (!item.empty()) out.push_back(std::move(item));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

}  // namespace

const std::vector<QuerableItemFilterComparison>& filterFormComparisons() {
  using C = QuerableItemFilterComparison;
  static const std::vector<C> all{C::lessThan, C::moreThan, C::equal, C::notEqual, C::lessThanOrEqual, C::moreThanOrEqual};
  return all;
}

bool isListComparison(QuerableItemFilterComparison comparison) {
  return comparison == QuerableItemFilterComparison::equal || comparison == QuerableItemFilterComparison::notEqual;
}

bool isValidComparisonValue(std::string_view text) {
  // Finite decimals only: "NaN" and "inf" would make every comparison false.
  static const std::regex number("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$");
  static const std::regex date("^[0-9]{1,2}[.-][0-9]{1,2}[.-][0-9]{4}$");
  return std::regex_match(text.begin(), text.end(), number) || std::regex_match(text.begin(), text.end(), date);
}

std::optional<KestrunFilter> buildFilterFormDraft(const std::optional<std::string>& metric,
                                                  std::optional<QuerableItemFilterComparison> comparison,
                                                  std::string_view valueText, const std::string& id) {
  const std::string text = trimmedValue(valueText);
  if (!metric || !comparison || text.empty()) return std::nullopt;
  std::vector<std::string> values;
  if (isListComparison(*comparison)) {
    values = valueListItems(text);
  } else {
    if (!isValidComparisonValue(text)) return std::nullopt;
    values.push_back(text);
  }
  if (values.empty()) return std::nullopt;
  return KestrunFilter(*metric, *comparison, std::vector<Json>(values.begin(), values.end()), id);
}

std::string filterFormError(QuerableItemFilterComparison comparison, std::string_view valueText) {
  const std::string text = trimmedValue(valueText);
  if (text.empty()) return "Value is required";
  if (isListComparison(comparison)) return valueListItems(text).empty() ? "At least one value is required" : "";
  return isValidComparisonValue(text) ? "" : "Value must be a number or date";
}

std::string filterFormValueText(const KestrunFilter& filter) {
  const auto& values = filter.values();
  if (values.empty()) return {};
  if (!isListComparison(filter.comparison())) return filterValueText(values.front());
  std::string out;
  for (size_t i = 0; i < values.size(); ++i) out += (i ? ", " : "") + filterValueText(values[i]);
  return out;
}

std::string filterFormTextWithValue(QuerableItemFilterComparison comparison, std::string_view text,
                                    std::string_view value) {
  const std::string current = trimmedValue(text);
  if (isListComparison(comparison) && !current.empty()) return current + ", " + std::string(value);
  return std::string(value);
}

void FilterSuggestionPages::setValues(const std::vector<std::string>& values) {
  all_.clear();
  std::set<std::string> seen;
  for (const auto& v : values)
    if (seen.insert(v).second) all_.push_back(v);
  filtered_ = all_;
  showFirstPage();
}

void FilterSuggestionPages::clear() {
  all_.clear();
  filtered_.clear();
  showFirstPage();
}

void FilterSuggestionPages::narrow(std::string_view text) {
  if (text.empty()) {
    filtered_ = all_;
  } else {
    filtered_.clear();
    const std::string needle = lowerAscii(text);
    for (const auto& v : all_)
      if (lowerAscii(v).find(needle) != std::string::npos) filtered_.push_back(v);
  }
  showFirstPage();
}

void FilterSuggestionPages::loadMore() {
  if (!hasMore_) return;
  ++page_;
  const size_t count = std::min(static_cast<size_t>(page_) * kPageSize + kPageSize, filtered_.size());
  displayed_.assign(filtered_.begin(), filtered_.begin() + static_cast<std::ptrdiff_t>(count));
  hasMore_ = count < filtered_.size();
}

void FilterSuggestionPages::showFirstPage() {
  page_ = 0;
  hasMore_ = filtered_.size() > kPageSize;
  displayed_.assign(filtered_.begin(), filtered_.begin() + static_cast<std::ptrdiff_t>(std::min(kPageSize, filtered_.size())));
}

int nextOptionIndex(int index, int n) { return n <= 0 ? index : (index + 1) % n; }

int previousOptionIndex(int index, int n) {
  if (n <= 0) return index;
  return index <= 0 ? n - 1 : index - 1;
}

int previousTextOptionIndex(int index, int n) { return n <= 0 ? index : ((index - 1 + n) % n + n) % n; }

}  // namespace kestrun
