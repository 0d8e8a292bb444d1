#include "core/graph/plot/chart_hover_controller.h"

#include <gtest/gtest.h>

#include "core/graph/plot/chart_touch_adapter.h"

namespace kestrun {
namespace {

// Counts the controller's notifications.
struct Notifications {
  explicit Notifications(ChartHoverController& c) {
    QObject::connect(&c, &ChartHoverController::changed, [this] { ++count; });
  }
  int count = 0;
};

ChartLineSeries lineAt(std::vector<PlotPoint> points) {
  ChartLineSeries line;
  line.points = std::move(points);
  line.markXOrder();
  return line;
}

TEST(ChartHoverController, SnapsToTheNearestX) {
  ChartHoverController c({20, 0, 10});
  c.updateXValues({20, 0, 10});
  EXPECT_EQ(c.xValues(), (std::vector<double>{0, 10, 20}));
  struct Case {
    double x;
    size_t index;
  };
  for (const auto& k : {Case{5, 0}, Case{5.1, 1}, Case{-3, 0}, Case{99, 2}, Case{15, 1}, Case{10, 1}})
    EXPECT_EQ(c.nearestSpotIndex(k.x), k.index) << k.x;
  EXPECT_EQ(c.nearestXValue(14), 10);
  EXPECT_EQ(c.nearestSpotIndex(std::nan("")), 0u);
  ChartHoverController one({42});
  EXPECT_EQ(one.nearestSpotIndex(-1000), 0u);
  ChartHoverController none;
  EXPECT_EQ(none.nearestSpotIndex(1), std::nullopt);
  EXPECT_EQ(none.nearestXValue(1), std::nullopt);
}

TEST(ChartHoverController, ShowsHidesAndNotifiesOncePerChange) {
  ChartHoverController c({0, 10, 20});
  Notifications n(c);
  c.hide();
  EXPECT_EQ(n.count, 0);  // already hidden
  c.showAtX(11);
  EXPECT_EQ(n.count, 1);
  EXPECT_EQ(c.highlightX(), 11);
  EXPECT_EQ(c.indicators(), (std::map<int, int>{{0, 1}}));
  EXPECT_FALSE(c.isClamped());
  c.showAtXClamped(true, 20);
  EXPECT_TRUE(c.isClamped());
  c.updateXValues({5});
  EXPECT_EQ(n.count, 2);  // new x values notify nobody and keep the cursor
  EXPECT_EQ(c.highlightX(), 20);
  c.hide();
  EXPECT_EQ(n.count, 3);
  EXPECT_FALSE(c.highlightX());
  EXPECT_FALSE(c.isClamped());
  // Without x values the cursor still shows, without a spot.
  ChartHoverController bare;
  bare.showAtX(3);
  EXPECT_TRUE(bare.indicators().empty());
  EXPECT_EQ(bare.highlightX(), 3);
}

TEST(ChartHoverController, DomainValuesGoThroughTheChartsMapping) {
  ChartHoverController c;
  const DateTime t = DateTime::fromMillisecondsSinceEpoch(86'400'000);
  c.showAtDomainValue(t);
  EXPECT_EQ(c.highlightX(), 86'400'000.0);
  // A chart whose bars sit in slots maps instants to slot indices.
  c.setDomainToX([](double ms) { return ms / 86'400'000.0 - 1; });
  c.showAtDomainValue(t);
  EXPECT_EQ(c.highlightX(), 0.0);
}

TEST(ChartHoverController, SeriesAreHighlightedOnlyAtTheSnappedX) {
  ChartHoverController c({1000, 2000});
  std::vector<ChartLineSeries> lines{lineAt({{999, 1}, {1000.0005, 2}, {1000.0005, 3}, {2000, 4}}),
                                     lineAt({{1000.5, 1}, {2000, 2}}), lineAt({}),
                                     lineAt({{2000, 1}, {1000, 2}})};  // unsorted: searched one by one
  EXPECT_TRUE(c.resolveIndicatorsForBars(lines).empty());  // hidden
  c.showAtX(1100);
  EXPECT_EQ(c.resolveIndicatorsForBars(lines), (std::map<int, int>{{0, 1}, {3, 1}}));
  Notifications n(c);
  c.updateIndicatorsForBars(lines);
  EXPECT_EQ(n.count, 1);
  EXPECT_EQ(c.indicators(), (std::map<int, int>{{0, 1}, {3, 1}}));
  const auto copies = ChartTouchAdapter::applyIndicators(lines, c);
  EXPECT_EQ(copies[0].shownIndicators, std::vector<size_t>{1});
  EXPECT_TRUE(copies[1].shownIndicators.empty());
  EXPECT_TRUE(lines[0].shownIndicators.empty());
  // Ties go to the earlier point.
  ChartHoverController mid({5});
  mid.showAtX(5);
  EXPECT_EQ(mid.resolveIndicatorsForBars({lineAt({{5, 1}, {5, 2}})}), (std::map<int, int>{{0, 0}}));
}

TEST(ChartTouchAdapter, PointerEventsMoveAndHideTheCursor) {
  ChartHoverController c({0, 10, 20});
  std::vector<ChartLineSeries> lines{lineAt({{0, 1}, {10, 2}, {20, 3}})};
  int downs = 0, ups = 0, touches = 0;
  ChartTouchAdapter::Callbacks callbacks{
      [&](const ChartPointerEvent&, const ChartTouchResponse&) { ++touches; }, [&] { ++downs; }, [&] { ++ups; },
      [](double localX, double) { return std::optional(localX / 10); }};
  const auto config = ChartTouchAdapter::lineTouchData(c, lines, ChartTouchInteractionMode::pointerHover, callbacks);
  EXPECT_TRUE(config.enabled);
  EXPECT_FALSE(config.handleBuiltInTouches);
  EXPECT_EQ(config.touchSpotThreshold, 10);
  config.onEvent({ChartPointerEventKind::dragStart, 5, 0}, {10.0, {}});
  EXPECT_EQ(c.highlightX(), 10);
  EXPECT_EQ(c.indicators(), (std::map<int, int>{{0, 1}}));
  EXPECT_EQ(downs, 1);
  // A move that hits no spot takes the fallback x of the pointer.
  config.onEvent({ChartPointerEventKind::move, 195, 3}, {});
  EXPECT_EQ(c.highlightX(), 19.5);
  EXPECT_EQ(downs, 1);
  config.onEvent({ChartPointerEventKind::exit, std::nullopt, std::nullopt}, {});
  EXPECT_FALSE(c.highlightX());
  EXPECT_EQ(ups, 1);
  EXPECT_EQ(touches, 3);

  const auto bars = ChartTouchAdapter::barTouchData(c, ChartTouchInteractionMode::pointerHover, callbacks);
  EXPECT_EQ(bars.touchSpotThreshold, 4);
  bars.onEvent({ChartPointerEventKind::tapDown, 1, 1}, {std::nullopt, int64_t{20}});
  EXPECT_EQ(c.highlightX(), 20);
  bars.onEvent({ChartPointerEventKind::tapUp, 1, 1}, {});
  EXPECT_FALSE(c.highlightX());

  // With the inspect layer in charge the plot takes no pointer input.
  EXPECT_FALSE(ChartTouchAdapter::lineTouchData(c, lines, ChartTouchInteractionMode::mobileInspect, callbacks).enabled);
  EXPECT_FALSE(ChartTouchAdapter::barTouchData(c, ChartTouchInteractionMode::mobileInspect, callbacks).onEvent);
}

TEST(ChartTouchAdapter, BuiltInTooltipTexts) {
  for (auto [value, text] : {std::pair{3.0, "3"}, std::pair{2.5, "2.5"}, std::pair{-1.234, "-1.23"},
                             std::pair{0.999, "1"}, std::pair{12.25, "12.25"}, std::pair{12.004, "12"}})
    EXPECT_EQ(ChartTouchAdapter::formatTooltipValue(value), text) << value;
  const auto lines = ChartTouchAdapter::tooltipLines({{0, 12.5, 0xFF00FF00}, {1, 3, 0xFF0000FF}}, {"Power", ""});
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], (std::vector<ChartTooltipSpan>{{"● ", 0xFF00FF00u, 400}, {"Power: ", std::nullopt, 500},
                                                     {"12.5", std::nullopt, 600}}));
  EXPECT_EQ(lines[1], (std::vector<ChartTooltipSpan>{{"3", std::nullopt, 600}}));
  EXPECT_EQ(ChartTouchAdapter::tooltipTextColor(Brightness::dark), 0xFFFFFFFFu);
  EXPECT_EQ(ChartSpotIndicatorStyle::dotFill(0xFF000000), 0xFF383838u);
}

}  // namespace
}  // namespace kestrun
