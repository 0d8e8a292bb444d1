#include "core/data/filter/filter_form.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kestrun {
namespace {

using Cmp = QuerableItemFilterComparison;

std::vector<std::string> valuesOf(const KestrunFilter& f) {
  std::vector<std::string> out;
  for (const auto& v : f.values()) out.push_back(v.get<std::string>());
  return out;
}

TEST(FilterForm, DraftAndErrorByComparisonAndText) {
  struct Case {
    Cmp cmp;
    std::string text;
    std::vector<std::string> values;  // empty: no filter
    std::string error;
  };
  for (const auto& c : std::vector<Case>{
           {Cmp::equal, "Trail Running, Cycling", {"Trail Running", "Cycling"}, ""},
           {Cmp::notEqual, " A ,, B ", {"A", "B"}, ""},
           {Cmp::equal, " , ", {}, "At least one value is required"},
           {Cmp::equal, "   ", {}, "Value is required"},
           {Cmp::moreThan, "", {}, "Value is required"},
           {Cmp::moreThan, "abc", {}, "Value must be a number or date"},
           {Cmp::moreThan, "31.12.2024", {"31.12.2024"}, ""},
           {Cmp::lessThan, " -2.5 ", {"-2.5"}, ""},
           {Cmp::moreThanOrEqual, "1-2-2025", {"1-2-2025"}, ""},
           {Cmp::lessThanOrEqual, "99.99.2024", {"99.99.2024"}, ""},  // only the shape is checked
           {Cmp::moreThan, "31.12.24", {}, "Value must be a number or date"},
           {Cmp::moreThan, "NaN", {}, "Value must be a number or date"},
           {Cmp::moreThan, "inf", {}, "Value must be a number or date"},
           {Cmp::moreThan, "5,000", {}, "Value must be a number or date"},
       }) {
    const auto draft = buildFilterFormDraft(std::string("training.type"), c.cmp, c.text, "id-1");
    EXPECT_EQ(filterFormError(c.cmp, c.text), c.error) << c.text;
    if (c.values.empty()) {
      EXPECT_FALSE(draft) << c.text;
      continue;
    }
    ASSERT_TRUE(draft) << c.text;
    EXPECT_EQ(valuesOf(*draft), c.values);
    EXPECT_EQ(draft->id(), "id-1");
    EXPECT_EQ(draft->comparison(), c.cmp);
    EXPECT_EQ(draft->metric(), "training.type");
  }
  // No metric (for example a tag key outside the catalogue) or no comparison: no filter.
  EXPECT_FALSE(buildFilterFormDraft(std::nullopt, Cmp::equal, "Long Run", "x"));
  EXPECT_FALSE(buildFilterFormDraft(std::string("m"), std::nullopt, "Long Run", "x"));
  // A new filter gets a fresh time-based id.
  const auto a = buildFilterFormDraft(std::string("m"), Cmp::equal, "x", "");
  const auto b = buildFilterFormDraft(std::string("m"), Cmp::equal, "x", "");
  ASSERT_TRUE(a && b);
  EXPECT_FALSE(a->id().empty());
  EXPECT_NE(a->id(), b->id());
}

TEST(FilterForm, ValueTextAndChosenValues) {
  EXPECT_EQ(filterFormValueText(KestrunFilter("t", Cmp::equal, {"Running", "Trail Running"}, "a")),
            "Running, Trail Running");
  EXPECT_EQ(filterFormValueText(KestrunFilter("t", Cmp::moreThan, {"5000", "6000"}, "a")), "5000");
  EXPECT_EQ(filterFormValueText(KestrunFilter("t", Cmp::equal, {}, "a")), "");
  EXPECT_EQ(filterFormTextWithValue(Cmp::notEqual, "A ", "B"), "A, B");
  EXPECT_EQ(filterFormTextWithValue(Cmp::equal, "  ", "B"), "B");
  EXPECT_EQ(filterFormTextWithValue(Cmp::lessThan, "12", "5000"), "5000");
}

TEST(FilterForm, SuggestionPagesOfFifty) {
  std::vector<std::string> values;
  for (int i = 0; i < 120; ++i) values.push_back("Value " + std::to_string(i));
  values.push_back("Value 3");  // repeat
  FilterSuggestionPages pages;
  pages.setValues(values);
  EXPECT_EQ(pages.all().size(), 120u);
  EXPECT_EQ(pages.displayed().size(), 50u);
  EXPECT_TRUE(pages.hasMore());
  pages.loadMore();
  EXPECT_EQ(pages.displayed().size(), 100u);
  EXPECT_TRUE(pages.hasMore());
  pages.loadMore();
  EXPECT_EQ(pages.displayed().size(), 120u);
  EXPECT_FALSE(pages.hasMore());
  pages.loadMore();
  EXPECT_EQ(pages.page(), 2);

  pages.setValues({"Running", "Trail Running", "Cycling", "RUN club"});
  pages.narrow("run");
  EXPECT_EQ(pages.displayed(), (std::vector<std::string>{"Running", "Trail Running", "RUN club"}));
  EXPECT_FALSE(pages.hasMore());
  pages.narrow("");
  EXPECT_EQ(pages.displayed().size(), 4u);
  pages.clear();
  EXPECT_TRUE(pages.displayed().empty());
}

TEST(FilterForm, ArrowKeysOverOptions) {
  struct Case {
    int index, n, down, up, textUp;
  };
  for (const auto& c : std::vector<Case>{
           {-1, 0, -1, -1, -1},  // no options: nothing changes
           {-1, 1, 0, 0, 0},
           {-1, 4, 0, 3, 2},  // the text field's up from none lands before the last
           {0, 4, 1, 3, 3},
           {3, 4, 0, 2, 2},
       }) {
    EXPECT_EQ(nextOptionIndex(c.index, c.n), c.down) << c.index << "/" << c.n;
    EXPECT_EQ(previousOptionIndex(c.index, c.n), c.up) << c.index << "/" << c.n;
    EXPECT_EQ(previousTextOptionIndex(c.index, c.n), c.textUp) << c.index << "/" << c.n;
  }
}

}  // namespace
}  // namespace kestrun
