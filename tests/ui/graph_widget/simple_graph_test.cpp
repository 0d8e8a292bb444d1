// Simple graphs: ranges, bar labels, x texts, the points of query rows, the plot and the self-querying view.
#include <gtest/gtest.h>

#include <QApplication>
#include <nlohmann/json.hpp>

#include "support/log_capture.h"
#include "core/common/date_helpers.h"
#include "core/ui_rules/color_utils.h"
#include "graph_widget_support.h"
#include "ui/common_components/graph/simple_graph/simple_graph.h"
#include "ui/common_components/graph/simple_graph/simple_graph_chart.h"
#include "ui/common_components/graph/simple_graph/simple_graph_with_query.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"

namespace kestrun {
namespace {

using namespace graph_widget_test;

std::vector<SimpleGraphDataPoint> points(const std::vector<std::optional<double>>& ys) {
  std::vector<SimpleGraphDataPoint> out;
  for (size_t i = 0; i < ys.size(); ++i) out.push_back({std::string("p") + std::to_string(i), ys[i]});
  return out;
}

TEST(SimpleGraph, RangesOfLinesAndBars) {
  struct Case {
    std::vector<std::optional<double>> ys;
    SimpleGraphType type;
    double pad, barBase, minY, maxY, minX, maxX;
  };
  const Case cases[] = {
      {{10, 20, 30}, SimpleGraphType::bar, 3, 0, -1.2, 33, -0.5, 2.5},
      {{10, 20, 30}, SimpleGraphType::line, 3, 0, 7, 33, 0, 2},
      {{-5, 5}, SimpleGraphType::bar, 2, -7, -7.8, 7, -0.5, 1.5},
      {{4}, SimpleGraphType::line, 1, 0, 3, 5, -0.5, 0.5},
      {{4}, SimpleGraphType::bar, 1, 0, -0.4, 5, -0.5, 0.5},
      // A missing value keeps its slot: the x range spans all four positions.
      {{10, std::nullopt, 30, std::nullopt}, SimpleGraphType::line, 3, 0, 7, 33, 0, 3},
      {{10, std::nullopt, 30, std::nullopt}, SimpleGraphType::bar, 3, 0, -1.2, 33, -0.5, 3.5},
  };
  for (const auto& c : cases) {
    const auto s = simpleGraphScale(points(c.ys), c.type);
    ASSERT_TRUE(s);
    EXPECT_DOUBLE_EQ(s->pad, c.pad);
    EXPECT_DOUBLE_EQ(s->barBase, c.barBase);
    EXPECT_DOUBLE_EQ(s->minY, c.minY);
    EXPECT_DOUBLE_EQ(s->maxY, c.maxY);
    EXPECT_DOUBLE_EQ(s->minX, c.minX);
    EXPECT_DOUBLE_EQ(s->maxX, c.maxX);
  }
  EXPECT_FALSE(simpleGraphScale(points({std::nullopt}), SimpleGraphType::line));
  const auto holes = simpleGraphScale(points({1, std::nullopt, 3}), SimpleGraphType::line);
  EXPECT_EQ(holes->drawn, (std::vector<std::pair<size_t, double>>{{0, 1}, {2, 3}}));
}

TEST(SimpleGraph, BarLabelsAndXTexts) {
  std::vector<int> shown;
  for (int i = 0; i < 20; ++i)
    if (simpleGraphBarLabelShown(i, 20, 3)) shown.push_back(i);
  EXPECT_EQ(shown, (std::vector<int>{0, 3, 6, 9, 12, 15, 19}));
  EXPECT_TRUE(simpleGraphBarLabelShown(4, 5, 1));
  EXPECT_FALSE(simpleGraphBarLabelShown(5, 5, 1));

  const auto format = createDateOnlyFormatter();
  EXPECT_EQ(format(SimpleGraphX{}), "");
  const DateTime day = DateTime::local(2024, 3, 5);
  EXPECT_EQ(format(day), formatMonthDayYear(day));
  EXPECT_EQ(format(int64_t{1'700'000'000'000}), formatMonthDayYear(DateTime::fromMillisecondsSinceEpoch(1'700'000'000'000)));
  EXPECT_EQ(format(int64_t{1'000'000'000'000}), "1000000000000");
  EXPECT_EQ(format(std::string("Race 3")), "Race 3");
  EXPECT_EQ(simpleGraphTypeText(SimpleGraphType::bar), "SimpleGraphType.bar");
}

TEST(SimpleGraph, PointsOfQueryRows) {
  const std::vector<Json> rows{
      {{"date", "2024-05-03T00:00:00.000"}, {"sleep.score", " 81.5 "}},
      {{"date", "2024-05-01T00:00:00.000"}, {"sleep.score", 77}},
      {{"date", "2024-05-02T00:00:00.000"}, {"sleep.score", "good"}},
      {{"date", "2024-05-04T00:00:00.000"}},
      {{"sleep.score", 70}},
  };
  const auto p = simpleGraphPointsFromRows(rows, "sleep.score");
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].y, 77);
  EXPECT_EQ(p[1].y, 81.5) << "a text holding a number with blanks around it";
  EXPECT_EQ(std::get<DateTime>(p[0].x), DateTime::parse("2024-05-01T00:00:00.000"));
}

TEST(SimpleGraph, FacesAndTheChartOfPointsWithHoles) {
  SimpleGraphInputs empty;
  empty.data.yField = "x";
  EXPECT_EQ(SimpleGraph(empty).messageText(), "No data to display");
  SimpleGraphInputs noField;
  noField.data.points = points({1});
  EXPECT_EQ(SimpleGraph(noField).messageText(), "No field to display");
  SimpleGraphInputs allMissing;
  allMissing.data = {points({std::nullopt}), "date", "y"};
  SimpleGraph missing(allMissing);
  ASSERT_TRUE(missing.plot());
  EXPECT_EQ(missing.plot()->messageText(), "No data to display");

  SimpleGraphInputs in;
  in.data = {points({10, std::nullopt, 30, std::nullopt}), "date", "training.distance"};
  in.type = SimpleGraphType::line;
  SimpleGraph graph(in);
  graph.resize(420, 300);
  graph.show();
  QApplication::processEvents();
  EXPECT_EQ(graph.height(), 300);
  auto* chart = graph.plot()->chart();
  ASSERT_TRUE(chart);
  EXPECT_EQ(chart->seriesColor(), generateSeededColor("training.distance"));
  const auto& overlay = chart->stack()->overlay()->config();
  EXPECT_EQ(overlay.maxX, 3) << "the cursor spans every position";
  EXPECT_EQ(chart->stack()->canvas()->spec().layers.at(0).maxX, 3);

  chart->controller().showAtX(2);
  auto card = chart->tooltip();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->title, "p2");
  EXPECT_EQ(card->entries.at(0).label, "training.distance");
  EXPECT_EQ(card->entries.at(0).value, "30.0");
  EXPECT_EQ(card->entries.at(0).icon, kChartGlyphLine);
  chart->controller().showAtX(3);
  EXPECT_EQ(chart->tooltip()->entries.at(0).value, "-");
}

TEST(SimpleGraph, WithQueryShowsLoadingThenTheGraphOrTheEmptyOrErrorFace) {
  FakeGraphQuery query;
  SimpleGraphWithQuery view({"sleep.score", {kNow.addDays(-7), kNow}, "Sleep", std::nullopt}, query.runner());
  EXPECT_EQ(view.face(), SimpleGraphWithQuery::Face::loading);
  ASSERT_EQ(query.calls.size(), 1u);
  EXPECT_TRUE(query.calls[0].request.options.performDateCombining);
  EXPECT_EQ(query.calls[0].request.metrics, std::vector<std::string>{"sleep.score"});
  query.complete(0, {Json{{"date", "2024-05-01T00:00:00.000"}, {"sleep.score", 80}}});
  EXPECT_EQ(view.face(), SimpleGraphWithQuery::Face::graph);
  ASSERT_TRUE(view.graphData());
  EXPECT_EQ(view.graphData()->yField, "sleep.score");

  // Same inputs: no new query; another range: loading again, then nothing found.
  view.setInputs({"sleep.score", {kNow.addDays(-7), kNow}, "Sleep", std::nullopt});
  EXPECT_EQ(query.calls.size(), 1u);
  view.setInputs({"sleep.score", {kNow.addDays(-14), kNow}, "Sleep", std::nullopt});
  EXPECT_EQ(view.face(), SimpleGraphWithQuery::Face::loading);
  query.complete(1, {});
  EXPECT_EQ(view.face(), SimpleGraphWithQuery::Face::empty);

  testing::LogCapture log;
  view.setInputs({"sleep.hrv", {kNow.addDays(-14), kNow}, "Sleep", std::nullopt});
  query.fail(2, "database locked");
  EXPECT_EQ(view.face(), SimpleGraphWithQuery::Face::error);
  EXPECT_EQ(view.errorMessage(), "Failed to load graph data: database locked");
  EXPECT_TRUE(log.contains("Error fetching graph data"));
}

}  // namespace
}  // namespace kestrun
