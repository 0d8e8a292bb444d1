// The canvas under the mouse and its drawing: a move near a point highlights it and shows the card,
// leaving hides the cursor, bars are hit within 4 pixels, value labels flip below at the top edge, and a
// long ride drawn with and without decimation looks the same.
#include <gtest/gtest.h>

#include <QTest>

#include "chart_canvas_support.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_tooltip_card.h"
#include "support/gallery_shots.h"

namespace kestrun {
namespace {

using namespace chart_canvas_test;

struct CanvasLine {
  KestrunVariable v = series("health.resting_hr", GraphType::line, 0xFFE11D48u, "Resting HR");
  std::vector<DateTime> dates = days(2024, 4, 1, 10);
  std::vector<double> ys = {52, 54, 51, 55, 53, 50, 56, 52, 51, 53};
  std::vector<Json> rows() const { return datedRows("date", dates, {{valueKey(v), ys}}); }
};

TEST(PlotCanvasInput, MoveNearAPointHighlightsItAndShowsTheCard) {
  ThemeManager::instance().setDarkMode(false);
  ThemeManager::instance().install();
  CanvasLine data;
  ChartWindow w;
  int touchUps = 0;
  BuiltChart built = buildChart({{data.v, data.rows()}}, w.hover, {XAxisType::date, 600});
  // Touch-up reaches the chart through the line plot's callbacks.
  auto onEvent = built.spec.layers.back().touch.onEvent;
  built.spec.layers.back().touch.onEvent = [onEvent, &touchUps](const ChartPointerEvent& e, const ChartTouchResponse& r) {
    if (e.kind == ChartPointerEventKind::exit) ++touchUps;
    onEvent(e, r);
  };
  showChart(w, std::move(built), 600, 300, [&] {
    ChartTooltipData d;
    d.title = "Apr 4";
    d.entries.push_back({"Resting HR", "55", 0xFFE11D48u});
    return std::optional(d);
  });
  const auto& r = w.stack->canvas()->renderer();
  const size_t layer = *r.touchLayer();
  const double x3 = localDayMs(2024, 4, 4);
  const QPoint near(static_cast<int>(std::lround(r.xToPixel(layer, x3))) + 8, 150);
  movePointer(w.stack->canvas(), QPointF(near));
  QApplication::processEvents();
  ASSERT_TRUE(w.hover.highlightX());
  EXPECT_EQ(*w.hover.highlightX(), x3);
  EXPECT_EQ(w.hover.indicators().at(0), 3);
  w.stack->overlay()->repaint();
  ASSERT_TRUE(w.stack->overlay()->lastCardRect());
  EXPECT_NEAR(*w.stack->overlay()->lastLineX(), r.xToPixel(layer, x3), 0.5);

  // The highlighted dot sits on its data point: the pixel there is the indicator's light fill.
  const QImage image = w.stack->canvas()->renderToImage();
  const QPoint dot(static_cast<int>(std::lround(r.xToPixel(layer, x3))), static_cast<int>(std::lround(r.yToPixel(layer, 55))));
  EXPECT_EQ(image.pixelColor(dot).rgb(), QColor::fromRgba(ChartSpotIndicatorStyle::dotFill(0xFFE11D48u)).rgb());

  // Leaving hides the cursor and reports the touch's end.
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(w.stack->canvas(), &leave);
  EXPECT_FALSE(w.hover.highlightX());
  EXPECT_EQ(touchUps, 1);
  w.stack->overlay()->repaint();
  EXPECT_FALSE(w.stack->overlay()->lastLineX());
}

TEST(PlotCanvasInput, SpotsAreTakenWithinTenPixelsAlongXOnly) {
  CanvasLine data;
  ChartWindow w;
  BuiltChart built = buildChart({{data.v, data.rows()}}, w.hover, {XAxisType::date, 600});
  showChart(w, std::move(built), 600, 300);
  const auto& r = w.stack->canvas()->renderer();
  const size_t layer = *r.touchLayer();
  const double px = r.xToPixel(layer, localDayMs(2024, 4, 6));
  struct Case {
    double dx, y;
    bool hit;
  } cases[] = {{0, 20, true}, {9.5, 280, true}, {-9.5, 150, true}, {10.6, 150, false}, {-12, 150, false}};
  for (const auto& c : cases) {
    const auto response = r.hitTest(layer, QPointF(px + c.dx, c.y));
    EXPECT_EQ(response.firstSpotX.has_value(), c.hit) << c.dx;
  }
}

TEST(PlotCanvasInput, BarsAreHitWithinFourPixelsAndEmphasised) {
  ThemeManager::instance().setDarkMode(false);
  KestrunVariable v = series("training.duration", GraphType::bar, 0xFF0EA5E9u, "Duration");
  const auto dates = days(2024, 1, 1, 8, 7);
  ChartWindow w;
  BuiltChart built = buildChart({{v, datedRows("week", dates, {{valueKey(v), {3, 5, 4, NAN, 6, 2, 7, 5}}})}}, w.hover,
                                {XAxisType::week, 600});
  showChart(w, std::move(built), 600, 300);
  const auto& r = w.stack->canvas()->renderer();
  const size_t layer = 0;
  ASSERT_EQ(r.groupsOf(layer).size(), 8u);
  const QRectF rod = r.rodRect(layer, 2, 0);
  EXPECT_EQ(r.hitTest(layer, QPointF(rod.right() + 3.5, rod.center().y())).touchedGroupIndex, 2u);
  EXPECT_FALSE(r.hitTest(layer, QPointF(rod.right() + 4.5, rod.center().y())).touchedGroupIndex);
  EXPECT_FALSE(r.hitTest(layer, QPointF(rod.center().x(), rod.top() - 6)).touchedGroupIndex);  // no background
  // The placeholder slot of the missing week draws nothing and takes no emphasis.
  const QRectF empty = r.rodRect(layer, 3, 0);
  EXPECT_EQ(empty.height(), 0);
  EXPECT_FALSE(emphasizedBarGroupIndex(r.groupsOf(layer), 3));
  // A tap on the bar puts the cursor on its slot; the group's pixels turn lighter.
  const QImage before = w.stack->canvas()->renderToImage();
  movePointer(w.stack->canvas(), QPointF(rod.center().toPoint()));
  EXPECT_EQ(w.hover.highlightX(), 2);
  const QImage after = w.stack->canvas()->renderToImage();
  EXPECT_GT(qGray(after.pixel(rod.center().toPoint())), qGray(before.pixel(rod.center().toPoint())));
}

TEST(PlotCanvasPainting, ValueLabelsFlipBelowAtTheTopEdge) {
  ThemeManager::instance().setDarkMode(false);
  KestrunVariable v = series("health.resting_hr", GraphType::line, 0xFF16A34Au, "HR");
  v.valueLabelMode = GraphValueLabelMode::all;
  ChartWindow w;
  BuiltChart built = buildChart({{v, datedRows("date", days(2024, 4, 1, 3), {{valueKey(v), {40, 50, 60}}})}}, w.hover,
                                {XAxisType::date, 400});
  // The top point at the top edge of the plot.
  built.spec.layers[0].maxY = 60;
  showChart(w, std::move(built), 400, 200);
  const auto& line = w.stack->canvas()->spec().layers[0].lineList()[0];
  const auto* label = line.dots.labelAt(2);
  ASSERT_TRUE(label);
  const QRectF plot = w.stack->canvas()->plotRect();
  const auto& r = w.stack->canvas()->renderer();
  const double cy = r.yToPixel(0, 60);
  const auto box = label->box(r.xToPixel(0, line.points[2].x), cy, 20, 12,
                              ChartRect{plot.left(), plot.top(), plot.width(), plot.height()});
  EXPECT_GT(box.top, cy);  // below the point
  const auto low = line.dots.labelAt(0)->box(r.xToPixel(0, line.points[0].x), r.yToPixel(0, 40), 20, 12,
                                             ChartRect{plot.left(), plot.top(), plot.width(), plot.height()});
  EXPECT_LT(low.top + low.height, r.yToPixel(0, 40));  // above
}

// The acceptance check of drawing long series: reduced per pixel column while painting, the ride looks the
// same (fewer than 0.5 % of the pixels differ) while the cursor still uses every point.
TEST(PlotCanvasPainting, DecimatedRideDiffersInUnderHalfAPercentOfPixels) {
  for (bool dark : {false, true}) {
    ThemeManager::instance().setDarkMode(dark);
    ThemeManager::instance().install();
    ChartWindow w;
    showChart(w, rideChart(w.hover, 1200), 1200, 400);
    w.stack->canvas()->setDecimation(true);
    const QImage reduced = w.stack->canvas()->renderToImage();
    w.stack->canvas()->setDecimation(false);
    const QImage full = w.stack->canvas()->renderToImage();
    ASSERT_EQ(reduced.size(), full.size());
    // Antialiased edges of two different paths differ by a few levels almost everywhere; a pixel counts
    // when one of its channels differs by more than an eighth of the range.
    int64_t differing = 0;
    for (int y = 0; y < full.height(); ++y)
      for (int x = 0; x < full.width(); ++x) {
        const QRgb a = full.pixel(x, y), b = reduced.pixel(x, y);
        const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
        if (d > 32) ++differing;
      }
    const double share = static_cast<double>(differing) / (full.width() * full.height());
    const QString theme = dark ? "dark" : "light";
    QDir().mkpath(test::galleryDir() + "/charts");
    ASSERT_TRUE(full.save(test::galleryDir() + "/charts/ride_18000_full_" + theme + ".png"));
    ASSERT_TRUE(reduced.save(test::galleryDir() + "/charts/ride_18000_decimated_" + theme + ".png"));
    EXPECT_LT(share, 0.005) << differing << " pixels differ";
    RecordProperty(dark ? "differingDark" : "differingLight", static_cast<int>(differing));

    // A move snaps to the exact second under the pointer, among all 18,000.
    const auto& r = w.stack->canvas()->renderer();
    const auto& power = w.built.spec.layers[0].lineList()[0].points;
    const double target = power[7777].x;
    const QPoint at(static_cast<int>(std::lround(r.xToPixel(0, target))), 200);
    ASSERT_TRUE(r.hitTest(0, at).firstSpotX) << at.x();
    ASSERT_TRUE(r.touchLayer());
    movePointer(w.stack->canvas(), QPointF(QPoint(static_cast<int>(std::lround(r.xToPixel(0, target))), 200)));
    ASSERT_TRUE(w.hover.highlightX());
    EXPECT_NEAR(*w.hover.highlightX(), target, 8000);  // a pixel column spans 15 seconds
    EXPECT_EQ(std::fmod(*w.hover.highlightX() - power[0].x, 1000.0), 0);
    EXPECT_EQ(w.hover.indicators().size(), 2u);
  }
}

TEST(ChartCursorLayer, CardSizeAndWhenItShows) {
  ThemeManager::instance().setDarkMode(false);
  ThemeManager::instance().install();
  ChartTooltipData small;
  small.title = "12:00";
  EXPECT_GE(ChartTooltipCard::size(small, 300).width(), 110);
  ChartTooltipData wide = small;
  wide.entries.push_back({std::string(200, 'x'), "1", 0xFF000000u});
  EXPECT_LE(ChartTooltipCard::size(wide, 1000).width(), 300);  // the label is cut instead
  EXPECT_LE(ChartTooltipCard::size(wide, 180).width(), 180);
  ChartTooltipData plain = small;
  plain.cardStyle = ChartTooltipCardStyle::plainText;
  EXPECT_LT(ChartTooltipCard::size(plain, 300).width(), 110);

  // A clamped cursor shows its line without a card; content with only an empty title shows none.
  CanvasLine data;
  ChartWindow w;
  std::optional<ChartTooltipData> content = small;
  showChart(w, buildChart({{data.v, data.rows()}}, w.hover, {XAxisType::date, 600}), 600, 300,
            [&] { return content; });
  w.hover.showAtXClamped(true, localDayMs(2024, 4, 3));
  w.stack->overlay()->repaint();
  EXPECT_TRUE(w.stack->overlay()->lastLineX());
  EXPECT_FALSE(w.stack->overlay()->lastCardRect());
  w.hover.showAtX(localDayMs(2024, 4, 3));
  w.stack->overlay()->repaint();
  EXPECT_TRUE(w.stack->overlay()->lastCardRect());
  content = ChartTooltipData{std::string()};
  w.stack->overlay()->repaint();
  EXPECT_FALSE(w.stack->overlay()->lastCardRect());
}

TEST(QtTextMeasurer, MeasuresWithTheCanvasFontsAndScale) {
  const QtTextMeasurer measurer;
  const ChartTextStyle style{"", 11, 400};
  const double one = measurer.width("12.0k", style, 1);
  EXPECT_NEAR(one, QFontMetricsF(chartFont(style)).horizontalAdvance("12.0k"), 1e-9);
  EXPECT_GT(measurer.width("12.0k", style, 2), 1.8 * one);
  EXPECT_EQ(measurer.width("", style, 1), 0);
}

}  // namespace
}  // namespace kestrun
