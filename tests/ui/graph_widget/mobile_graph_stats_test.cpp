// The statistics table under a chart on small screens: its rows, values, markers and the frame around it.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <nlohmann/json.hpp>

#include "core/common_components/graph/graph_stats_rows.h"
#include "core/graph/plot/series_builders/chart_series_factory.h"
#include "core/ui_rules/value_formatters.h"
#include "ui/common_components/graph/mobile_graph_stats_frame.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_legends.h"

namespace kestrun {
namespace {

KestrunVariableWithData plain(const std::string& name, GraphType type, std::vector<Json> values) {
  KestrunVariableWithData s;
  s.variable.key = name;
  s.variable.name = name;
  s.variable.metric = "training.distance";
  s.variable.type = type;
  for (auto& v : values) s.seriesData.push_back(Json{{"date", "2024-05-01"}, {"training.distance.sum", std::move(v)}});
  return s;
}

KestrunVariableWithData stacked100() {
  KestrunVariableWithData s;
  s.variable.key = "split";
  s.variable.metric = "training.distance";
  s.variable.type = GraphType::stackedBar100;
  KestrunVariable easy, hard;
  easy.key = "easy", easy.name = "Easy", easy.metric = "training.distance";
  hard.key = "hard", hard.name = "Hard", hard.metric = "training.distance";
  s.variable.children = {easy, hard};
  s.seriesData = {Json{{"date", "2024-05-01"}, {"easy", 30}, {"hard", 10}}, Json{{"date", "2024-05-02"}, {"easy", 20}}};
  return s;
}

TEST(MobileGraphStats, RowsAndTheirValues) {
  const auto rows = buildGraphStatsRows({plain("Distance", GraphType::bar, {5000, 7000, "n/a"}),
                                         plain("Nothing", GraphType::line, {"x", nullptr}), stacked100()});
  ASSERT_EQ(rows.size(), 4u) << "a 100 % stack gives one row per child";
  EXPECT_EQ(formattedGraphStats(rows[0]),
            (std::array<std::string, 3>{attemptToFormatVariableData("training.distance", Json(5000.0)),
                                        attemptToFormatVariableData("training.distance", Json(6000.0)),
                                        attemptToFormatVariableData("training.distance", Json(7000.0))}));
  EXPECT_EQ(formattedGraphStats(rows[1]), (std::array<std::string, 3>{"-", "-", "-"}));
  EXPECT_EQ(graphStatsRowLabel(rows[2]), "Easy");
  EXPECT_EQ(rows[2].graphType, GraphType::stackedBar100);
  EXPECT_EQ(formattedGraphStats(rows[2]), (std::array<std::string, 3>{"75%", "88%", "100%"}));
  EXPECT_EQ(formattedGraphStats(rows[3]), (std::array<std::string, 3>{"0%", "13%", "25%"}));

  // A composite series without children keeps one row of its own.
  auto lone = stacked100();
  lone.variable.children.clear();
  EXPECT_EQ(buildGraphStatsRows({lone}).size(), 1u);
}

TEST(MobileGraphStats, TwoRowsUntilAskedForAllAndMarkersInTheDrawnColour) {
  MobileGraphStatsTable table({plain("A", GraphType::bar, {1}), plain("B", GraphType::point, {2}),
                               plain("C", GraphType::area, {3})});
  EXPECT_EQ(table.shownLabels(), (QStringList{"A", "B"}));
  ASSERT_TRUE(table.toggleButton());
  EXPECT_EQ(table.toggleButton()->text(), "Show more series");
  table.toggleButton()->click();
  EXPECT_EQ(table.shownLabels(), (QStringList{"A", "B", "C"}));
  EXPECT_EQ(table.toggleButton()->text(), "Show fewer series");

  const auto swatches = table.shownSwatches();
  EXPECT_EQ(swatches[0]->size(), QSize(8, 8));
  EXPECT_EQ(swatches[2]->size(), QSize(16, 6));
  const auto colors = activeChartThemeColors();
  EXPECT_EQ(swatches[0]->color(), QColor::fromRgba(resolveSeriesColor(table.rows()[0].series.variable, colors)));

  MobileGraphStatsTable two({plain("A", GraphType::line, {1}), plain("B", GraphType::line, {2})});
  EXPECT_EQ(two.shownLabels().size(), 2);
  EXPECT_EQ(two.toggleButton(), nullptr);
}

TEST(MobileGraphStats, FrameGivesTheTableAtMostFortyPercent) {
  std::vector<KestrunVariableWithData> many;
  for (const char* n : {"A", "B", "C"}) many.push_back(plain(n, GraphType::line, {1, 2}));
  MobileGraphStatsFrame chartOnly(new QWidget, many, false);
  EXPECT_EQ(chartOnly.table(), nullptr);

  MobileGraphStatsFrame frame(new QWidget, many, true);
  EXPECT_EQ(frame.sizeHint().height(), MobileGraphStatsFrame::kUnboundedHeight);
  frame.resize(400, 360);
  frame.show();
  QApplication::processEvents();
  EXPECT_LE(frame.tableArea()->height(), 144);
  EXPECT_GT(frame.tableArea()->height(), 0);
  EXPECT_EQ(frame.graph()->height() + 16 + frame.tableArea()->height(), 360);
}

}  // namespace
}  // namespace kestrun
