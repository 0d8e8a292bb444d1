// Screenshots of the general chart, light and dark, under <build>/gallery/charts/: the layouts at heights
// 100, 150, 250 and 440, the legend table's "+N more" row, the floating title with its value-only legend,
// the correlation card idle and hovered, the inspect pill over a cursor, limit lines and both empty states.
#include <gtest/gtest.h>

#include <QDir>

#include "core/graph/plot/chart_hover_controller.h"
#include "general_chart_support.h"
#include "support/gallery_shots.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_chrome_widgets.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_legends.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_canvas.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_chart_stack.h"

namespace kestrun {
namespace {

using namespace general_chart_test;

std::vector<KestrunVariableWithData> trainingWeek(size_t count) {
  struct Spec {
    const char* metric;
    const char* name;
    GraphType type;
    Argb color;
    double mean, amplitude;
  };
  const Spec specs[] = {{"health.resting_hr", "Resting HR", GraphType::line, 0xFFE11D48u, 51, 1.4},
                        {"health.hrv", "HRV", GraphType::smoothLine, 0xFF7C3AEDu, 62, 5},
                        {"sleep.score", "Sleep score", GraphType::line, 0xFF0891B2u, 78, 6},
                        {"training.load", "Training load", GraphType::point, 0xFFF97316u, 70, 20},
                        {"body.weight", "Weight", GraphType::line, 0xFF16A34Au, 72, 0.4},
                        {"health.respiration", "Respiration", GraphType::line, 0xFF64748Bu, 14, 0.6}};
  std::vector<KestrunVariableWithData> out;
  for (size_t i = 0; i < count && i < std::size(specs); ++i) {
    const auto& s = specs[i];
    out.push_back(series(s.metric, s.name, s.type, s.color,
                         walk(42, s.mean, s.amplitude, 0.2, s.mean, 11 + static_cast<uint32_t>(i)), 1,
                         DateTime::local(2024, 3, 4), CalculationType::average));
  }
  return out;
}

PlotBasicGraphInputs dailyChart(size_t count, std::optional<QString> title = std::nullopt) {
  PlotBasicGraphInputs in;
  in.configuration = chartOn(XAxisType::date);
  in.series = trainingWeek(count);
  in.title = std::move(title);
  return in;
}

std::vector<double> scaled(std::vector<double> values, double factor) {
  for (auto& v : values) v = std::round(v * factor);
  return values;
}

PlotBasicGraphInputs weeklyDistance() {
  PlotBasicGraphInputs in;
  in.configuration = chartOn(XAxisType::week);
  in.configuration.startYAxisFromZero = true;
  auto km = series("training.distance", "Distance", GraphType::bar, 0xFF0EA5E9u, scaled(walk(16, 42, 14, 0.3, 45, 41), 1000), 7,
                   DateTime::local(2024, 1, 1));
  km.variable.limits = {GraphLimit{"goal", 60000, 0xFF16A34Au, LimitType::moreThan},
                        GraphLimit{"easy", 25000, 0xFFF59E0Bu, LimitType::lessThan}};
  auto hr = series("training.heart_rate_avg", "Average HR", GraphType::line, 0xFFE11D48u,
                   walk(16, 138, 3, 0.3, 140, 42), 7, DateTime::local(2024, 1, 1), CalculationType::average);
  hr.variable.yAxisSide = YAxisSide::right;
  hr.variable.showAverage = true;
  in.series = {km, hr};
  return in;
}

CorrelationDisplayData correlations(const std::vector<KestrunVariableWithData>& series) {
  CorrelationDisplayData d;
  const double r[4][4] = {{1, -0.62, -0.41, 0.18}, {-0.62, 1, 0.55, -0.07}, {-0.41, 0.55, 1, NAN}, {0.18, -0.07, NAN, 1}};
  for (size_t i = 0; i < series.size() && i < 4; ++i) {
    d.allVariableNames.push_back(series[i].variable.name);
    d.variableColors.set(series[i].variable.name, series[i].variable.color);
  }
  for (size_t i = 0; i < d.allVariableNames.size(); ++i) {
    InsertionOrderedMap<double> row;
    for (size_t j = 0; j < d.allVariableNames.size(); ++j) row.set(d.allVariableNames[j], r[i][j]);
    d.correlationMatrix.set(d.allVariableNames[i], row);
  }
  return d;
}

void shoot(QWidget* w, const QString& name, const QString& theme) {
  QApplication::processEvents();
  test::saveGrab(w, "charts/general_" + name + "_" + theme);
}

class GeneralChartGallery : public ::testing::TestWithParam<bool> {};

TEST_P(GeneralChartGallery, WritesEveryLayout) {
  const bool dark = GetParam();
  ThemeManager::instance().setDarkMode(dark);
  ThemeManager::instance().install();
  const QString theme = dark ? "dark" : "light";
  QDir().mkpath(test::galleryDir() + "/charts");

  struct Height {
    int height;
    size_t series;
    const char* name;
    ChartLegendPlacement legend;
  };
  for (const auto& h : {Height{100, 2, "h100_plot_only", ChartLegendPlacement::none},
                        Height{150, 3, "h150_tight", ChartLegendPlacement::none},
                        Height{250, 4, "h250_inline_legend", ChartLegendPlacement::inlineBelow},
                        Height{440, 5, "h440_rich_legend", ChartLegendPlacement::richBelow}}) {
    auto w = shown(dailyChart(h.series, QString("Recovery")), 560, h.height);
    EXPECT_EQ(w->chrome().legend, h.legend) << h.name;
    shoot(w.get(), h.name, theme);
  }
  {
    // The table's last row counts the rows it has no room for.
    RichLegendWidget legend(processChartSeries(chartOn(XAxisType::date), trainingWeek(6)), GraphLegendStyle::classic, 3);
    legend.resize(560, legend.preferredHeight());
    legend.show();
    EXPECT_EQ(legend.moreText(), "+4 more");
    shoot(&legend, "rich_legend_more", theme);
  }
  {
    auto w = shown(dailyChart(1, QString("Resting heart rate")), 560, 160);
    ASSERT_TRUE(w->floatingTitle());
    shoot(w.get(), "floating_title_value_legend", theme);
  }
  for (bool hovered : {false, true}) {
    auto in = dailyChart(4, QString("Recovery"));
    in.configuration.showCorrelations = true;
    in.configuration.correlationMode = CorrelationMode::heatmap;
    in.correlationData = correlations(in.series);
    auto w = shown(in, 720, 320);
    ASSERT_TRUE(w->correlationOverlay());
    w->correlationOverlay()->setHoveredNow(hovered);
    shoot(w.get(), hovered ? "correlation_hovered" : "correlation_idle", theme);
  }
  {
    auto in = weeklyDistance();
    in.featureConfig.useMobileInspect = true;
    auto w = shown(in, 640, 320);
    const QRectF plot = w->chartStack()->canvas()->plotRect();
    click(w->gestureLayer(), QPointF(plot.left() + plot.width() * (9.5 / 16), plot.center().y()));
    EXPECT_TRUE(w->isInspectActive());
    shoot(w.get(), "inspect_pill_cursor", theme);
  }
  {
    auto w = shown(weeklyDistance(), 640, 320);
    shoot(w.get(), "limit_lines", theme);
  }
  {
    auto w = shown(PlotBasicGraphInputs{}, 420, 220);
    shoot(w.get(), "empty_no_series", theme);
    auto rowless = dailyChart(2);
    for (auto& s : rowless.series) s.data.clear();
    auto v = shown(rowless, 420, 220);
    shoot(v.get(), "empty_no_rows", theme);
  }
}

INSTANTIATE_TEST_SUITE_P(Themes, GeneralChartGallery, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Dark" : "Light"; });

}  // namespace
}  // namespace kestrun
