#include "core/ui_rules/metric_picker/metric_search.h"

#include "core/common/text.h"

namespace kestrun {
namespace {

bool isSearchSeparator(char c) {
  return c == '_' || c == '.' || c == '-' || c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

std::vector<std::string> searchTokens(const std::string& normalized) {
  std::vector<std::string> tokens;
  size_t start = 0;
  while (start < normalized.size()) {
    size_t end = normalized.find(' ', start);
    if (end == std::string::npos) end = normalized.size();
    if (end > start) tokens.push_back(normalized.substr(start, end - start));
    start = end + 1;
  }
  return tokens;
}

bool containsAll(const std::string& text, const std::vector<std::string>& tokens) {
  return std::all_of(tokens.begin(), tokens.end(),
                     [&text](const std::string& t) { return text.find(t) != std::string::npos; });
}

std::string_view lastDottedPart(std::string_view key) {
  const auto dot = key.rfind('.');
  return dot == std::string_view::npos ? key : key.substr(dot + 1);
}

}  // namespace

std::string normalizeMetricSearchText(std::string_view text) {
  const std::string lower = unicodeLower(text);
  std::string out;
  out.reserve(lower.size());
  bool inSeparator = false;
  for (char c : lower) {
    if (isSearchSeparator(c)) {
      inSeparator = true;
      continue;
    }
    if (inSeparator && !out.empty()) out += ' ';
    inSeparator = false;
    out += c;
  }
  return out;
}

namespace metric_search_detail {

std::vector<size_t> rankedMatches(const std::vector<std::string>& keys, const std::vector<std::string>& labels,
                                  std::string_view query) {
  const auto tokens = searchTokens(normalizeMetricSearchText(query));
  struct Match {
    size_t index;
    int rank;
  };
  std::vector<Match> matches;
  if (tokens.empty()) {
    for (size_t i = 0; i < keys.size(); ++i) matches.push_back({i, 0});
  } else {
    std::string joined;
    for (const auto& t : tokens) joined += (joined.empty() ? "" : " ") + t;
    for (size_t i = 0; i < keys.size(); ++i) {
      const std::string keyText = normalizeMetricSearchText(keys[i]);
      if (containsAll(keyText, tokens)) {
        const bool exact = normalizeMetricSearchText(lastDottedPart(keys[i])) == joined || keyText == joined;
        matches.push_back({i, exact ? 0 : 1});
      } else if (containsAll(keyText + " " + normalizeMetricSearchText(labels[i]), tokens)) {
        matches.push_back({i, 2});
      }
    }
  }
  std::stable_sort(matches.begin(), matches.end(), [&keys](const Match& a, const Match& b) {
    if (a.rank != b.rank) return a.rank < b.rank;
    return keys[a.index] < keys[b.index];
  });
  std::vector<size_t> order;
  order.reserve(matches.size());
  for (const auto& m : matches) order.push_back(m.index);
  return order;
}

}  // namespace metric_search_detail
}  // namespace kestrun
