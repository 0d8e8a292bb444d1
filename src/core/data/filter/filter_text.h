#pragma once
// The one-line filter text language of the filter editor: "metric op values", op one of "=", "!=", "<", ">".
// Pure functions, so the editor's behaviour is decided (and tested) without widgets.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/widget_spec/kestrun_filter.h"

namespace kestrun {

// The four operators the text language reads, in the order they are offered.
const std::vector<std::string>& filterTextOperators();

// Whether the text holds any of the four operators.
bool hasFilterOperator(std::string_view text);
// The text cut at every operator occurrence ("!=" is one token); empty pieces are kept, so "a >= 5" gives 3.
std::vector<std::string> splitAtFilterOperators(std::string_view text);
// A metric key: word groups joined by dots, ASCII only.
bool isFilterMetricKey(std::string_view text);

bool isValidFilter(std::string_view text);
// Puts a chosen value into the text: after "=" / "!=" it replaces the last comma item, else the whole value.
std::string applyFilterValueSuggestion(std::string_view text, std::string_view value);
// Replaces the whole value part, keeping the spacing around the operator.
std::string replaceFilterValue(std::string_view text, std::string_view value);

// "metric sym values": several values joined by "," for "=" and "!=", else the first value only.
std::string filterToText(const KestrunFilter& filter);
// The chip label "metric sym (v1 OR v2)".
std::string filterChipLabel(const KestrunFilter& filter);
// A filter value as shown (values are stored as JSON; texts unquoted).
std::string filterValueText(const Json& value);

struct ParsedFilterText {
  std::string metric;
  QuerableItemFilterComparison comparison;
  std::vector<std::string> values;
  bool operator==(const ParsedFilterText&) const = default;
};
// Reads the text into a filter's parts. Only the spaces around the operator and around each comma item go;
// spaces inside a value stay ("Trail Running"). Nothing unless it splits into exactly two pieces around a
// known operator and the first piece is a metric key.
std::optional<ParsedFilterText> parseFilterText(std::string_view text);

// What one Enter press in the text field does.
enum class FilterEnterOutcome { nothing, addFilter, applyHighlightedOption };
FilterEnterOutcome decideFilterEnter(std::string_view text, bool optionHighlighted);

// The field's text after choosing an offered option (an operator, a metric key or a value).
std::string chooseFilterOption(std::string_view text, std::string_view option);

// The options for the current text: metric keys, the operators, or a value lookup for a metric.
struct FilterOptionsPlan {
  std::vector<std::string> options;     // ready options (keys or operators)
  std::optional<std::string> valuesFor;  // the metric whose distinct values are to be fetched
  bool keysShown = false;                // options are metric keys (drawn in their domain colour)
};
FilterOptionsPlan planFilterOptions(std::string_view text, const std::vector<std::string>& metricKeys);
// Fetched values made into options: repeats and "null" left out, order kept.
std::vector<std::string> filterValueOptions(const std::vector<std::string>& values);

// Adds a read filter to the list: replaces the one with `editingId` (keeping id and place) when it is in the
// list, else appends a new filter under `newId` (a draft carried over from the form keeps its id).
void commitParsedFilter(std::vector<KestrunFilter>& filters, const std::optional<std::string>& editingId,
                        const ParsedFilterText& parsed);

}  // namespace kestrun
