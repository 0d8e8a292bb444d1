// Screenshots of the chart tile, light and dark, under <build>/gallery/graph_widget/: its loading, error,
// empty and chart faces (the chart with the statistics table under it, a 100 % stacked series included), and
// simple graphs as a line and as bars.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <cmath>
#include <nlohmann/json.hpp>

#include "core/common_components/graph/correlation_calculator.h"
#include "graph_widget_support.h"
#include "support/gallery_shots.h"
#include "ui/common_components/graph/graph_with_data_query.h"
#include "ui/common_components/graph/mobile_graph_stats_frame.h"
#include "ui/common_components/graph/simple_graph/simple_graph.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

using namespace graph_widget_test;

class StaticNotifier : public GraphWidgetStateNotifier {
 public:
  explicit StaticNotifier(GraphWidgetViewState s) : state_(std::move(s)) {}
  const GraphWidgetViewState& state() const override { return state_; }

 private:
  GraphWidgetViewState state_;
};

const DateTime kFirstWeek = DateTime::local(2024, 3, 4);

KestrunVariable seriesVariable(const std::string& key, const std::string& name, const std::string& metric, GraphType type,
                               ArgbColor color, CalculationType calc = CalculationType::sum) {
  KestrunVariable v;
  v.key = key;
  v.name = name;
  v.metric = metric;
  v.type = type;
  v.color = color;
  v.calculationType = calc;
  v.overrideThemeColor = true;
  v.showAverage = false;
  return v;
}

// Twelve weeks of training: weekly distance and average heart rate, or the easy/hard split of the time as a
// 100 % stack.
GraphWidgetViewState trainingWeeks(bool intensitySplit = false) {
  GraphConfiguration config;
  config.id = "weekly-training";
  config.xAxisType = XAxisType::week;
  config.showLegend = true;
  const double km[] = {32.5, 41.0, 38.2, 45.9, 28.4, 47.3, 51.0, 36.8, 53.6, 49.1, 30.2, 55.4};
  const double hr[] = {142, 145, 141, 147, 139, 146, 149, 143, 150, 148, 138, 151};
  const double easy[] = {3.1, 3.6, 3.3, 4.0, 2.7, 4.1, 4.4, 3.2, 4.5, 4.2, 3.0, 4.6};
  const double hard[] = {0.5, 0.8, 0.7, 0.9, 0.3, 1.0, 1.2, 0.6, 1.3, 1.1, 0.2, 1.4};
  auto distance = seriesVariable("km", "Distance", "training.distance", GraphType::bar, 0xFF0EA5E9u);
  auto heart = seriesVariable("hr", "Average HR", "training.hr_avg", GraphType::line, 0xFFE11D48u, CalculationType::average);
  heart.yAxisSide = YAxisSide::right;
  auto split = seriesVariable("split", "Intensity split", "", GraphType::stackedBar100, 0xFF7C3AEDu);
  split.children = {seriesVariable("easy", "Easy hours", "training.easy_hours", GraphType::line, 0xFF16A34Au),
                    seriesVariable("hard", "Hard hours", "training.hard_hours", GraphType::line, 0xFFF97316u)};
  config.metrics = intensitySplit ? std::vector<KestrunVariable>{split} : std::vector<KestrunVariable>{distance, heart};
  std::vector<Json> rows;
  for (int w = 0; w < 12; ++w) {
    Json r = Json::object();
    r["date"] = kFirstWeek.addDays(7 * w).toIso8601String();
    r["training.distance"] = km[w] * 1000;
    r["training.hr_avg"] = hr[w];
    r["easy"] = easy[w];
    r["hard"] = hard[w];
    rows.push_back(std::move(r));
  }
  GraphWidgetViewState s;
  s.hasData = true;
  s.rangeStart = kFirstWeek;
  s.rangeEnd = kFirstWeek.addDays(7 * 12 - 1);
  for (const auto& v : config.metrics) {
    SeriesDataProcessorComputeInput in;
    in.graphConfig = config;
    in.variable = v;
    in.rawData = rows;
    in.fallbackDateRange = DateTimeRange{*s.rangeStart, *s.rangeEnd};
    s.data.push_back(seriesDataProcessorCompute(std::move(in)));
  }
  s.config = config;
  return s;
}

void shoot(QWidget* w, const QString& name, const QString& theme, QSize size) {
  w->resize(size);
  w->show();
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  test::saveGrab(w, "graph_widget/" + name + "_" + theme);
}

SimpleGraphData restingHeartRate() {
  SimpleGraphData d;
  d.xField = "date";
  d.yField = "health.resting_hr";
  const double values[] = {52, 51, 53, NAN, 50, 49, 51, 54, 52, 50, NAN, 48, 49, 50};
  for (int i = 0; i < 14; ++i)
    d.points.push_back({DateTime::local(2024, 5, 1).addDays(i),
                        std::isnan(values[i]) ? std::nullopt : std::optional<double>(values[i])});
  return d;
}

class GraphWidgetGallery : public ::testing::TestWithParam<bool> {};

TEST_P(GraphWidgetGallery, WritesEveryFace) {
  const bool dark = GetParam();
  ThemeManager::instance().setDarkMode(dark);
  ThemeManager::instance().install();
  const QString theme = dark ? "dark" : "light";
  QDir().mkpath(test::galleryDir() + "/graph_widget");

  {
    GraphWidgetViewState s;
    s.isLoading = true;
    StaticNotifier n(s);
    GraphWithDataQuery view({.widgetId = "w"}, &n);
    EXPECT_EQ(view.face(), GraphWidgetFace::loading);
    shoot(&view, "face_loading", theme, {480, 300});
  }
  {
    GraphWidgetViewState s;
    s.hasError = true;
    s.errorMessage = "Failed to load graph data. Please try again.";
    StaticNotifier n(s);
    GraphWithDataQuery view({.widgetId = "w"}, &n);
    EXPECT_EQ(view.face(), GraphWidgetFace::error);
    shoot(&view, "face_error", theme, {480, 300});
  }
  {
    StaticNotifier n(GraphWidgetViewState{});
    GraphWithDataQuery view({.widgetId = "w", .onEditWidget = [] {}}, &n);
    EXPECT_EQ(view.face(), GraphWidgetFace::empty);
    shoot(&view, "face_empty_edit_widget", theme, {480, 300});
  }
  {
    StaticNotifier n(trainingWeeks());
    GraphWithDataQuery view({.widgetId = "w", .title = QString("Weekly training")}, &n);
    ASSERT_EQ(view.face(), GraphWidgetFace::chart);
    ASSERT_TRUE(view.statsFrame()->table());
    view.statsFrame()->table()->setShowAll(true);
    shoot(&view, "face_chart_statistics", theme, {640, 480});
  }
  {
    StaticNotifier n(trainingWeeks(true));
    GraphWithDataQuery view({.widgetId = "w", .title = QString("Intensity split")}, &n);
    ASSERT_EQ(view.face(), GraphWidgetFace::chart);
    ASSERT_EQ(view.statsFrame()->table()->rows().size(), 2u);
    shoot(&view, "face_chart_statistics_stacked100", theme, {640, 420});
  }
  {
    // The correlation card from the coefficients the controller publishes.
    auto s = trainingWeeks();
    s.config.showLegend = false;
    s.config.showCorrelations = true;
    s.config.correlationMode = CorrelationMode::heatmap;
    s.correlationData = calculateCorrelationData(s.config, s.data, [](const KestrunVariable& v) { return v.color; });
    StaticNotifier n(s);
    GraphWithDataQuery view({.widgetId = "w", .title = QString("Weekly training")}, &n);
    ASSERT_TRUE(view.chart());
    shoot(&view, "face_chart_correlations", theme, {720, 360});
  }
  {
    auto s = trainingWeeks();
    s.config.showLegend = false;
    StaticNotifier n(s);
    GraphWithDataQuery view({.widgetId = "w", .title = QString("Weekly training")}, &n);
    shoot(&view, "face_chart_without_statistics", theme, {640, 360});
  }
  for (auto type : {SimpleGraphType::line, SimpleGraphType::bar}) {
    SimpleGraphInputs in;
    in.data = restingHeartRate();
    in.type = type;
    in.title = "Resting heart rate";
    in.height = 300;
    SimpleGraph graph(in);
    shoot(&graph, type == SimpleGraphType::line ? "simple_line" : "simple_bar", theme, {560, 300});
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, GraphWidgetGallery, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace kestrun
