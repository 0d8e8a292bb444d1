#include "core/graph/graph_tag_lookup.h"

#include <gtest/gtest.h>

#include "chart_model_support.h"

namespace kestrun {
namespace {

using chart_model_test::iso;
using chart_model_test::json;

KestrunVariableWithData withRows(std::vector<Json> rows) {
  KestrunVariableWithData s;
  s.data = std::move(rows);
  return s;
}

Json tagObject(const char* customName, const char* abstractTagId, const char* color) {
  Json t = Json::object();
  t["id"] = "t";
  t["customName"] = customName;
  t["tagTypeCode"] = "code";
  t["color"] = color ? Json(color) : Json(nullptr);
  t["abstractTagId"] = abstractTagId;
  return t;
}

std::vector<std::pair<std::string, ArgbColor>> entries(const InsertionOrderedMap<ArgbColor>& tags) {
  return {tags.begin(), tags.end()};
}

TEST(GraphTagLookup, XValuesAreReadUnderTheAxisKey) {
  const Json row = json(R"({"time": "t", "minute": "m", "hour": "h", "date": "d", "month": "mo", "week": "w",
                            "index": 3, "training.type": "run"})");
  struct Case {
    XAxisType axis;
    std::optional<std::string> xAxis;
    std::optional<Json> expected;
  };
  const Case cases[] = {
      {XAxisType::intraDay, std::nullopt, Json("t")},   {XAxisType::minute, std::nullopt, Json("m")},
      {XAxisType::hour, std::nullopt, Json("h")},       {XAxisType::date, std::nullopt, Json("d")},
      {XAxisType::month, std::nullopt, Json("mo")},     {XAxisType::week, std::nullopt, Json("w")},
      {XAxisType::record, std::nullopt, Json(3)},       {XAxisType::category, "training.type", Json("run")},
      {XAxisType::category, std::nullopt, std::nullopt}, {XAxisType::category, "nothing", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(xValueFromDataPoint(row, c.axis, c.xAxis), c.expected) << toName(c.axis);
  // Series rows keep the x of the minute and hour axes under "time" and a category under "category".
  EXPECT_EQ(xValueFromDataPoint(json(R"({"time": "t"})"), XAxisType::minute, std::nullopt), Json("t"));
  EXPECT_EQ(xValueFromDataPoint(json(R"({"time": "t"})"), XAxisType::hour, std::nullopt), Json("t"));
  EXPECT_EQ(xValueFromDataPoint(json(R"({"category": "run"})"), XAxisType::category, "training.type"), Json("run"));
  EXPECT_EQ(xValueFromDataPoint(json(R"({"category": "run"})"), XAxisType::category, std::nullopt), std::nullopt);
}

TEST(GraphTagLookup, RowsMatchByDayOnTheDateAxisAndExactlyElsewhere) {
  Json evening = Json::object();
  evening["date"] = iso(2024, 5, 2, 18, 30);
  evening["week"] = iso(2024, 5, 2, 18, 30);
  evening["_tagObjects"] = Json::array({tagObject("race", "", "#808080")});
  const std::vector<KestrunVariableWithData> series{withRows({evening})};
  const Json midnight = iso(2024, 5, 2);
  EXPECT_EQ(entries(getTagsForXValue(series, midnight, XAxisType::date, std::nullopt)),
            (std::vector<std::pair<std::string, ArgbColor>>{{"race", 0xFF808080}}));
  EXPECT_TRUE(getTagsForXValue(series, midnight, XAxisType::week, std::nullopt).empty());
  EXPECT_EQ(getTagsForXValue(series, Json(iso(2024, 5, 2, 18, 30)), XAxisType::week, std::nullopt).size(), 1u);
  EXPECT_TRUE(getTagsForXValue(series, Json(iso(2024, 5, 3)), XAxisType::date, std::nullopt).empty());
}

TEST(GraphTagLookup, FirstOccurrenceOfANameFixesItsColour) {
  Json first = json(R"({"index": 0, "tag.tag": "flat", "tag.color": "0xFF4CAF50"})");
  first["_tagObjects"] = Json::array({tagObject("", "hill", "#AA112233"), json(R"({"customName": 5})"), Json(3),
                                      tagObject("", "", nullptr), tagObject("long", "", "#zz")});
  Json second = json(R"({"index": 0, "tag.abstract_tag_id": "track", "tag.tag_color": "FF0000"})");
  second["_tagObjects"] = Json::array({tagObject("hill", "", "#000000")});
  Json elsewhere = json(R"({"index": 1, "tag.tag": "other"})");
  const std::vector<KestrunVariableWithData> series{withRows({first, elsewhere}), withRows({second})};
  EXPECT_EQ(entries(getTagsForXValue(series, Json(0), XAxisType::record, std::nullopt)),
            (std::vector<std::pair<std::string, ArgbColor>>{{"hill", 0xAA112233},
                                                            {"code", kDefaultTagColor},
                                                            {"long", kDefaultTagColor},
                                                            {"flat", 0xFF4CAF50},
                                                            {"track", 0xFFFF0000}}));
}

TEST(GraphTagLookup, TagColoursAcceptEveryStoredForm) {
  struct Case {
    std::optional<std::string> text;
    ArgbColor expected;
  };
  const Case cases[] = {
      {"0xFF4CAF50", 0xFF4CAF50}, {"0X804CAF50", 0x804CAF50}, {"#808080", 0xFF808080}, {"#AARRGGBB", kDefaultTagColor},
      {"3B82F6", 0xFF3B82F6},     {"blue", kDefaultTagColor}, {"", kDefaultTagColor},   {std::nullopt, 0xFF2196F3},
  };
  for (const auto& c : cases) EXPECT_EQ(parseTagColor(c.text), c.expected) << c.text.value_or("none");
  EXPECT_EQ(GraphLabelTheme::axisLabelFontSize, 11);
  EXPECT_EQ(GraphLabelTheme::pillFontSize, 13);
}

}  // namespace
}  // namespace kestrun
