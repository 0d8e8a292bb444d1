// The stand-alone line chart of the samples window and the range's mini graph: series on two axes in one
// plot rectangle, the card's texts, a cursor that stays after the pointer leaves, the legend and the
// mini graph's empty boxes.
#include "session_graph_support.h"
#include "ui/features/training/components/graph/metric_line_chart/training_metric_line_chart_plot.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"

namespace kestrun::session_graph_test {
namespace {

const DateTime kStart = DateTime::utc(2024, 6, 11, 6, 30, 0);

// One row per second from `fromSecond`, with the given channels filled.
std::vector<MultiValueGraphRow> rowsOf(int fromSecond, int count, std::initializer_list<GraphVariable> channels,
                                       double base) {
  std::vector<MultiValueGraphRow> rows;
  for (int i = 0; i < count; ++i) {
    MultiValueGraphRow r;
    r.timestamp = kStart.add(std::chrono::seconds(fromSecond + i));
    r.x = static_cast<double>(r.timestamp.millisecondsSinceEpoch());
    r.values.fill(std::nan(""));
    for (auto v : channels) r.values[static_cast<size_t>(v)] = base + i;
    rows.push_back(r);
  }
  return rows;
}

class MetricLineChartTest : public BusFixture {
 protected:
  TrainingMetricLineChartPlot* show(MetricLineChartInputs in) {
    window = std::make_unique<QWidget>();
    window->resize(640, 320);
    auto* chart = new TrainingMetricLineChartPlot(std::move(in), window.get());
    chart->setGeometry(0, 0, 640, 320);
    window->show();
    turn();
    return chart;
  }
  static MetricLineChartInputs hrAndPower() {
    MetricLineChartInputs in;
    in.rows = rowsOf(0, 120, {GraphVariable::hr, GraphVariable::power}, 140);
    in.variables = {"hr", "power"};
    in.axisSides = {{"power", YAxisSide::right}};
    in.startTime = kStart;
    in.formatValue = [](const std::string& key, double v) { return QString::fromStdString(key) + "=" + QString::number(v); };
    return in;
  }
  std::unique_ptr<QWidget> window;
};

TEST_F(MetricLineChartTest, TwoAxesShareOnePlotRectangleAndTheCardListsEachSeries) {
  auto* chart = show(hrAndPower());
  auto* canvas = chart->stack()->canvas();
  waitForPlot(canvas);
  const auto& spec = canvas->spec();
  ASSERT_EQ(spec.layers.size(), 2u);
  for (const auto& layer : spec.layers) {
    EXPECT_EQ(layer.titles.left.reservedSize, 44);
    EXPECT_EQ(layer.titles.right.reservedSize, 40);
    EXPECT_EQ(layer.titles.bottom.reservedSize, 36);
  }
  EXPECT_TRUE(spec.layers[0].titles.left.label);   // left values and times below
  EXPECT_TRUE(spec.layers[0].titles.bottom.label);
  EXPECT_FALSE(spec.layers[1].titles.left.label);  // right values only above
  EXPECT_TRUE(spec.layers[1].titles.right.label);
  EXPECT_FALSE(spec.clip);

  std::optional<DateTime> hovered;
  auto in = hrAndPower();
  in.onHover = [&](std::optional<DateTime> t) { hovered = t; };
  chart->setInputs(in);
  chart->hoverAt(static_cast<double>(kStart.add(std::chrono::seconds(65)).millisecondsSinceEpoch()));
  const auto card = chart->tooltip();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->title, "00:01:05 (06:31:05)");
  ASSERT_EQ(card->entries.size(), 2u);
  EXPECT_EQ(card->entries[0].label, "hr");
  EXPECT_EQ(card->entries[0].value, "hr=205");
  EXPECT_EQ(card->entries[1].label, "power");
  ASSERT_TRUE(hovered);
  EXPECT_EQ(*hovered, kStart.add(std::chrono::seconds(65)));

  // Leaving keeps the cursor and its card.
  leave(chart, canvas);
  turn();
  EXPECT_TRUE(chart->controller().highlightX());
  EXPECT_TRUE(chart->tooltip());
}

TEST_F(MetricLineChartTest, WindowStartsAtTheEarliestSeriesAndNewRowsMoveTheCursorTimes) {
  MetricLineChartInputs in;
  in.rows = rowsOf(30, 60, {GraphVariable::hr}, 140);
  auto early = rowsOf(0, 30, {GraphVariable::speed}, 10);
  in.rows.insert(in.rows.begin(), early.begin(), early.end());
  in.variables = {"hr", "speed"};
  in.startTime = kStart;
  auto* chart = show(in);
  waitForPlot(chart->stack()->canvas());
  EXPECT_EQ(chart->stack()->canvas()->spec().layers[0].minX, static_cast<double>(kStart.millisecondsSinceEpoch()));
  ASSERT_EQ(chart->stack()->canvas()->spec().layers.size(), 1u);  // one side: one layer
  EXPECT_EQ(chart->rightInset(), 0);

  in.rows = rowsOf(600, 10, {GraphVariable::hr}, 150);
  chart->setInputs(in);
  EXPECT_EQ(chart->controller().nearestXValue(0), static_cast<double>(in.rows.front().x));
  chart->hoverAt(*chart->controller().nearestXValue(in.rows[3].x + 200));
  EXPECT_EQ(chart->tooltip()->entries.front().value, "153 bpm");  // the default formatter
}

TEST_F(MetricLineChartTest, NoDataAndLegend) {
  MetricLineChartInputs in;
  in.rows = rowsOf(0, 10, {GraphVariable::hr}, 140);
  in.variables = {"power"};
  in.startTime = kStart;
  in.showLegend = true;
  auto* chart = show(in);
  EXPECT_TRUE(chart->showsNoData());
  EXPECT_FALSE(chart->legend()->isVisible());

  in.variables = {"hr", "power", "speed"};
  in.rows = rowsOf(0, 10, {GraphVariable::hr, GraphVariable::speed}, 140);
  chart->setInputs(in);
  turn();
  EXPECT_FALSE(chart->showsNoData());
  ASSERT_TRUE(chart->legend()->isVisible());
  ASSERT_EQ(chart->legend()->items().size(), 2u);  // a channel without points has no series and no item
  EXPECT_EQ(chart->legend()->items()[1].first, "speed");
  EXPECT_LE(chart->stack()->geometry().bottom() + 8, chart->legend()->geometry().top());
}

TEST_F(MetricLineChartTest, MiniGraphBoxesSayWhyThereIsNoChart) {
  const auto colour = [](const std::string&) { return Argb{0xFF2196F3u}; };
  struct Case {
    std::vector<MultiValueGraphRow> rows;
    std::vector<std::string> variables;
    const char* text;
  };
  for (const auto& c : {Case{{}, {"hr"}, "No data in selection"}, Case{rowsOf(0, 5, {GraphVariable::hr}, 140), {},
                                                                        "No variables selected"}}) {
    TrainingMiniGraphPlot mini(c.rows, c.variables, kStart, colour, {}, {}, {});
    EXPECT_TRUE(mini.showsEmptyBox());
    EXPECT_EQ(mini.emptyText().toStdString(), c.text);
  }
  TrainingMiniGraphPlot mini(rowsOf(0, 5, {GraphVariable::hr}, 140), {"hr"}, kStart, colour, {}, {}, {});
  ASSERT_FALSE(mini.showsEmptyBox());
  EXPECT_FALSE(mini.chart()->inputs().showLegend);
  EXPECT_EQ(mini.chart()->seriesConfigs().front().color, 0xFF2196F3u);
  EXPECT_EQ(mini.height(), 110);
}

}  // namespace
}  // namespace kestrun::session_graph_test
