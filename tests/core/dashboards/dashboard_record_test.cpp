// The dashboard record: its map form, the defaults reading applies and value semantics.
#include <gtest/gtest.h>

#include "dashboard_test_support.h"
#include "core/kernel/errors.h"

namespace kestrun {
namespace {

using test::widgetAt;

TEST(DashboardRecord, AnEmptyMapReadsAsAnEmptyGridDashboard) {
  const auto d = Dashboard::fromMap(Json::object());
  EXPECT_EQ(d, Dashboard());
  EXPECT_EQ(d.toJson(), R"({"name":"","id":"","layoutType":"grid","widgets":[],"isPublic":false})");
}

TEST(DashboardRecord, OnlyExactlyLaneReadsAsALaneDashboard) {
  for (const char* stored : {"Lane", "LANE", "grid", "x"})
    EXPECT_EQ(Dashboard::fromMap(Json{{"layoutType", stored}}).layoutType, DashboardLayoutType::grid) << stored;
  EXPECT_EQ(Dashboard::fromMap(Json{{"layoutType", "lane"}}).layoutType, DashboardLayoutType::lane);
}

TEST(DashboardRecord, WritingAndReadingGivesAnEqualDashboard) {
  Dashboard d("Run", "d1", DashboardLayoutType::lane, {widgetAt("b", 1, 0, 2, 2), widgetAt("a", 0, 0, 1, 1)}, false,
              {"v3", DateTime::parse("2024-05-01T10:00:00.000Z"), DateTime::parse("2024-04-01T08:30:00.000")});
  const Json map = d.toMap();
  EXPECT_EQ(map["updatedAt"], "2024-05-01T10:00:00.000Z");
  EXPECT_EQ(map["createdAt"], "2024-04-01T08:30:00.000");
  const auto back = Dashboard::fromMap(map);
  EXPECT_EQ(back, d);
  EXPECT_EQ(back.hash(), d.hash());
  EXPECT_EQ(back.widgets[0].id(), "b");
  // Two dashboards that differ only in updatedAt are not equal.
  auto later = d;
  later.updatedAt = DateTime::parse("2024-05-01T10:00:01.000Z");
  EXPECT_NE(later, d);
}

TEST(DashboardRecord, CopiesKeepIdLayoutAndStamps) {
  Dashboard d("Run", "d1", DashboardLayoutType::lane, {}, false, {"v1", DateTime::parse("2024-05-01T10:00:00.000Z")});
  const auto copy = d.copyWith({.name = "Runs", .widgets = std::vector{widgetAt("a", 0, 0, 1, 1)}});
  EXPECT_EQ(copy.name, "Runs");
  EXPECT_EQ(copy.id, "d1");
  EXPECT_EQ(copy.layoutType, DashboardLayoutType::lane);
  EXPECT_EQ(copy.updatedAt, d.updatedAt);
  EXPECT_EQ(copy.widgets.size(), 1u);
  EXPECT_EQ(copy.toString().rfind("Dashboard(name: Runs, id: d1, layoutType: DashboardLayoutType.lane, widgets: [", 0), 0u);
}

TEST(DashboardRecord, BadValuesFailTheWholeRead) {
  const std::string version = "Unsupported widget schema version. Expected KestrunWidgetSpecV2 with version: 2.";
  for (const char* text : {R"({"widgets": [{"version": "2"}]})", R"({"widgets": [{"id": "a"}]})",
                           R"({"widgets": [{"version": 2}, {"version": 1}]})"}) {
    try {
      Dashboard::fromMap(Json::parse(text));
      ADD_FAILURE() << text;
    } catch (const FormatError& e) {
      EXPECT_EQ(e.what(), version) << text;
    }
  }
  for (const char* text : {R"({"name": 1})", R"({"id": false})", R"({"widgets": {}})", R"({"widgets": [1]})",
                           R"({"isPublic": "no"})", R"({"updatedAt": 5})"})
    EXPECT_THROW(Dashboard::fromMap(Json::parse(text)), TypeError) << text;
  EXPECT_THROW(Dashboard::fromMap(Json{{"updatedAt", "yesterday"}}), FormatError);
  EXPECT_NO_THROW(Dashboard::fromMap(Json::parse(R"({"widgets": [{"version": 2.0}]})")));
}

}  // namespace
}  // namespace kestrun
