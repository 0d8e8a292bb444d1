#include "core/widget_spec/widget_enums.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kestrun {
namespace {

TEST(EnumParsingTest, NamesTextFormsAndDefaults) {
  const std::optional<LimitType> fallback = LimitType::moreThan;
  struct Case {
    Json stored;
    std::optional<LimitType> expected;
  } cases[] = {
      {"LimitType.lessThan", LimitType::lessThan},
      {"lessThan", LimitType::lessThan},
      {"Anything.else.lessThan", LimitType::lessThan},
      {"lessthan", fallback},   // case-sensitive
      {"", fallback},
      {1, fallback},            // never by index
      {nullptr, fallback},
      {true, fallback},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored.dump());
    EXPECT_EQ(attemptToParseEnum<LimitType>(c.stored, fallback), c.expected);
  }
  EXPECT_EQ(attemptToParseEnum<LimitType>(Json("nope")), std::nullopt);
  EXPECT_EQ(attemptToParseEnum<LimitType>(std::string_view("LimitType.lessThan")), LimitType::lessThan);
  EXPECT_EQ(attemptToParseEnum<LimitType>("lessThan"), LimitType::lessThan);
  EXPECT_EQ(attemptToParseEnum<LimitType>(std::string("Custom"), fallback), fallback);
}

TEST(EnumParsingTest, TextFormAndValueTables) {
  EXPECT_EQ(enumToString(GraphType::stackedBar100), "GraphType.stackedBar100");
  EXPECT_EQ(enumToString(XAxisType::date), "XAxisType.date");
  EXPECT_EQ(enumNames<KestrunTimeRangeQuickSelection>().size(), 17u);
  EXPECT_EQ(enumNames<GraphType>().size(), 10u);
  EXPECT_EQ(toName(QuerableItemFilterComparison::moreThanOrEqual), "moreThanOrEqual");
  // Every name reads back to its own value.
  for (auto t : enumValues<GraphType>()) EXPECT_EQ(fromName<GraphType>(toName(t)), t);
}

TEST(EnumParsingTest, CompositeGraphTypes) {
  for (auto t : enumValues<GraphType>()) {
    const bool composite = t == GraphType::range || t == GraphType::stackedBar || t == GraphType::stackedBar100 ||
                           t == GraphType::stackedArea || t == GraphType::stackedArea100;
    EXPECT_EQ(isComposite(t), composite) << toName(t);
    EXPECT_EQ(supportsParentOnlyOverlays(t), !composite);
  }
}

TEST(EnumParsingTest, DomainOfAMetricKey) {
  const std::pair<const char*, const char*> cases[] = {
      {"training.distance", "training"}, {"sleep", "sleep"},           {"garmin.training.hr_average", "training"},
      {"a.b.c.d", "b"},                  {"", ""},                     {".x", ""},
  };
  for (const auto& [key, domain] : cases) EXPECT_EQ(getDomainTypeStringFromMetric(key), domain) << key;
}

}  // namespace
}  // namespace kestrun
