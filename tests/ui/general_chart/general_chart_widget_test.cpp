// The general chart widget: what it shows at each height, the legend table's columns and row limit, the
// series processed once per input, limit lines in the plot, the inspect gestures with the context menu,
// mobile inspect switched on late, the correlation card, and two charts in step on one hover bus.
#include <gtest/gtest.h>

#include <QPromise>

#include "core/chart_sync/chart_hover_bus.h"
#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/chart_inspect_controller.h"
#include "core/graph/plot/plot_composition.h"
#include "general_chart_support.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_chrome_widgets.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_legends.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"

namespace kestrun {
namespace {

using namespace general_chart_test;

PlotBasicGraphInputs twoDailySeries(std::optional<QString> title = std::nullopt) {
  PlotBasicGraphInputs in;
  in.configuration = chartOn(XAxisType::date);
  in.series = {series("health.resting_hr", "Resting HR", GraphType::line, 0xFFE11D48u, walk(30, 52, 1.4, 0.15, 51, 7)),
               series("health.hrv", "HRV", GraphType::line, 0xFF7C3AEDu, walk(30, 60, 5, 0.2, 60, 8))};
  in.title = std::move(title);
  return in;
}

TEST(GeneralChartWidget, ChromeByHeight) {
  struct Case {
    int height;
    bool oneSeries;
    bool title;
    ChartLegendPlacement legend;
    bool titleShown;
  };
  const Case cases[] = {
      {109, false, true, ChartLegendPlacement::none, false},           // minimal: the plot alone
      {110, false, true, ChartLegendPlacement::none, true},            // tight: no legend below
      {169, false, false, ChartLegendPlacement::none, false},
      {169, true, true, ChartLegendPlacement::valueOnlyBesideTitle, true},
      {170, false, false, ChartLegendPlacement::inlineBelow, false},   // compact: 1 table row would fit
      {250, false, false, ChartLegendPlacement::inlineBelow, false},  // 2 rows fit, but not with 60 % plot
      {300, false, false, ChartLegendPlacement::richBelow, false},
      {440, true, true, ChartLegendPlacement::valueOnlyBesideTitle, true},
  };
  for (const auto& c : cases) {
    auto in = twoDailySeries(c.title ? std::optional<QString>("Recovery") : std::nullopt);
    if (c.oneSeries) in.series.resize(1);
    auto w = shown(in, 480, c.height);
    const auto label = "height " + std::to_string(c.height);
    EXPECT_EQ(w->chrome().legend, c.legend) << label;
    EXPECT_EQ(w->floatingTitle() != nullptr, c.titleShown) << label;
    EXPECT_EQ(w->inlineLegend() != nullptr, c.legend == ChartLegendPlacement::inlineBelow) << label;
    EXPECT_EQ(w->richLegend() != nullptr, c.legend == ChartLegendPlacement::richBelow) << label;
    if (c.legend == ChartLegendPlacement::valueOnlyBesideTitle) {
      auto* beside = qobject_cast<InlineGraphLegend*>(w->floatingTitle()->trailing());
      ASSERT_TRUE(beside) << label;
      EXPECT_TRUE(beside->valueOnly());
      EXPECT_TRUE(beside->averageText().startsWith("avg ")) << beside->averageText().toStdString();
    }
    EXPECT_TRUE(w->chartStack()) << label;
    EXPECT_EQ(w->stackArea()->height() + (w->richLegend() ? w->richLegend()->height() + 8 : 0) +
                  (w->inlineLegend() ? 24 : 0),
              c.height)
        << label;
  }
  EXPECT_EQ(PlotBasicGraphWidget(twoDailySeries()).sizeHint().height(), 300);
}

TEST(GeneralChartWidget, EmptyStates) {
  PlotBasicGraphInputs none;
  auto w = shown(none, 300, 200);
  ASSERT_TRUE(w->emptyState());
  EXPECT_EQ(w->emptyState()->text(), "try to select a metric to display");
  EXPECT_EQ(w->emptyState()->iconSide(), 48);
  auto rowless = twoDailySeries();
  for (auto& s : rowless.series) s.data.clear();
  EXPECT_EQ(shown(rowless, 300, 200)->emptyState()->text(), "try to modify the selected metrics");

  MultiTypeGraphWidget small(rowless);
  small.resize(200, 50);
  small.show();
  QApplication::processEvents();
  EXPECT_EQ(small.emptyState()->iconSide(), 40);
  small.resize(200, 500);
  QApplication::processEvents();
  EXPECT_EQ(small.emptyState()->iconSide(), 80);
  EXPECT_EQ(small.emptyState()->findChild<KestrunIconSvg*>()->width(), 80);  // the picture takes that side
  PlotBasicGraphInputs processedInputs = twoDailySeries();
  processedInputs.series[0].seriesData = {Json::object()};
  MultiTypeGraphWidget withRows(processedInputs);
  EXPECT_TRUE(withRows.chart());
}

TEST(GeneralChartWidget, LegendTableColumnsAndRowLimit) {
  std::vector<KestrunVariableWithData> five;
  const char* names[] = {"Distance", "Duration", "Ascent", "Energy", "Load"};
  for (int i = 0; i < 5; ++i) {
    auto s = series("training.m" + std::to_string(i), names[i], GraphType::bar, 0xFF0EA5E9u, {1, 2});
    s.seriesData = s.data;
    five.push_back(s);
  }
  RichLegendWidget narrow(five, GraphLegendStyle::cards, 3);
  narrow.resize(299, 200);
  EXPECT_EQ(narrow.columns(), (std::vector<std::string>{"avg"}));
  EXPECT_EQ(narrow.shownNames(), (std::vector<std::string>{"Distance", "Duration"}));
  EXPECT_EQ(narrow.moreText(), "+3 more");
  EXPECT_EQ(narrow.rowKey(1), "legend-item-cards-1");
  RichLegendWidget wide(five, GraphLegendStyle::classic, 5);
  wide.resize(300, 200);
  EXPECT_EQ(wide.columns(), (std::vector<std::string>{"min", "avg", "max"}));
  EXPECT_EQ(wide.shownNames().size(), 5u);
  EXPECT_FALSE(wide.moreText());
  EXPECT_EQ(RichLegendWidget(five, GraphLegendStyle::classic, 1).moreText(), "+5 more");
  EXPECT_EQ(RichLegendWidget({}, GraphLegendStyle::classic, 1).sizeHint(), QSize(0, 0));
  EXPECT_EQ(InlineGraphLegend({}, false).sizeHint(), QSize(0, 0));
}

TEST(GeneralChartWidget, ProcessesSeriesOnlyWhenInputsChange) {
  auto w = shown(twoDailySeries("Recovery"), 480, 300);
  EXPECT_EQ(w->processRuns(), 1u);
  w->resize(600, 440);
  QApplication::processEvents();
  const auto& xs = w->hoverController().xValues();
  ASSERT_FALSE(xs.empty());
  w->hoverController().showAtX(xs[4]);
  QApplication::processEvents();
  EXPECT_EQ(w->processRuns(), 1u);
  ThemeManager::instance().setDarkMode(!ThemeManager::instance().isDark());
  ThemeManager::instance().setDarkMode(!ThemeManager::instance().isDark());
  EXPECT_EQ(w->processRuns(), 1u);
  EXPECT_EQ(w->build().processed.size(), 2u);
  w->setInputs(twoDailySeries());
  EXPECT_EQ(w->processRuns(), 2u);
}

TEST(GeneralChartWidget, HoverReportsAndTitleFades) {
  std::vector<std::pair<double, double>> hovers;
  auto in = twoDailySeries("Recovery");
  in.series.resize(1);
  in.onHover = [&](double x, double y) { hovers.emplace_back(x, y); };
  auto w = shown(in, 480, 300);
  ASSERT_TRUE(w->floatingTitle());
  EXPECT_EQ(w->floatingTitle()->targetOpacity(), 0.5);
  auto* canvas = w->chartStack()->canvas();
  const QRectF plot = canvas->plotRect();
  mouse(canvas, QEvent::MouseMove, QPointF(plot.left() + plot.width() * 0.5, plot.center().y()));
  ASSERT_EQ(hovers.size(), 1u);
  EXPECT_EQ(hovers[0].first, *w->hoverController().highlightX());
  EXPECT_GT(hovers[0].first, 1e12);  // epoch milliseconds
  EXPECT_EQ(w->floatingTitle()->targetOpacity(), 0.15);
}

TEST(GeneralChartWidget, LimitLinesDrawnInTheirOwnUntouchedLayer) {
  PlotBasicGraphInputs in;
  in.configuration = chartOn(XAxisType::week);
  auto km = series("training.distance", "Distance", GraphType::bar, 0xFF0EA5E9u, walk(8, 40, 10, 0.3, 42, 3), 7);
  km.variable.limits = {GraphLimit{"goal", 80, 0xFF16A34Au, LimitType::moreThan}};
  km.variable.showAverage = false;
  in.series = {km};
  auto w = shown(in, 480, 300);
  const auto& layers = w->plotSpec().layers;
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0].kind, ChartBundleKind::bar);
  EXPECT_TRUE(layers[0].touch.enabled);  // bars keep the pointer
  EXPECT_FALSE(layers[1].touch.enabled);
  EXPECT_EQ(layers[1].lineList().size(), 1u);
  EXPECT_GE(w->build().axis.maxY, 80);
}

// Two taps on one bar: the first enters inspect mode and places the cursor, the second opens the menu.
TEST(GeneralChartWidget, InspectTapsPlaceTheCursorThenOpenTheMenu) {
  PlotBasicGraphInputs in;
  in.configuration = chartOn(XAxisType::week);
  in.series = {series("training.distance", "Distance", GraphType::bar, 0xFF0EA5E9u, {30, 42, 38, 51, 47}, 7)};
  int menus = 0, downs = 0, ups = 0;
  std::optional<GraphContextMenuData> asked;
  in.featureConfig.useMobileInspect = true;
  in.featureConfig.contextMenuItemsBuilder = [&](QWidget*, const GraphContextMenuData& data) {
    ++menus;
    asked = data;
    QPromise<std::vector<KestrunMenuItem>> p;
    p.start();
    p.addResult(std::vector<KestrunMenuItem>{});
    p.finish();
    return p.future();
  };
  in.onTouchDown = [&] { ++downs; };
  in.onTouchUp = [&] { ++ups; };
  auto w = shown(in, 480, 300);
  auto* layer = w->gestureLayer();
  ASSERT_TRUE(layer);
  ASSERT_TRUE(w->inspectIndicator());
  EXPECT_FALSE(w->inspectIndicator()->isVisible());
  const QRectF plot = w->chartStack()->canvas()->plotRect();
  const QPointF onFourth(plot.left() + plot.width() * (3.5 / 5), plot.center().y());
  click(layer, onFourth);
  EXPECT_TRUE(w->isInspectActive());
  EXPECT_EQ(downs, 1);
  EXPECT_EQ(w->hoverController().highlightX(), 3.0);
  EXPECT_TRUE(w->inspectIndicator()->isVisible());
  EXPECT_EQ(menus, 0);
  click(layer, onFourth + QPointF(4, 0));
  EXPECT_EQ(menus, 1);
  ASSERT_TRUE(asked);
  EXPECT_EQ(asked->xValue, DateTime::local(2024, 3, 25).toIso8601String());
  // The pill ends inspect mode and hides the cursor.
  click(w->inspectIndicator(), QPointF(4, 4));
  EXPECT_FALSE(w->isInspectActive());
  EXPECT_EQ(ups, 1);
  EXPECT_FALSE(w->hoverController().highlightX());
}

TEST(GeneralChartWidget, MobileInspectSwitchedOnLaterMakesItsOwnController) {
  auto w = shown(twoDailySeries(), 480, 300);
  EXPECT_FALSE(w->gestureLayer());
  auto in = twoDailySeries();
  in.featureConfig.useMobileInspect = true;
  EXPECT_NO_THROW(w->setInputs(in));
  ASSERT_TRUE(w->inspectController());
  EXPECT_TRUE(w->gestureLayer());
}

TEST(GeneralChartWidget, CorrelationCardOnlyWithValidData) {
  CorrelationDisplayData data;
  data.allVariableNames = {"Resting HR", "HRV"};
  data.correlationMatrix.set("Resting HR", {{"Resting HR", 1.0}, {"HRV", -0.62}});
  data.correlationMatrix.set("HRV", {{"Resting HR", -0.62}, {"HRV", 1.0}});
  struct Case {
    bool show;
    CorrelationMode mode;
    bool valid;
    bool card;
  };
  for (const auto& c : {Case{true, CorrelationMode::heatmap, true, true}, Case{true, CorrelationMode::none, true, false},
                        Case{false, CorrelationMode::heatmap, true, false},
                        Case{true, CorrelationMode::heatmap, false, false}}) {
    auto in = twoDailySeries();
    in.configuration.showCorrelations = c.show;
    in.configuration.correlationMode = c.mode;
    in.correlationData = data;
    if (!c.valid) in.correlationData->allVariableNames.clear();
    auto w = shown(in, 480, 300);
    ASSERT_EQ(w->correlationOverlay() != nullptr, c.card);
    if (!c.card) continue;
    auto* card = w->correlationOverlay();
    EXPECT_EQ(card->focus(), "Resting HR");
    EXPECT_EQ(card->hoverValue(), 0);
    EXPECT_EQ(card->rightOffset(), 8);
    auto moved = data;
    moved.allVariableNames = {"HRV"};
    card->setData(moved);
    EXPECT_EQ(card->focus(), "HRV");
  }
}

// A weekly bar chart and a daily line chart on one bus: their cursors meet on the week's Monday.
TEST(GeneralChartWidget, WeeklyBarsAndDailyLineStayInStepOnTheBus) {
  ChartHoverBus bus;
  auto onBus = [&bus](const std::string& id, PlotBasicGraphInputs in) {
    in.onHoverControllerCreated = [&bus, id](ChartHoverController& c) { bus.subscribe({id, ChartAxisType::dateTime, &c}); };
    in.onHover = [&bus, id](double x, double y) {
      bus.publishHover({id, ChartAxisType::dateTime, DateTime::fromMillisecondsSinceEpoch(static_cast<int64_t>(x)), y});
    };
    return in;
  };
  PlotBasicGraphInputs weekly;
  weekly.configuration = chartOn(XAxisType::week);
  weekly.series = {series("training.distance", "Distance", GraphType::bar, 0xFF0EA5E9u, {30, 42, 38, 51}, 7)};
  PlotBasicGraphInputs dailyLine;
  dailyLine.configuration = chartOn(XAxisType::date);
  dailyLine.series = {series("health.resting_hr", "Resting HR", GraphType::line, 0xFFE11D48u, walk(28, 52, 1.4, 0.15, 51, 7))};
  auto bars = shown(onBus("bars", weekly), 480, 300);
  auto line = shown(onBus("line", dailyLine), 480, 300);

  // Hovering the third bar: the line chart's cursor goes to that week's Monday.
  bus.setActiveChart("bars");
  auto* barCanvas = bars->chartStack()->canvas();
  const QRectF barPlot = barCanvas->plotRect();
  mouse(barCanvas, QEvent::MouseMove, QPointF(barPlot.left() + barPlot.width() * (2.5 / 4), barPlot.bottom() - 4));
  EXPECT_EQ(bars->hoverController().highlightX(), 2.0);
  QCoreApplication::processEvents();  // the bus forwards one event-loop turn later
  ASSERT_TRUE(line->hoverController().highlightX().has_value());
  EXPECT_EQ(*line->hoverController().highlightX(),
            static_cast<double>(DateTime::local(2024, 3, 18).millisecondsSinceEpoch()));

  // Hovering the line chart's Wednesday of the second week highlights the second bar.
  bus.setActiveChart("line");
  const double wednesday = static_cast<double>(DateTime::local(2024, 3, 13).millisecondsSinceEpoch());
  line->hoverController().showAtX(wednesday);
  bus.publishHover({"line", ChartAxisType::dateTime, DateTime::fromMillisecondsSinceEpoch(static_cast<int64_t>(wednesday)), 0});
  QCoreApplication::processEvents();
  EXPECT_EQ(bars->hoverController().highlightX(), 1.0);
  const auto& groups = bars->chartStack()->canvas()->renderer().groupsOf(0);
  EXPECT_EQ(emphasizedBarGroupIndex(groups, bars->hoverController().highlightX()), 1u);
}

}  // namespace
}  // namespace kestrun
