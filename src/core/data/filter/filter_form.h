#pragma once
// The rules of the visual filter form: which value an ordering comparison takes, the filter the form
// describes, its error messages and the paging of value suggestions. Pure, so the form is tested without widgets.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/widget_spec/kestrun_filter.h"

namespace kestrun {

// The six comparisons in the order the form offers them.
const std::vector<QuerableItemFilterComparison>& filterFormComparisons();
// "=" and "!=" take a comma-separated list; the others one number or date.
bool isListComparison(QuerableItemFilterComparison comparison);

// A finite number, or a day-month-year date shape (d.m.yyyy or d-m-yyyy; day and month not range-checked).
bool isValidComparisonValue(std::string_view text);

// The filter the form describes, or none. `id` empty gives a new time-based id.
std::optional<KestrunFilter> buildFilterFormDraft(const std::optional<std::string>& metric,
                                                  std::optional<QuerableItemFilterComparison> comparison,
                                                  std::string_view valueText, const std::string& id);
// Why a chosen metric and comparison give no filter: "Value is required", "At least one value is required" or
// "Value must be a number or date"; empty when the form does give one.
std::string filterFormError(QuerableItemFilterComparison comparison, std::string_view valueText);

// The value field's text for a filter: list values joined by ", ", else the first value.
std::string filterFormValueText(const KestrunFilter& filter);
// The field's text after choosing a value: appended as a further list item for "=" / "!=", else replaced.
std::string filterFormTextWithValue(QuerableItemFilterComparison comparison, std::string_view text,
                                    std::string_view value);

// Value suggestions shown 50 at a time, narrowed by the field's text.
class FilterSuggestionPages {
 public:
  static constexpr size_t kPageSize = 50;

  // Fetched values: repeats dropped (order kept); shows the first page.
  void setValues(const std::vector<std::string>& values);
  void clear();
  // Values containing the text regardless of case (all for an empty text); back to the first page.
  void narrow(std::string_view text);
  // 50 more, while there are more.
  void loadMore();

  const std::vector<std::string>& all() const { return all_; }
  const std::vector<std::string>& filtered() const { return filtered_; }
  const std::vector<std::string>& displayed() const { return displayed_; }
  bool hasMore() const { return hasMore_; }
  int page() const { return page_; }

 private:
  void showFirstPage();

  std::vector<std::string> all_, filtered_, displayed_;
  int page_ = 0;
  bool hasMore_ = false;
};

// Arrow keys over n options: down wraps to the first, up from none or the first goes to the last.
int nextOptionIndex(int index, int n);
int previousOptionIndex(int index, int n);
// The text field's arrow up: (index - 1 + n) mod n, so from none it lands on the option before the last.
int previousTextOptionIndex(int index, int n);

}  // namespace kestrun
