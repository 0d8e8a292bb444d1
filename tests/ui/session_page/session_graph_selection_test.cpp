// The selected range of the session graph: its statistics card and mini graph, the action panel over the
// chart and the samples graph window a range opens in.
#include "core/features/training/components/graph/utils/samples_graph_notifier.h"
#include "session_graph_tools_support.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_single_graph_plot.h"
#include "ui/features/training/components/graph/selection/range_statistics_view.h"
#include "ui/features/training/components/graph/selection/training_selection_stats_card.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"

namespace kestrun::session_graph_test {
namespace {

class GraphSelectionTest : public GraphToolsFixture {
 protected:
  void TearDown() override {
    ServiceContainer::instance().remove<KestrunWindowManagerController>();
    GraphToolsFixture::TearDown();
  }
  void select(int fromMinute, int toMinute) {
    selection.startSelection(session.startTime.add(std::chrono::minutes(fromMinute)));
    selection.updateSelection(session.startTime.add(std::chrono::minutes(toMinute)));
    selection.endSelection();
    drain();
  }
  TrainingSelectionStatsCard* card() { return graph->findChild<TrainingSelectionStatsCard*>(); }
  TrainingSelectionActions* actions() { return graph->findChild<TrainingSelectionActions*>(); }
  std::vector<std::string> labels(const RangeStatisticsFlow* flow) {
    std::vector<std::string> out;
    for (const auto& s : flow->statistics()) out.push_back(s.label);
    return out;
  }
};

TEST_F(GraphSelectionTest, CardShowsTheRangeFiguresAndHidesForAnEmptyRange) {
  ASSERT_TRUE(card());
  EXPECT_FALSE(card()->isVisible());
  EXPECT_FALSE(actions()->isVisible());
  select(5, 15);
  ASSERT_TRUE(card()->isVisible());
  EXPECT_LE(card()->height(), 220);
  ASSERT_TRUE(card()->miniGraph());
  EXPECT_EQ(card()->miniGraph()->height(), 110);
  EXPECT_FALSE(card()->miniGraph()->showsEmptyBox());
  EXPECT_EQ(labels(card()->statistics()),
            (std::vector<std::string>{"Avg HR", "Max HR", "Min HR", "Avg Speed", "Max Speed", "Duration"}));
  EXPECT_EQ(card()->statistics()->statistics().back().value, "00:10:00");
  EXPECT_TRUE(actions()->isVisible());

  select(7, 7);  // nothing lies strictly between: no card, but the actions stay
  EXPECT_FALSE(card()->isVisible());
  EXPECT_TRUE(actions()->isVisible());
}

TEST_F(GraphSelectionTest, OnlyDurationWhenNoMetricIsVisible) {
  settings.toggleMultipleGraphs(true);
  settings.toggleVariable("hr");
  settings.toggleVariable("speed");
  ASSERT_TRUE(settings.visibleMetrics().empty());
  select(5, 6);
  ASSERT_TRUE(card()->isVisible());
  EXPECT_TRUE(card()->miniGraph()->showsEmptyBox());
  EXPECT_EQ(labels(card()->statistics()), (std::vector<std::string>{"Duration"}));
}

TEST_F(GraphSelectionTest, OpenKeepsTheSelectionViewInDetailClearsIt) {
  select(5, 15);
  click(card()->openButton());
  auto windows = ServiceContainer::instance().tryFind<KestrunWindowManagerController>();
  ASSERT_TRUE(windows);
  ASSERT_EQ(windows->windowCount(), 1);
  EXPECT_TRUE(selection.hasSelection());
  const auto w = windows->windows()[0];
  char title[64];
  std::snprintf(title, sizeof title, "Snapshot %02d:%02d - running", session.startTime.hour(), session.startTime.minute());
  EXPECT_EQ(w.title.toStdString(), title);
  auto* wrapper = qobject_cast<SamplesGraphWrapper*>(w.content.data());
  ASSERT_TRUE(wrapper);
  auto* samples = wrapper->graph();
  EXPECT_EQ(samples->availableVariables(),
            (std::vector<std::string>{"hr", "speed", "pace", "power", "cadence", "distance", "altitude"}));
  ASSERT_TRUE(samples->statisticsFlow());
  EXPECT_EQ(samples->statisticsFlow()->statistics().back().value, "00:10:00");
  EXPECT_TRUE(samples->chips()->findChild<QWidget*>("chip_power"));
  // Hiding every chip leaves only "Duration" and an empty chart.
  for (const auto& v : samples->availableVariables()) samples->notifier().toggleVariable(v);
  drain();
  EXPECT_EQ(labels(samples->statisticsFlow()), (std::vector<std::string>{"Duration"}));
  EXPECT_TRUE(samples->chart()->inputs().variables.empty());
  EXPECT_TRUE(samples->chips()->findChild<QWidget*>("chip_power"));  // chips stay

  auto* view = actions()->findChild<QWidget*>("viewInDetail");
  ASSERT_TRUE(view);
  click(view);
  EXPECT_EQ(windows->windowCount(), 2);
  EXPECT_FALSE(selection.hasSelection());
}

TEST_F(GraphSelectionTest, TrimHandsTheRangeOverThenClears) {
  std::optional<std::pair<DateTime, DateTime>> trimmed;
  TrainingMultiValueGraphInputs in(session);
  in.onTrim = [&](const TrainingSession&, const DateTime& a, const DateTime& b) { trimmed = {a, b}; };
  auto* trimGraph = new TrainingMultiValueGraph(in, settings, selection, window.get());
  window->layout()->addWidget(trimGraph);
  ASSERT_TRUE(QTest::qWaitFor([&] { return trimGraph->startedUp(); }, 5000));
  select(5, 15);
  auto* panel = trimGraph->findChild<TrainingSelectionActions*>();
  ASSERT_TRUE(panel);
  panel->trim();
  ASSERT_TRUE(trimmed);
  EXPECT_EQ(trimmed->first, session.startTime.add(std::chrono::minutes(5)));
  EXPECT_FALSE(selection.hasSelection());
}

}  // namespace
}  // namespace kestrun::session_graph_test
