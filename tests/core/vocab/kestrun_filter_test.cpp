#include "core/widget_spec/kestrun_filter.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>

#include "test_support.h"

namespace kestrun {
namespace {

using C = QuerableItemFilterComparison;

TEST(KestrunFilterTest, SymbolsBothWays) {
  const std::pair<C, const char*> table[] = {{C::lessThan, "<"},         {C::moreThan, ">"},
                                             {C::equal, "="},            {C::notEqual, "!="},
                                             {C::lessThanOrEqual, "<="}, {C::moreThanOrEqual, ">="}};
  for (const auto& [c, s] : table) {
    EXPECT_EQ(getQuerableItemFilterComparisonString(c), s);
    EXPECT_EQ(getQuerableItemFilterComparisonFromString(s), c);
  }
  for (const char* bad : {"==", "=>", "->", "", "lessThan"}) {
    EXPECT_EQ(getQuerableItemFilterComparisonFromString(bad), std::nullopt) << bad;
    Json m = {{"metric", "training.distance"}, {"comparison", bad}};
    try {
      KestrunFilter::fromMap(m);
      ADD_FAILURE() << "accepted " << bad;
    } catch (const FormatError& e) {
      EXPECT_EQ(std::string(e.what()), std::string("Invalid comparison string: ") + bad);
    }
  }
  EXPECT_THROW(KestrunFilter::fromMap(test::json(R"({"metric":"x"})")), TypeError);
  EXPECT_THROW(KestrunFilter::fromMap(test::json(R"({"metric":"x","comparison":1})")), TypeError);
}

TEST(KestrunFilterTest, ReadingAndWriting) {
  const auto single = KestrunFilter::fromMap(test::json(R"({"metric":"training.distance","comparison":">","values":5000,"id":"f1"})"));
  ASSERT_EQ(single.values().size(), 1u);
  EXPECT_TRUE(single.values()[0].is_number_integer());
  EXPECT_EQ(single.toJson(),
            R"({"metric":"training.distance","dataField":"training.distance","comparison":">","values":["5000"],"id":"f1"})");

  const auto legacy = KestrunFilter::fromMap(test::json(R"({"dataField":"training.type","comparison":"=","values":["Run",true,2.0],"id":"f2"})"));
  EXPECT_EQ(legacy.metric(), "training.type");
  EXPECT_EQ(legacy.toMap()["values"], test::json(R"(["Run","true","2.0"])"));

  const auto empty = KestrunFilter::fromMap(test::json(R"({"comparison":"<","values":[],"id":"f3"})"));
  EXPECT_EQ(empty.metric(), "");
  EXPECT_EQ(empty.toMap()["values"], Json::array());
}

TEST(KestrunFilterTest, RoundTripTurnsValuesIntoText) {
  const KestrunFilter original("training.distance", C::moreThanOrEqual, {Json(5000), Json("Run")}, "keep-me");
  const auto back = KestrunFilter::fromMap(Json::parse(original.toJson()));
  EXPECT_EQ(back.id(), "keep-me");
  EXPECT_EQ(back.values(), (std::vector<Json>{"5000", "Run"}));
  EXPECT_NE(back, original);  // 5000 came back as "5000"
  EXPECT_EQ(KestrunFilter::fromMap(back.toMap()), back);
}

TEST(KestrunFilterTest, MissingIdGetsAFreshTimeBasedIdOnEveryRead) {
  const Json m = test::json(R"({"metric":"m","comparison":"="})");
  const auto a = KestrunFilter::fromMap(m), b = KestrunFilter::fromMap(m);
  EXPECT_NE(a.id(), b.id());
  EXPECT_NE(a, b);
  const std::regex v1("^[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$");
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) ids.insert(KestrunFilter::empty().id());
  EXPECT_EQ(ids.size(), 1000u);
  EXPECT_TRUE(std::regex_match(*ids.begin(), v1)) << *ids.begin();
}

TEST(KestrunFilterTest, EqualityAndHashAgree) {
  const KestrunFilter a("m", C::equal, {Json(5)}, "id");
  const KestrunFilter b("m", C::equal, {Json(5.0)}, "id");
  EXPECT_EQ(a, b);
  EXPECT_EQ(a.hash(), b.hash());
  EXPECT_NE(a, a.copyWith({.metric = "n"}));
  EXPECT_NE(a, KestrunFilter("m", C::notEqual, {Json(5)}, "id"));
  EXPECT_EQ(a.copyWith({.id = "other"}).id(), "other");
}

}  // namespace
}  // namespace kestrun
