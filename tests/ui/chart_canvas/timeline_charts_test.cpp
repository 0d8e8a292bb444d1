// The sleep and activity timelines under the mouse: a touched minute puts the cursor on its instant with
// the line over its bar and a card naming it; leaving hides the cursor; the hooks hand out the controller.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>

#include "chart_canvas_support.h"
#include "core/graph/activity/activity_class_data.h"
#include "core/graph/sleep/sleep_chart_data.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/activity/activity_class_graph.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/sleep/sleep_hypnogram_graph.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/sleep/sleep_multi_type_graph.h"

namespace kestrun {
namespace {

DateTime nightAt(int day, int h, int m) { return DateTime::local(2024, 5, day, h, m); }

std::map<DateTime, SleepStage> nightTimeline() {
  return {{nightAt(2, 22, 41), SleepStage::awake}, {nightAt(2, 22, 55), SleepStage::light},
          {nightAt(2, 23, 12), SleepStage::deep},  {nightAt(2, 23, 50), SleepStage::light},
          {nightAt(3, 0, 34), SleepStage::rem},    {nightAt(3, 1, 2), SleepStage::light},
          {nightAt(3, 6, 40), SleepStage::awake}};
}

template <class Plot>
QPoint barCentre(Plot* plot, size_t index) {
  const auto& r = plot->stack()->canvas()->renderer();
  return r.rodRect(0, index, 0).center().toPoint();
}

TEST(SleepHypnogram, TouchingAMinuteShowsItsStageOverItsBar) {
  ThemeManager::instance().setDarkMode(false);
  ThemeManager::instance().install();
  int created = 0, disposed = 0;
  std::vector<std::pair<double, double>> hovered;
  SleepChartHoverHooks hooks{[&](ChartHoverController&) { ++created; },
                             [&](double x, double y) { hovered.emplace_back(x, y); }, [&] { ++disposed; }};
  auto points = sleepHypnogramPointsFromTimeline(nightTimeline());
  auto view = std::make_unique<SleepHypnogramGraphView>(points, SleepStageLabels{}, "No sleep data", hooks);
  view->resize(700, 260);
  view->show();
  QApplication::processEvents();
  auto* plot = view->plot();
  ASSERT_TRUE(plot);
  EXPECT_EQ(created, 1);

  size_t index = 0;
  while (!points[index].time.isAtSameMomentAs(nightAt(2, 23, 17))) ++index;
  const QPoint bar = barCentre(plot, index);
  QTest::mousePress(plot->stack()->canvas(), Qt::LeftButton, {}, bar);
  const double t = static_cast<double>(nightAt(2, 23, 17).millisecondsSinceEpoch());
  EXPECT_EQ(plot->controller().highlightX(), t);
  ASSERT_EQ(hovered.size(), 1u);
  EXPECT_EQ(hovered[0], std::make_pair(t, 3.0));  // deep sleep, row 3
  plot->stack()->overlay()->repaint();
  const auto card = plot->stack()->overlay()->lastCardContent();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->title, "23:17");
  ASSERT_EQ(card->entries.size(), 1u);
  EXPECT_EQ(card->entries[0].label, "Stage");
  EXPECT_EQ(card->entries[0].value, "Deep");
  EXPECT_NEAR(*plot->stack()->overlay()->lastLineX(), bar.x(), 1.5);  // the line over the minute's bar

  // Tap up hides; a move over another bar shows it again; leaving hides.
  QTest::mouseRelease(plot->stack()->canvas(), Qt::LeftButton, {}, bar);
  EXPECT_FALSE(plot->controller().highlightX());
  movePointer(plot->stack()->canvas(), QPointF(barCentre(plot, 0)));
  EXPECT_TRUE(plot->controller().highlightX());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(plot->stack()->canvas(), &leave);
  EXPECT_FALSE(plot->controller().highlightX());

  // The bus puts the cursor at an instant: the line stands over that minute's bar.
  plot->controller().showAtX(t + 20'000);
  plot->stack()->overlay()->repaint();
  EXPECT_NEAR(*plot->stack()->overlay()->lastLineX(), bar.x(), 1.5);

  view.reset();
  EXPECT_EQ(disposed, 1);
}

TEST(SleepHypnogram, NoPointsShowTheEmptyText) {
  SleepHypnogramGraphView view({}, SleepStageLabels{}, "No sleep data");
  EXPECT_FALSE(view.plot());
  const auto labels = view.findChildren<QLabel*>();
  ASSERT_EQ(labels.size(), 1);
  EXPECT_EQ(labels[0]->text(), "No sleep data");
}

TEST(SleepNightChart, CardShowsEachSeriesNearestValue) {
  const DateTime start = nightAt(2, 23, 0);
  SleepSampleSeries hr{"hr", "Heart rate", 0xFFE11D48u, {}}, breathing{"breathing", "Breathing", 0xFF0EA5E9u, {}},
      empty{"hrv", "HRV", 0xFF16A34Au, {}};
  for (int i = 0; i < 60; ++i) {
    hr.points.push_back({start.add(std::chrono::minutes(5 * i)), i == 12 ? 52.6 : 55 + (i % 7)});
    breathing.points.push_back({start.add(std::chrono::minutes(10 * i)), i == 6 ? 14.26 : 15});
  }
  int created = 0;
  std::vector<double> hoveredX;
  SleepMultiTypeGraphBody body({hr, breathing, empty},
                               {[&](ChartHoverController&) { ++created; },
                                [&](double x, double) { hoveredX.push_back(x); }, {}});
  body.resize(700, 260);
  body.show();
  QApplication::processEvents();
  ASSERT_TRUE(body.plot());
  EXPECT_EQ(created, 1);
  auto* plot = body.plot();
  const double t = static_cast<double>(start.add(std::chrono::minutes(60)).millisecondsSinceEpoch());
  const auto& r = plot->stack()->canvas()->renderer();
  movePointer(plot->stack()->canvas(), QPointF(QPoint(static_cast<int>(std::lround(r.xToPixel(0, t))), 120)));
  EXPECT_EQ(plot->controller().highlightX(), t);
  ASSERT_FALSE(hoveredX.empty());
  EXPECT_EQ(hoveredX.back(), t);
  const auto card = plot->tooltip();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->title, "00:00");
  ASSERT_EQ(card->entries.size(), 2u);  // the series without points is left out
  EXPECT_EQ(card->entries[0].value, "53 bpm");
  EXPECT_EQ(card->entries[1].value, "14.3 /min");
  EXPECT_EQ(card->entries[0].icon, kChartGlyphLine);

  int none = 0;
  SleepMultiTypeGraphBody nothing({empty}, {[&](ChartHoverController&) { ++none; }, {}, {}});
  EXPECT_FALSE(nothing.plot());
  EXPECT_EQ(none, 0);
}

TEST(ActivityClassChart, TouchingAMinuteShowsItsClassAndElapsedTime) {
  std::map<DateTime, int> timeline;
  for (int m = 0; m < 600; m += 7) timeline[DateTime::local(2024, 5, 2, 8, 0).add(std::chrono::minutes(m))] = (m / 7) % 6;
  timeline[DateTime::local(2024, 5, 2, 14, 32)] = 4;
  timeline[DateTime::local(2024, 5, 2, 15, 0)] = 7;
  ActivityClassGraphView view(activityClassPointsFromTimeline(timeline));
  view.resize(800, 240);
  view.show();
  QApplication::processEvents();
  auto* plot = view.plot();
  ASSERT_TRUE(plot);
  const size_t index = 6 * 60 + 32;  // 14:32
  movePointer(plot->stack()->canvas(), QPointF(barCentre(plot, index)));
  const auto card = plot->tooltip();
  ASSERT_TRUE(card);
  EXPECT_EQ(card->title, "14:32:00");
  ASSERT_EQ(card->entries.size(), 2u);
  EXPECT_EQ(card->entries[0].label, "Activity");
  EXPECT_EQ(card->entries[0].value, "Medium");
  EXPECT_EQ(card->entries[1].label, "Elapsed");
  EXPECT_EQ(card->entries[1].value, "06:32:00");
  plot->stack()->overlay()->repaint();
  EXPECT_NEAR(*plot->stack()->overlay()->lastLineX(), barCentre(plot, index).x(), 1.5);
  // Off the bars the cursor stays; leaving the chart hides it.
  movePointer(plot->stack()->canvas(), QPointF(QPoint(barCentre(plot, index).x(), 5)));
  EXPECT_TRUE(plot->controller().highlightX());
  QEvent leave(QEvent::Leave);
  QApplication::sendEvent(plot->stack()->canvas(), &leave);
  EXPECT_FALSE(plot->controller().highlightX());
  // A class 7 lies above the rows; its card says "Unknown".
  plot->controller().showAtX(static_cast<double>(DateTime::local(2024, 5, 2, 15, 0).millisecondsSinceEpoch()));
  EXPECT_EQ(plot->tooltip()->entries[0].value, "Unknown");

  ActivityClassGraphView empty({});
  EXPECT_FALSE(empty.plot());
  EXPECT_EQ(empty.findChildren<QLabel*>().at(0)->text(), "No activity class data available");
}

}  // namespace
}  // namespace kestrun
