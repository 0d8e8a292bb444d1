#include "core/data/filter/filter_text.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace kestrun {
namespace {

using Cmp = QuerableItemFilterComparison;
using Enter = FilterEnterOutcome;

struct FilterTextCase {
  std::string text;
  bool valid;
  Enter enter;  // with no option highlighted
  std::optional<ParsedFilterText> parsed;
};

// Cases are named by their text in test listings.
void PrintTo(const FilterTextCase& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class FilterTextTable : public ::testing::TestWithParam<FilterTextCase> {};

TEST_P(FilterTextTable, ValidityEnterAndReading) {
  const auto& c = GetParam();
  EXPECT_EQ(isValidFilter(c.text), c.valid) << c.text;
  EXPECT_EQ(decideFilterEnter(c.text, false), c.enter) << c.text;
  if (c.enter == Enter::addFilter) {
    EXPECT_EQ(parseFilterText(c.text), c.parsed) << c.text;
  }
}

INSTANTIATE_TEST_SUITE_P(
    FilterText, FilterTextTable,
    ::testing::Values(
        FilterTextCase{"training.distance>5000", true, Enter::addFilter,
                       ParsedFilterText{"training.distance", Cmp::moreThan, {"5000"}}},
        FilterTextCase{"  training.distance < 50  ", true, Enter::addFilter,
                       ParsedFilterText{"training.distance", Cmp::lessThan, {"50"}}},
        FilterTextCase{"training.type = Running, Cycling", true, Enter::addFilter,
                       ParsedFilterText{"training.type", Cmp::equal, {"Running", "Cycling"}}},
        FilterTextCase{"training.type != Running,Cycling", true, Enter::addFilter,
                       ParsedFilterText{"training.type", Cmp::notEqual, {"Running", "Cycling"}}},
        // Inner spaces stay: a value picked from the offered list matches.
        FilterTextCase{"training.type = Trail Running", true, Enter::addFilter,
                       ParsedFilterText{"training.type", Cmp::equal, {"Trail Running"}}},
        FilterTextCase{"training.type = Trail  Running ,  Road Run ", true, Enter::addFilter,
                       ParsedFilterText{"training.type", Cmp::equal, {"Trail  Running", "Road Run"}}},
        FilterTextCase{"sleep.date > 31.12.2024", true, Enter::addFilter,
                       ParsedFilterText{"sleep.date", Cmp::moreThan, {"31.12.2024"}}},
        FilterTextCase{"garmin.training.hr_average > -2.5", true, Enter::addFilter,
                       ParsedFilterText{"garmin.training.hr_average", Cmp::moreThan, {"-2.5"}}},
        // One-character values fail the grammar; the number path still adds a number.
        FilterTextCase{"x > 5", false, Enter::addFilter, ParsedFilterText{"x", Cmp::moreThan, {"5"}}},
        FilterTextCase{"x > -5", false, Enter::addFilter, ParsedFilterText{"x", Cmp::moreThan, {"-5"}}},
        FilterTextCase{"x > 50", true, Enter::addFilter, ParsedFilterText{"x", Cmp::moreThan, {"50"}}},
        FilterTextCase{"a = b", false, Enter::nothing, std::nullopt},
        // Three pieces.
        FilterTextCase{"training.distance >= 5", false, Enter::nothing, std::nullopt},
        FilterTextCase{"a => b", false, Enter::nothing, std::nullopt},
        FilterTextCase{"a = b = c", false, Enter::nothing, std::nullopt},
        FilterTextCase{"training.distance <= 5000", false, Enter::nothing, std::nullopt},
        // Non-ASCII letters are outside the grammar.
        FilterTextCase{"training.type = Kävely", false, Enter::nothing, std::nullopt},
        FilterTextCase{"a = x,,y", false, Enter::nothing, std::nullopt},
        FilterTextCase{"training.type =", false, Enter::nothing, std::nullopt},
        FilterTextCase{"training.distance", false, Enter::nothing, std::nullopt},
        FilterTextCase{"", false, Enter::nothing, std::nullopt},
        // The number path needs a metric key and a finite number.
        FilterTextCase{"> 5", false, Enter::nothing, std::nullopt},
        FilterTextCase{"foo bar > 5", false, Enter::nothing, std::nullopt},
        FilterTextCase{"x > NaN", true, Enter::addFilter, ParsedFilterText{"x", Cmp::moreThan, {"NaN"}}},
        FilterTextCase{"x > inf", true, Enter::addFilter, ParsedFilterText{"x", Cmp::moreThan, {"inf"}}},
        FilterTextCase{"x > 0x10", true, Enter::addFilter, ParsedFilterText{"x", Cmp::moreThan, {"0x10"}}},
        FilterTextCase{"x < 1e3", true, Enter::addFilter, ParsedFilterText{"x", Cmp::lessThan, {"1e3"}}}));

TEST(FilterText, NanAndInfinityOnlyPassAsTextNotAsNumbers) {
  // "x > NaN" above is added only because "NaN" is valid grammar; a one-letter non-number is not.
  EXPECT_EQ(decideFilterEnter("x > N", false), Enter::nothing);
  EXPECT_EQ(decideFilterEnter("x > .5", false), Enter::addFilter);
}

TEST(FilterText, EnterWithHighlightedOption) {
  // No operator: a highlighted option is chosen; an operator text with a number still adds first.
  EXPECT_EQ(decideFilterEnter("training.dist", true), Enter::applyHighlightedOption);
  EXPECT_EQ(decideFilterEnter("training.type = Ru", true), Enter::applyHighlightedOption);
  EXPECT_EQ(decideFilterEnter("training.distance > 5000", true), Enter::addFilter);
  EXPECT_EQ(decideFilterEnter("a = b = c", true), Enter::nothing);
}

TEST(FilterText, SuggestionsGoIntoTheText) {
  struct Case {
    std::string text, value, applied;
  };
  for (const auto& c : std::vector<Case>{
           {"training.type = Running, Cyc", "Cycling", "training.type = Running, Cycling"},
           {"training.type != A,B,", "Trail Running", "training.type != A,B, Trail Running"},
           {"training.type = Ru", "Running", "training.type = Running"},
           {"training.type=Ru", "Running", "training.type=Running"},
           {"training.distance > 5,0", "10", "training.distance > 10"},
           {"training.type", "Running", "training.type"},
       })
    EXPECT_EQ(applyFilterValueSuggestion(c.text, c.value), c.applied) << c.text;
  EXPECT_EQ(replaceFilterValue("  training.type  =Ru", "X"), "training.type = X");
}

TEST(FilterText, ChoosingAnOption) {
  EXPECT_EQ(chooseFilterOption("training.distance   ", ">"), "training.distance > ");
  EXPECT_EQ(chooseFilterOption("train", "training.distance"), "training.distance ");
  EXPECT_EQ(chooseFilterOption("training.type = Running,", "Cycling"), "training.type = Running, Cycling");
}

TEST(FilterText, OfferedOptions) {
  const std::vector<std::string> keys{"training.distance", "training.type", "sleep.duration", "training.type"};
  auto plan = planFilterOptions("TRAIN", keys);
  EXPECT_EQ(plan.options, (std::vector<std::string>{"training.distance", "training.type"}));
  EXPECT_TRUE(plan.keysShown);
  EXPECT_EQ(planFilterOptions("", keys).options.size(), 3u);
  plan = planFilterOptions("training.distance ", keys);
  EXPECT_EQ(plan.options, (std::vector<std::string>{"=", "!=", "<", ">"}));
  EXPECT_FALSE(plan.keysShown);
  plan = planFilterOptions(" training.type = Ru", keys);
  EXPECT_TRUE(plan.options.empty());
  EXPECT_EQ(plan.valuesFor, "training.type");
  EXPECT_FALSE(planFilterOptions("training.distance >= 5", keys).valuesFor);
  EXPECT_EQ(filterValueOptions({"Running", "null", "Cycling", "Running"}),
            (std::vector<std::string>{"Running", "Cycling"}));
}

TEST(FilterText, TextFormAndChipLabel) {
  struct Case {
    KestrunFilter filter;
    std::string text, label;
  };
  for (const auto& c : std::vector<Case>{
           {KestrunFilter("training.type", Cmp::equal, {"Running", "Trail Running"}, "a"),
            "training.type = Running,Trail Running", "training.type = (Running OR Trail Running)"},
           {KestrunFilter("training.type", Cmp::notEqual, {"Running", "Cycling"}, "b"),
            "training.type != Running,Cycling", "training.type != (Running OR Cycling)"},
           {KestrunFilter("training.distance", Cmp::moreThan, {"5000", "6000"}, "c"), "training.distance > 5000",
            "training.distance > (5000 OR 6000)"},
           {KestrunFilter("training.distance", Cmp::lessThanOrEqual, {5000}, "d"), "training.distance <= 5000",
            "training.distance <= 5000"},
           {KestrunFilter("training.tags", Cmp::equal, {}, "e"), "training.tags = ", "training.tags ="},
       }) {
    EXPECT_EQ(filterToText(c.filter), c.text);
    EXPECT_EQ(filterChipLabel(c.filter), c.label);
  }
  // A "<=" filter's text cannot be read back.
  EXPECT_FALSE(isValidFilter("training.distance <= 5000"));
}

TEST(FilterText, CommitKeepsIdsAndOrderAndAppendsUnknownDrafts) {
  std::vector<KestrunFilter> filters{KestrunFilter("a", Cmp::equal, {"x"}, "id1"),
                                     KestrunFilter("b", Cmp::equal, {"y"}, "id2")};
  commitParsedFilter(filters, std::string("id1"), ParsedFilterText{"c", Cmp::moreThan, {"50"}});
  ASSERT_EQ(filters.size(), 2u);
  EXPECT_EQ(filters[0].id(), "id1");
  EXPECT_EQ(filters[0].metric(), "c");
  EXPECT_EQ(filters[1].id(), "id2");
  // A draft carried over from the form that is in no chip is appended, not dropped.
  commitParsedFilter(filters, std::string("draft"), ParsedFilterText{"d", Cmp::equal, {"z"}});
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[2].id(), "draft");
  commitParsedFilter(filters, std::nullopt, ParsedFilterText{"e", Cmp::equal, {"z"}});
  ASSERT_EQ(filters.size(), 4u);
  EXPECT_FALSE(filters[3].id().empty());
  EXPECT_NE(filters[3].id(), "draft");
}

}  // namespace
}  // namespace kestrun
