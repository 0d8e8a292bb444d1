#include "core/data/filter/filter_text.h"

#include <algorithm>
#include <cctype>
#include <regex>
#include <set>

#include <nlohmann/json.hpp>

namespace kestrun {
namespace {

const std::regex& validPattern() {
  // ASCII word characters only; the value begins (after an optional "-") and ends with one.
  static const std::regex re(
      "^ *[A-Za-z0-9_]+(\\.[A-Za-z0-9_]+)* *(!=|=|<|>) *-?[A-Za-z0-9_][A-Za-z0-9_, .\\-]*[A-Za-z0-9_] *$");
  return re;
}

const std::regex& numberPattern() {
  // Finite decimal numbers only: no "NaN", "Infinity" or hex forms.
  static const std::regex re("^[+-]?([0-9]+\\.?[0-9]*|\\.[0-9]+)([eE][+-]?[0-9]+)?$");
  return re;
}

std::string trimmed(std::string_view s) {
  size_t b = 0, e = s.size();
  while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(b, e - b));
}

std::string trimmedRight(std::string_view s) {
  size_t e = s.size();
  while (e > 0 && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
  return std::string(s.substr(0, e));
}

std::vector<std::string> splitAtCommas(std::string_view s) {
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    size_t comma = s.find(',', start);
    out.emplace_back(s.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return out;
}

struct OperatorAt {
  size_t pos;
  std::string symbol;
};

// Length of the operator starting at i, or 0; "!=" is one token, a lone "!" none.
size_t operatorLengthAt(std::string_view text, size_t i) {
  if (text[i] == '!' && i + 1 < text.size() && text[i + 1] == '=') return 2;
  return (text[i] == '=' || text[i] == '<' || text[i] == '>') ? 1 : 0;
}

std::optional<OperatorAt> firstOperator(std::string_view text) {
  for (size_t i = 0; i < text.size(); ++i)
    if (size_t n = operatorLengthAt(text, i)) return OperatorAt{i, std::string(text.substr(i, n))};
  return std::nullopt;
}

bool isListOperator(std::string_view symbol) { return symbol == "=" || symbol == "!="; }

}  // namespace

const std::vector<std::string>& filterTextOperators() {
  static const std::vector<std::string> ops{"=", "!=", "<", ">"};
  return ops;
}

bool hasFilterOperator(std::string_view text) { return firstOperator(text).has_value(); }

std::vector<std::string> splitAtFilterOperators(std::string_view text) {
  std::vector<std::string> pieces;
  size_t start = 0;
  for (size_t i = 0; i < text.size();) {
    if (size_t n = operatorLengthAt(text, i)) {
      pieces.emplace_back(text.substr(start, i - start));
      i += n;
      start = i;
    } else {
      ++i;
    }
  }
  pieces.emplace_back(text.substr(start));
  return pieces;
}

bool isFilterMetricKey(std::string_view text) {
  static const std::regex re("^[A-Za-z0-9_]+(\\.[A-Za-z0-9_]+)*$");
  return std::regex_match(text.begin(), text.end(), re);
}

bool isValidFilter(std::string_view text) {
  if (!std::regex_match(text.begin(), text.end(), validPattern())) return false;
  const auto pieces = splitAtFilterOperators(text);
  if (pieces.size() != 2) return false;
  for (const auto& item : splitAtCommas(pieces[1]))
    if (trimmed(item).empty()) return false;
  return true;
}

std::string replaceFilterValue(std::string_view text, std::string_view value) {
  const auto op = firstOperator(text);
  if (!op) return std::string(text);
  const size_t after = op->pos + op->symbol.size();
  const bool spaced = (op->pos > 0 && text[op->pos - 1] == ' ') || (after < text.size() && text[after] == ' ');
  std::string out = trimmed(text.substr(0, op->pos));
  out += spaced ? " " + op->symbol + " " : op->symbol;
  out += value;
  return out;
}

std::string applyFilterValueSuggestion(std::string_view text, std::string_view value) {
  const auto op = firstOperator(text);
  if (!op) return std::string(text);
  const size_t after = op->pos + op->symbol.size();
  const std::string_view rest = text.substr(after);
  if (isListOperator(op->symbol) && rest.find(',') != std::string_view::npos) {
    auto items = splitAtCommas(rest);
    items.back() = " " + std::string(value);
    std::string out(text.substr(0, after));
    for (size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out;
  }
  return replaceFilterValue(text, value);
}

std::string filterValueText(const Json& value) {
  return value.is_string() ? value.get<std::string>() : value.dump();
}

std::string filterToText(const KestrunFilter& filter) {
  const std::string_view sym = getQuerableItemFilterComparisonString(filter.comparison());
  std::string out = filter.metric() + " " + std::string(sym) + " ";
  const auto& values = filter.values();
  if (isListOperator(sym) && values.size() >= 2) {
    for (size_t i = 0; i < values.size(); ++i) out += (i ? "," : "") + filterValueText(values[i]);
  } else if (!values.empty()) {
    out += filterValueText(values.front());
  }
  return out;
}

std::string filterChipLabel(const KestrunFilter& filter) {
  std::string out = filter.metric() + " " + std::string(getQuerableItemFilterComparisonString(filter.comparison()));
  const auto& values = filter.values();
  if (values.size() >= 2) {
    out += " (";
    for (size_t i = 0; i < values.size(); ++i) out += (i ? " OR " : "") + filterValueText(values[i]);
    out += ")";
  } else if (values.size() == 1) {
    out += " " + filterValueText(values.front());
  }
  return out;
}

std::optional<ParsedFilterText> parseFilterText(std::string_view text) {
  const auto pieces = splitAtFilterOperators(text);
  if (pieces.size() != 2) return std::nullopt;
  const auto op = firstOperator(text);
  const auto comparison = getQuerableItemFilterComparisonFromString(op->symbol);
  ParsedFilterText parsed{trimmed(pieces[0]), comparison.value_or(QuerableItemFilterComparison::equal), {}};
  if (!comparison || !isFilterMetricKey(parsed.metric)) return std::nullopt;
  if (isListOperator(op->symbol)) {
    for (const auto& item : splitAtCommas(pieces[1]))
      if (auto v = trimmed(item); !v.empty()) parsed.values.push_back(std::move(v));
  } else {
    parsed.values.push_back(trimmed(pieces[1]));
  }
  return parsed;
}

FilterEnterOutcome decideFilterEnter(std::string_view rawText, bool optionHighlighted) {
  const std::string text = trimmed(rawText);
  if (!hasFilterOperator(text))
    return optionHighlighted ? FilterEnterOutcome::applyHighlightedOption : FilterEnterOutcome::nothing;
  const auto pieces = splitAtFilterOperators(text);
  if (pieces.size() != 2) return FilterEnterOutcome::nothing;
  // The number path skips the value grammar (so "x > 5" is added) but still needs a metric key.
  const std::string value = trimmed(pieces[1]);
  if (text.find_first_of("<>") != std::string::npos && std::regex_match(value, numberPattern()) &&
      isFilterMetricKey(trimmed(pieces[0])))
    return FilterEnterOutcome::addFilter;
  if (optionHighlighted) return FilterEnterOutcome::applyHighlightedOption;
  return isValidFilter(text) ? FilterEnterOutcome::addFilter : FilterEnterOutcome::nothing;
}

std::string chooseFilterOption(std::string_view text, std::string_view option) {
  if (hasFilterOperator(text)) return applyFilterValueSuggestion(text, option);
  const auto& ops = filterTextOperators();
  if (std::find(ops.begin(), ops.end(), option) != ops.end())
    return trimmedRight(text) + " " + std::string(option) + " ";
  return std::string(option) + " ";
}

FilterOptionsPlan planFilterOptions(std::string_view text, const std::vector<std::string>& metricKeys) {
  FilterOptionsPlan plan;
  if (!hasFilterOperator(text)) {
    if (!text.empty() && text.back() == ' ') {
      plan.options = filterTextOperators();
      return plan;
    }
    auto lower = [](std::string_view s) {
      std::string out(s);
      std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
      return out;
    };
    const std::string needle = lower(text);
    std::set<std::string> seen;
    for (const auto& key : metricKeys)
      if (lower(key).find(needle) != std::string::npos && seen.insert(key).second) plan.options.push_back(key);
    plan.keysShown = true;
    return plan;
  }
  const auto pieces = splitAtFilterOperators(text);
  if (pieces.size() == 2) plan.valuesFor = trimmed(pieces[0]);
  return plan;
}

std::vector<std::string> filterValueOptions(const std::vector<std::string>& values) {
  std::vector<std::string> out;
  std::set<std::string> seen;
  for (const auto& v : values)
    if (v != "null" && seen.insert(v).second) out.push_back(v);
  return out;
}

void commitParsedFilter(std::vector<KestrunFilter>& filters, const std::optional<std::string>& editingId,
                        const ParsedFilterText& parsed) {
  std::vector<Json> values(parsed.values.begin(), parsed.values.end());
  if (editingId) {
    for (auto& f : filters)
      if (f.id() == *editingId) {
        f = KestrunFilter(parsed.metric, parsed.comparison, std::move(values), *editingId);
        return;
      }
  }
  filters.emplace_back(parsed.metric, parsed.comparison, std::move(values), editingId.value_or(std::string{}));
}

}  // namespace kestrun
