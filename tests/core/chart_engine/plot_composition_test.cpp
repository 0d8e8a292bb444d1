#include "core/graph/plot/plot_composition.h"

#include <gtest/gtest.h>

#include "core/graph/plot/chart_trackball_layout.h"

namespace kestrun {
namespace {

BarGroup compositionGroup(int64_t x, std::vector<double> tops, Argb color = 0xFF336699u) {
  BarGroup g;
  g.x = x;
  for (double top : tops) g.rods.push_back(BarRod{0, top, color, 12, {}});
  return g;
}

ChartAxisTitle shownTitle(double reserved, double interval) {
  ChartAxisTitle t;
  t.show = true;
  t.reservedSize = reserved;
  t.interval = interval;
  t.label = [](double v, const AxisTitlePosition&) -> std::optional<ChartAxisLabel> {
    return ChartAxisLabel{std::to_string(static_cast<int>(v)), 0, false, 0};
  };
  return t;
}

TEST(PlotComposition, ReserveOnlyTitlesKeepRoomAndIntervalButDrawNothing) {
  ChartAxisTitles titles{shownTitle(44, 5), {}, shownTitle(34, 2), {}};
  const auto reserved = reserveOnlyTitles(titles);
  EXPECT_TRUE(reserved.left.show);
  EXPECT_EQ(reserved.left.reservedSize, 44);
  EXPECT_EQ(reserved.left.interval, 5);
  EXPECT_EQ(reserved.bottom.reservedSize, 34);
  EXPECT_FALSE(reserved.left.label(10, {}).has_value());
  EXPECT_FALSE(reserved.bottom.label(2, {}).has_value());
  EXPECT_FALSE(reserved.right.show);
  EXPECT_TRUE(titles.left.label(10, {}).has_value());  // the original is untouched
}

TEST(PlotComposition, RightAxisLinesAndTheirOverlaysAreRescaledIntoTheLeftRange) {
  ChartSeriesBundle lines;
  lines.lines = {ChartLineSeries{{{0, 5}, {1, 10}}}, ChartLineSeries{{{0, 120}, {1, 170}}},
                 ChartLineSeries{{{0, 145}, {1, 145}}}, ChartLineSeries{{{0, 5}, {1, 5}}}};
  lines.lines[2].overlayOnSecondaryAxis = true;  // the average of the right-axis series
  lines.meta = {{"left", false, "a"}, {"right", true, "b"}};
  ChartAxisConfig axis;
  axis.minY = 0;
  axis.maxY = 12;
  axis.hasSecondaryAxis = true;
  axis.secondaryMinY = 100;
  axis.secondaryMaxY = 180;
  const auto out = normalizeSecondaryLines(lines, axis);
  EXPECT_EQ(out[0].points[1].y, 10);
  EXPECT_DOUBLE_EQ(out[1].points[0].y, 3);   // (120 − 100) / 80 × 12
  EXPECT_DOUBLE_EQ(out[1].points[1].y, 10.5);
  EXPECT_DOUBLE_EQ(out[2].points[0].y, 6.75);
  EXPECT_EQ(out[3].points[0].y, 5);  // the overlay of a left series stays

  axis.secondaryMaxY = 100;  // no span: nothing changes
  EXPECT_EQ(normalizeSecondaryLines(lines, axis)[1].points[0].y, 120);
  axis.hasSecondaryAxis = false;
  axis.secondaryMaxY = 180;
  EXPECT_EQ(normalizeSecondaryLines(lines, axis)[1].points[0].y, 120);
}

TEST(PlotComposition, BarsShrinkToTheirSlotsButNeverGrow) {
  struct Case {
    double plotWidth;
    size_t groups;
    double expectedWidth;
  } cases[] = {
      {1000, 10, 12},      // slot 100: 12 < 85, unchanged
      {100, 10, 8.5},      // slot 10: 12 → 8.5
      {10, 100, 0.5},      // slot 0.1: never below 0.5
  };
  for (const auto& c : cases) {
    std::vector<BarGroup> groups;
    for (size_t i = 0; i < c.groups; ++i) groups.push_back(compositionGroup(static_cast<int64_t>(i), {5}));
    const auto out = scaleBarGroupWidths(groups, c.plotWidth);
    EXPECT_DOUBLE_EQ(out[0].rods[0].width, c.expectedWidth) << c.plotWidth;
  }
  // Two rods side by side: the space between them shrinks by the same factor.
  auto out = scaleBarGroupWidths({compositionGroup(0, {1, 2})}, 20);  // group 26 wide, target 17
  EXPECT_NEAR(out[0].rods[0].width + out[0].rods[1].width + out[0].barsSpace, 17, 1e-9);
  EXPECT_TRUE(scaleBarGroupWidths({}, 100).empty());
}

TEST(PlotComposition, BarCornersRoundAwayFromTheBase) {
  const BarRod up{0, 5, 0, 12, {}}, down{0, -5, 0, 12, {}};
  EXPECT_EQ(barRadius(up, 8), (BarCornerRadii{2, 2, 0, 0}));
  EXPECT_EQ(barRadius(down, 8), (BarCornerRadii{0, 0, 2, 2}));
  EXPECT_EQ(barRadius(up, 40), (BarCornerRadii{3, 3, 0, 0}));  // at most 3
}

TEST(PlotComposition, OnlyTheVisibleGroupAtTheRoundedCursorIsEmphasised) {
  std::vector<BarGroup> groups = {compositionGroup(0, {3}), compositionGroup(1, {4}),
                                  compositionGroup(2, {0}, kChartTransparent)};
  EXPECT_EQ(emphasizedBarGroupIndex(groups, 0.6), 1u);
  EXPECT_EQ(emphasizedBarGroupIndex(groups, 1.4), 1u);
  EXPECT_FALSE(emphasizedBarGroupIndex(groups, 2.0));  // a placeholder slot
  EXPECT_FALSE(emphasizedBarGroupIndex(groups, std::nullopt));
  const auto out = applyBarHoverEmphasis(groups, 1);
  EXPECT_EQ(out[0], groups[0]);
  EXPECT_EQ(out[1].rods[0].borderWidth, 1);
  EXPECT_EQ(out[1].rods[0].borderColor, 0xCCFFFFFFu);
  // 22 % toward white per channel: 0x33 → 0x60, 0x66 → 0x88, 0x99 → 0xAF.
  EXPECT_EQ(out[1].rods[0].color, 0xFF6088AFu);
}

TEST(PlotComposition, PointerFallbackSnapsToTheNearestX) {
  ChartHoverController controller({0, 10, 20, 30});
  EXPECT_EQ(resolveHoverFallbackX(300, 350, 40, 10, 0, 30, controller), 30);  // right edge
  EXPECT_EQ(resolveHoverFallbackX(-20, 350, 40, 10, 0, 30, controller), 0);
  EXPECT_EQ(resolveHoverFallbackX(110, 350, 40, 10, 0, 30, controller), 10);  // 11 → 10
  EXPECT_FALSE(resolveHoverFallbackX(100, std::nullopt, 40, 10, 0, 30, controller));
  EXPECT_FALSE(resolveHoverFallbackX(100, 40, 40, 10, 0, 30, controller));
}

TEST(PlotComposition, DifferenceShadingOnlyBetweenSeriesOnOneSide) {
  std::vector<ChartLineSeries> lines = {ChartLineSeries{{{0, 1}, {1, 3}}, 0xFFFF0000u},
                                        ChartLineSeries{{{0, 2}, {1, 2}}, 0xFF0000FFu},
                                        ChartLineSeries{{{0, 0}, {1, 4}}, 0xFF00FF00u}};
  std::vector<ChartSeriesMeta> meta = {{"a", false, "a"}, {"b", false, "b"}, {"c", true, "c"}};
  const auto fill = differenceShadingFill(lines, meta, {});
  ASSERT_TRUE(fill);
  EXPECT_EQ(fill->from, 0);
  EXPECT_EQ(fill->to, 1);
  EXPECT_TRUE(fill->gradient);
  EXPECT_FALSE(differenceShadingFill(lines, meta, {"a", "c"}));  // different axes
  EXPECT_TRUE(differenceShadingFill(lines, meta, {"a", "b", "c"}));  // not two keys: the first two
}

TEST(PlotComposition, MixedPlotDrawsBarsUnderLinesWithLabelsOnce) {
  ChartSeriesBundle bars{ChartBundleKind::bar};
  bars.barGroups = {compositionGroup(0, {3}), compositionGroup(1, {5})};
  ChartSeriesBundle lines;
  lines.lines = {ChartLineSeries{{{0, 2}, {1, 4}}}};
  lines.meta = {{"line", false, "l"}};
  ChartAxisConfig axis;
  axis.minX = -0.5;
  axis.maxX = 1.5;
  axis.maxY = 6;
  ChartAxisTitles titles{shownTitle(40, 2), {}, shownTitle(34, 1), {}};
  ChartHoverController hover({0, 1});
  std::vector<std::pair<double, double>> notified;
  MixedPlotInputs in{axis, bars, lines, titles, hover};
  in.notifyHover = [&](double x, double y) { notified.emplace_back(x, y); };
  in.pointerFallback = [](double, double) -> std::optional<double> { return 1.0; };
  const auto spec = buildMixedPlot(in);
  ASSERT_EQ(spec.layers.size(), 2u);
  EXPECT_EQ(spec.layers[0].kind, ChartBundleKind::bar);
  EXPECT_EQ(spec.layers[1].kind, ChartBundleKind::line);
  EXPECT_TRUE(spec.layers[0].titles.left.label(2, {}).has_value());
  EXPECT_FALSE(spec.layers[1].titles.left.label(2, {}).has_value());
  EXPECT_EQ(spec.layers[1].titles.left.reservedSize, 40);

  // The line plot takes the pointer: a touched spot moves the cursor and is reported with its y.
  ChartTouchResponse spot;
  spot.firstSpotX = 1;
  spot.firstSpotY = 4;
  spec.layers[1].touch.onEvent({ChartPointerEventKind::move, 10.0, 10.0}, spot);
  EXPECT_EQ(hover.highlightX(), 1);
  ASSERT_EQ(notified.size(), 1u);
  EXPECT_EQ(notified[0], std::make_pair(1.0, 4.0));
  spec.layers[1].touch.onEvent({ChartPointerEventKind::exit}, {});
  EXPECT_FALSE(hover.highlightX());

  // Without lines the bar plot alone, with its own labels and the pointer fallback.
  ChartSeriesBundle none;
  MixedPlotInputs barsOnly{axis, bars, none, titles, hover};
  barsOnly.pointerFallback = [](double, double) -> std::optional<double> { return 0.0; };
  const auto single = buildMixedPlot(barsOnly);
  ASSERT_EQ(single.layers.size(), 1u);
  single.layers[0].touch.onEvent({ChartPointerEventKind::move, 1.0, 1.0}, {});
  EXPECT_EQ(hover.highlightX(), 0);
}

TEST(PlotComposition, MobileInspectTurnsTouchOff) {
  ChartSeriesBundle bars{ChartBundleKind::bar};
  ChartSeriesBundle lines;
  lines.lines = {ChartLineSeries{{{0, 2}, {1, 4}}}};
  ChartAxisConfig axis;
  ChartAxisTitles titles;
  ChartHoverController hover;
  MixedPlotInputs in{axis, bars, lines, titles, hover, ChartTouchInteractionMode::mobileInspect};
  EXPECT_FALSE(buildMixedPlot(in).layers[0].touch.enabled);
}

TEST(PlotComposition, AnimationMovesPointsAndRodsOfTheSameShape) {
  PlotSpec a, b;
  PlotLayer la, lb;
  la.setLines({ChartLineSeries{{{0, 0}, {1, 10}}}});
  lb.setLines({ChartLineSeries{{{0, 10}, {1, 20}}}});
  a.layers = {la};
  b.layers = {lb};
  const auto mid = lerpPlotSpec(a, b, 0.5);
  EXPECT_EQ(mid.layers[0].lineList()[0].points[0].y, 5);
  EXPECT_EQ(mid.layers[0].lineList()[0].points[1].y, 15);
  lb.setLines({ChartLineSeries{{{0, 10}}}});
  b.layers = {lb};
  EXPECT_FALSE(samePlotShape(a, b));
  EXPECT_EQ(lerpPlotSpec(a, b, 0.5).layers[0].lineList()[0].points[0].y, 10);  // a new shape jumps
}

TEST(TrackballLayout, LineFollowsTheCursorWithinThePlot) {
  const TrackballInsets insets{40, 10, 30};
  EXPECT_FALSE(trackballLineX(5, 3, 3, 450, insets));  // no span: neither line nor card
  EXPECT_DOUBLE_EQ(*trackballLineX(5, 0, 10, 450, insets), 240);
  EXPECT_DOUBLE_EQ(*trackballLineX(-5, 0, 10, 450, insets), 40);   // left of minX: the left edge
  EXPECT_DOUBLE_EQ(*trackballLineX(50, 0, 10, 450, insets), 440);  // right of maxX: the right edge
}

TEST(TrackballLayout, CardBesideTheLineAndInsideTheInsets) {
  const TrackballInsets insets{40, 10, 30};
  auto at = [&](double lineX, double W, double w, double h, double H = 300) {
    const auto p = trackballCardPosition(lineX, W, H, w, h, insets);
    return std::make_pair(p.x, p.y);
  };
  EXPECT_EQ(at(100, 450, 120, 60), std::make_pair(108.0, 8.0));   // right of the line
  EXPECT_EQ(at(400, 450, 120, 60), std::make_pair(272.0, 8.0));   // near the right edge: left of it
  EXPECT_EQ(at(60, 200, 140, 60), std::make_pair(40.0, 8.0));     // narrow: never left of the inset
  EXPECT_EQ(at(60, 150, 140, 60), std::make_pair(40.0, 8.0));     // wider than the room: at the inset
  EXPECT_EQ(at(100, 450, 120, 280), std::make_pair(108.0, 0.0));  // taller than the room: at the top
  EXPECT_EQ(at(100, 450, 120, 265), std::make_pair(108.0, 5.0));
  EXPECT_EQ(trackballCardMaxWidth(1000, insets), 300);
  EXPECT_EQ(trackballCardMaxWidth(200, insets), 150);
}

}  // namespace
}  // namespace kestrun
