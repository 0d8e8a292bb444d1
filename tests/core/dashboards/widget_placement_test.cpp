// Where new widgets go on a grid, how far the dashboard scrolls to show one, and adding a widget given as
// JSON to a dashboard by name.
#include <gtest/gtest.h>

#include "core/features/dashboard/data/abstract_dashboard_repository.h"
#include "core/features/home/usecases/add_widget_to_dashboard.h"
#include "core/features/home/usecases/find_best_position_for_widget.h"
#include "core/features/home/utils/widget_position_calculator.h"
#include "core/kernel/errors.h"
#include "dashboard_test_support.h"

namespace kestrun {
namespace {

using test::dashboard;
using test::widgetAt;

TEST(WidgetPlacement, TheFirstFreeCellTopmostThenLeftmost) {
  struct Case {
    std::vector<KestrunWidgetSpecV2> existing;
    int64_t width, height, columns;
    WidgetGridPosition expected;
  };
  const std::vector<KestrunWidgetSpecV2> two{widgetAt("a", 0, 0, 4, 4), widgetAt("b", 4, 0, 4, 3)};
  const Case cases[] = {
      {{}, 4, 3, 12, {0, 0}},
      {two, 4, 3, 12, {8, 0}},
      {two, 5, 3, 12, {4, 3}},
      {two, 13, 1, 12, {0, 4}},  // wider than the grid: below everything
      {two, 4, 1, 8, {4, 3}},  // row 3 has room beside the taller widget
      {{widgetAt("a", 0, 0, 12, 100)}, 1, 1, 12, {0, 100}},  // no room in the 100 rows scanned
  };
  for (const auto& c : cases) {
    const auto widget = widgetAt("new", 0, 0, c.width, c.height);
    EXPECT_EQ(findOptimalPositionForWidget(widget, c.existing, c.columns), c.expected)
        << c.width << "x" << c.height << " on " << c.columns;
  }
  EXPECT_EQ(findBestPositionForWidget({widgetAt("a", 3, 0, 1, 4), widgetAt("b", 0, 5, 1, 2)}), (WidgetGridPosition{0, 7}));
  EXPECT_EQ(findBestPositionForWidget({}), (WidgetGridPosition{0, 0}));
}

TEST(WidgetPlacement, ScrollOffsetsCentreTheWidget) {
  WidgetPositionCalculator calc;
  EXPECT_DOUBLE_EQ(calc.calculateGridScrollOffset(widgetAt("a", 0, 2, 4, 3), false, 600), 105);
  // The small screen uses the list's own row and size when it has them.
  auto listed = widgetAt("a", 0, 2, 4, 3).copyWithLayout({.smallScreenY = 1, .smallScreenHeight = 2});
  EXPECT_DOUBLE_EQ(calc.calculateGridScrollOffset(listed, true, 400), (188 + 564) / 2.0 - 200);
  EXPECT_DOUBLE_EQ(calc.calculateGridScrollOffset(widgetAt("a", 0, 0, 1, 1), false, 1000), 0);

  const auto first = widgetAt("c", 0, 0, 1, 1, "chart");
  EXPECT_DOUBLE_EQ(calc.calculateLaneScrollOffset(first, {first}, false, 1000), 0);
  // Lane 1, section 2, third in its section after a table and a circular progress bar.
  const auto table = widgetAt("t", 1, 2, 1, 1, "table", 0);
  const auto bar = KestrunWidgetSpecV2::fromMap(
      Json::parse(R"({"id": "p", "layout": {"x": 1, "y": 2, "z": 1}, "presentation": {"view": "progressBar", "style": "gauge"}})"));
  const auto target = widgetAt("m", 1, 2, 1, 1, "basicCalendar", 2);
  const auto elsewhere = widgetAt("x", 0, 2, 1, 1, "chart", 0);
  EXPECT_DOUBLE_EQ(calc.getWidgetHeightForLane(bar), 250);
  EXPECT_DOUBLE_EQ(calc.calculateLaneScrollOffset(target, {elsewhere, target, bar, table}, false, 200),
                   400 + 400 + 76 + (350 + 8) + (250 + 8) + 250 - 100);
}

class FakeRepository : public AbstractDashboardRepository {
 public:
  std::vector<Dashboard> stored;
  std::vector<Dashboard> loadDashboards() override { return stored; }
  std::optional<Dashboard> getDashboardByName(const std::string& name) override {
    for (const auto& d : stored)
      if (d.name == name) return d;
    return std::nullopt;
  }
  void saveSingleDashboard(const Dashboard& d) override {
    for (auto& s : stored)
      if (s.id == d.id) {
        s = d;
        return;
      }
    stored.push_back(d);
  }
  bool deleteDashboard(const std::string&) override { return false; }
};

struct AddWidgetFixture : ::testing::Test {
  std::shared_ptr<FakeRepository> repo = std::make_shared<FakeRepository>();
  std::optional<Dashboard> shown;
  std::vector<KestrunWidgetSpecV2> added;
  int saves = 0;
  AddWidgetToDashboardUseCase useCase{repo, [this] { return shown; },
                                      [this](const KestrunWidgetSpecV2& w) { added.push_back(w); },
                                      [this] { return ++saves > 0; }};
  Json chart = Json::parse(R"({"version": 2, "id": "new", "layout": {"x": 5, "y": 5, "width": 4, "height": 3},
    "presentation": {"view": "chart"}, "timeRange": {"type": "pastRolling7Days"},
    "data": {"type": "metricsQuery", "timeRange": {"type": "currentCalendarYear"}}})");
};

TEST_F(AddWidgetFixture, TheShownDashboardGetsItThroughTheHomePage) {
  shown = dashboard("Run", "d1", {widgetAt("a", 0, 0, 4, 4), widgetAt("b", 4, 2, 2, 3)});
  useCase.call(Json{{"answer", chart}}, "Run");
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(saves, 1);
  EXPECT_EQ(added[0].layout().x, 0);
  EXPECT_EQ(added[0].layout().y, 5);
  EXPECT_EQ(added[0].layout().width, 4);
  // A chart whose query has its own range takes it.
  EXPECT_EQ(added[0].timeRange().type, KestrunTimeRangeQuickSelection::currentCalendarYear);
  EXPECT_TRUE(repo->stored.empty());
}

TEST_F(AddWidgetFixture, AnotherDashboardIsSavedStraightToTheRepository) {
  shown = dashboard("Run", "d1");
  repo->stored = {dashboard("Ride", "d2", {widgetAt("a", 0, 0, 4, 2)})};
  useCase.call(chart, "Ride");
  EXPECT_TRUE(added.empty());
  EXPECT_EQ(saves, 0);
  ASSERT_EQ(repo->stored[0].widgets.size(), 2u);
  EXPECT_EQ(repo->stored[0].widgets[1].id(), "new");
  EXPECT_EQ(repo->stored[0].widgets[1].layout().y, 2);
}

TEST_F(AddWidgetFixture, BadPayloadsAndUnknownDashboardsRaise) {
  struct Case {
    Json payload;
    std::string name;
    std::string message;
  };
  const Case cases[] = {
      {Json{{"answer", "text"}}, "Run", "Invalid widget payload"},
      {Json::array(), "Run", "Invalid widget payload"},
      {Json{{"version", 1}}, "Run", "Unsupported widget schema version. Expected KestrunWidgetSpecV2 with version: 2."},
      {Json{{"version", 2}}, "Nowhere", "Dashboard Nowhere not found"},
  };
  for (const auto& c : cases) {
    try {
      useCase.call(c.payload, c.name);
      ADD_FAILURE() << c.payload.dump();
    } catch (const std::exception& e) {
      EXPECT_EQ(std::string(e.what()), c.message);
    }
  }
  EXPECT_THROW(useCase.call(Json{{"version", 2}, {"presentation", {{"view", "Chart"}}}}, "Run"), ArgumentError);
}

}  // namespace
}  // namespace kestrun
