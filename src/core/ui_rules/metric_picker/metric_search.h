#pragma once
// Ranked token search over metric keys and their labels (the phone picker's search):
//   rank 0  every token in the key, and the key's last dotted part (or the whole key) is the query;
//   rank 1  every token in the key;
//   rank 2  every token only when the label is added to the key.
// Results go by rank, then by raw key; a query without tokens returns every item sorted by key.
#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrun {

// Lower-cased, every run of "_", ".", "-" and white space made one blank, trimmed: "Training.HR_average"
// gives "training hr average".
std::string normalizeMetricSearchText(std::string_view text);

namespace metric_search_detail {
// The positions of the matching items in result order.
std::vector<size_t> rankedMatches(const std::vector<std::string>& keys, const std::vector<std::string>& labels,
                                  std::string_view query);
}  // namespace metric_search_detail

template <class T, class KeyOf, class LabelOf>
std::vector<T> searchMetrics(const std::vector<T>& items, std::string_view query, KeyOf keyOf, LabelOf labelOf) {
  std::vector<std::string> keys, labels;
  keys.reserve(items.size());
  labels.reserve(items.size());
  for (const auto& item : items) {
    keys.emplace_back(keyOf(item));
    labels.emplace_back(labelOf(item));
  }
  std::vector<T> out;
  for (size_t i : metric_search_detail::rankedMatches(keys, labels, query)) out.push_back(items[i]);
  return out;
}

}  // namespace kestrun
