// The page-scoped state of the session charts: graph settings and threshold lines, their chart form and
// value checks, the time selection and the cursor sync on the elapsed-time axis.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <nlohmann/json.hpp>
#include <atomic>

#include "core/chart_sync/chart_hover_bus.h"
#include "core/features/training/components/graph/utils/graph_utils.h"
#include "core/features/training/notifiers/graph_settings_notifier.h"
#include "core/features/training/notifiers/linked_session_notifier.h"
#include "core/features/training/session_details/session_page_sources.h"
#include "core/features/training/notifiers/session_selection_notifier.h"
#include "core/features/training/providers/training_charts_sync_service.h"
#include "core/kernel/service_container.h"

namespace kestrun {
namespace {

// How often an object told its listeners it changed.
struct ChangeCount {
  template <class Notifier>
  explicit ChangeCount(Notifier* n) {
    QObject::connect(n, &Notifier::changed, [this] { ++value; });
  }
  int count() const { return value; }
  int value = 0;
};

ThresholdLine line(std::string id, std::string variable, double value, LineStyle style = LineStyle::solid,
                   std::string label = "LT") {
  return ThresholdLine{std::move(id), std::move(label), value, 0xFFEF4444u, std::move(variable), false, style};
}

TEST(GraphSettingsNotifier, CombinedChartKeepsOneMetricAndBandsFollowTheirMetric) {
  GraphSettingsNotifier s({"hr", "speed", "power"});
  s.setUnselectedMetrics({"speed", "power"});
  s.toggleMultipleGraphs(false);
  ChangeCount spy(&s);
  s.toggleVariable("hr");  // the last visible metric of the combined chart stays
  EXPECT_EQ(spy.count(), 0);
  EXPECT_TRUE(s.isVisible("hr"));
  s.toggleMultipleGraphs(true);
  s.toggleHRZones(true);
  s.toggleOptimalHRZone(true);
  s.toggleVariable("hr");
  EXPECT_FALSE(s.isVisible("hr"));
  EXPECT_FALSE(s.showHRZones());
  EXPECT_TRUE(s.showOptimalHRZone());
  s.toggleVariable("hr");
  EXPECT_FALSE(s.showHRZones());  // showing again does not bring the bands back
  s.togglePowerZones(true);       // turning bands on shows their metric
  EXPECT_TRUE(s.isVisible("power"));
  s.togglePowerZones(false);
  EXPECT_TRUE(s.isVisible("power"));
  EXPECT_EQ(s.visibleMetrics(), (std::vector<std::string>{"hr", "power"}));
  EXPECT_EQ(spy.count(), 7);
}

TEST(GraphSettingsNotifier, ThresholdLinesAndTheirCache) {
  GraphSettingsNotifier s({"hr"});
  const auto listHeld = s.thresholdLines();
  EXPECT_TRUE(s.getThresholdsForVariable("hr").empty());  // cached empty
  s.addThresholdLine(line("1", "hr", 165));
  s.addThresholdLine(line("2", "power", 250));
  s.addThresholdLine(line("3", "hr", 150));
  EXPECT_TRUE(listHeld.empty());  // a copy taken earlier does not change
  ASSERT_EQ(s.getThresholdsForVariable("hr").size(), 2u);
  ChangeCount spy(&s);
  s.updateThresholdLine(line("9", "hr", 1));  // no such id: nothing, no notice
  EXPECT_EQ(spy.count(), 0);
  s.updateThresholdLine(line("1", "hr", 170));
  EXPECT_EQ(s.thresholdLines()[0].value, 170);  // in place
  EXPECT_EQ(s.getThresholdsForVariable("hr")[0].value, 170);
  s.removeThresholdLine("none");  // still notifies
  s.removeThresholdLine("1");
  EXPECT_EQ(s.getThresholdsForVariable("hr").size(), 1u);
  s.clearThresholdLines();
  EXPECT_TRUE(s.getThresholdsForVariable("power").empty());
  EXPECT_EQ(spy.count(), 4);
}

TEST(ThresholdLine, MapFormAndChartLines) {
  const auto l = line("1700000000000", "hr", 165, LineStyle::dashed, "LT HR");
  EXPECT_EQ(l.toMap().dump(),
            R"({"id":"1700000000000","label":"LT HR","value":165.0,"color":4293870660,"variable":"hr","isAlertEnabled":false,"lineStyle":1})");
  const auto lines = buildPlotThresholdHorizontalLines({l, line("2", "hr", 150, LineStyle::dotted, ""),
                                                        line("3", "hr", 140, LineStyle::solid)});
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].value, 165);
  EXPECT_EQ(lines[0].width, 2);
  EXPECT_EQ(lines[0].dash, (DashPattern{5, 5}));
  EXPECT_TRUE(lines[0].aboveSeries);
  EXPECT_EQ(lines[0].label, "LT HR");
  EXPECT_EQ(lines[0].labelFontFamily, "JetBrainsMono");
  EXPECT_EQ(lines[1].dash, (DashPattern{2, 2}));
  EXPECT_TRUE(lines[1].label.empty());
  EXPECT_FALSE(lines[2].dash);
}

TEST(GraphUtils, NamesAndThresholdValueChecks) {
  EXPECT_EQ(GraphUtils::formatVariableName("hr"), "Heart Rate");
  EXPECT_EQ(GraphUtils::formatVariableName("temperature"), "Temperature");
  EXPECT_EQ(GraphUtils::formatVariableName(""), "");
  struct Case {
    const char* text;
    const char* key;
    std::optional<std::string> error;
  };
  for (const Case& c : {Case{"300.5", "hr", "Value must be between 0.0 and 300.0"}, Case{"300", "hr", std::nullopt},
                        Case{"0", "hr", std::nullopt}, Case{"-600", "altitude", "Value must be between -500.0 and 10000.0"},
                        Case{"-5", "distance", "Value cannot be negative"}, Case{"12000", "distance", std::nullopt},
                        Case{".", "hr", "Please enter a valid number"}, Case{"12a", "hr", "Please enter a valid number"},
                        Case{"", "hr", "Please enter a value"}, Case{"5001", "power", "Value must be between 0.0 and 5000.0"}}) {
    EXPECT_EQ(GraphUtils::validateThresholdValue(c.text, c.key), c.error) << c.text << " " << c.key;
  }
}

TEST(SessionSelectionNotifier, StartUpdateEndAndClear) {
  SessionSelectionNotifier s;
  ChangeCount spy(&s);
  s.updateSelection(DateTime::utc(2024, 1, 1, 10, 3));  // not selecting: nothing
  EXPECT_EQ(spy.count(), 0);
  EXPECT_FALSE(s.hasSelection());
  s.startSelection(DateTime::utc(2024, 1, 1, 10, 5));
  s.updateSelection(DateTime::utc(2024, 1, 1, 10, 2));
  s.endSelection();
  EXPECT_EQ(s.selectionStart(), DateTime::utc(2024, 1, 1, 10, 2));
  EXPECT_EQ(s.selectionEnd(), DateTime::utc(2024, 1, 1, 10, 5));
  EXPECT_FALSE(s.isSelecting());
  s.clearSelection();
  s.clearSelection();  // notifies also when nothing is selected
  EXPECT_FALSE(s.hasSelection());
  EXPECT_EQ(spy.count(), 5);
}

class CountingLinks : public AbstractSessionLinkRepository {
 public:
  std::atomic<int> reads{0};
  std::vector<SessionLink> getLinksForTrainingSession(const std::string& id) override {
    ++reads;
    return {{"link-1", "plan-1", id, SessionLinkType::automatic}};
  }
  bool deleteSessionLink(const std::string&) override { return true; }
};

TEST(LinkedSessionNotifier, OverlappingLoadsShareOneAndMissingRepositoriesEndQuietly) {
  auto links = std::make_shared<CountingLinks>();
  ServiceContainer::instance().put<AbstractSessionLinkRepository>(links);
  LinkedSessionNotifier notifier("s1");
  ChangeCount spy(&notifier);
  auto first = notifier.loadLinkedSession();
  auto second = notifier.loadLinkedSession();
  EXPECT_TRUE(notifier.isLoading());
  QElapsedTimer waited;  // bounded, so a load that never ends fails here instead of hanging
  waited.start();
  while ((!first.isFinished() || !second.isFinished()) && waited.elapsed() < 10000) QCoreApplication::processEvents();
  ASSERT_TRUE(first.isFinished() && second.isFinished());
  EXPECT_EQ(links->reads.load(), 1);
  EXPECT_FALSE(notifier.isLoading());
  // Start, one more for the missing plan repository, end.
  EXPECT_EQ(spy.count(), 3);
  ServiceContainer::instance().remove<AbstractSessionLinkRepository>();
}

class ChartsSyncTest : public ::testing::Test {
 protected:
  void SetUp() override { ServiceContainer::instance().put(bus_); }
  void TearDown() override { ServiceContainer::instance().remove<ChartHoverBus>(); }
  static void turn() { QCoreApplication::processEvents(); }
  std::shared_ptr<ChartHoverBus> bus_ = std::make_shared<ChartHoverBus>();
  DateTime start_ = DateTime::utc(2024, 5, 2, 6, 30, 0);
  DateTime end_ = DateTime::utc(2024, 5, 2, 7, 30, 0);
};

TEST_F(ChartsSyncTest, HoverPublishesElapsedMillisecondsToThePeers) {
  TrainingChartsSyncService sync(start_, end_);
  ChartHoverController a, b;
  sync.addChartHoverController("training_training_s_single", a);
  sync.addChartHoverController("training_elevation_s", b);
  sync.addChartHoverController("training_elevation_s", b);
  EXPECT_EQ(sync.chartIds().size(), 2u);
  EXPECT_EQ(bus_->subscribers().size(), 2u);
  const double startMs = static_cast<double>(start_.millisecondsSinceEpoch());
  struct Case {
    double offset;
    double cursorOffset;
  };
  for (const Case& c : {Case{90000.4, 90000}, Case{90000.5, 90001}, Case{-5000, 0}, Case{4e6, 3.6e6}}) {
    sync.handleChartTouchDown("training_training_s_single");
    sync.handleChartHover("training_training_s_single", startMs + c.offset, 150);
    turn();
    ASSERT_TRUE(b.highlightX()) << c.offset;
    EXPECT_EQ(*b.highlightX(), startMs + c.cursorOffset) << c.offset;
    EXPECT_EQ(b.isClamped(), c.offset < 0 || c.offset > 3.6e6);
  }
  sync.handleChartTouchUp("training_training_s_single");
  EXPECT_FALSE(b.highlightX());
  EXPECT_FALSE(bus_->activeChartId());
  sync.handleChartTouchDown("training_elevation_s");
  sync.dispose();
  EXPECT_TRUE(bus_->subscribers().empty());
  EXPECT_FALSE(bus_->activeChartId());
  EXPECT_TRUE(sync.chartIds().empty());
}

TEST_F(ChartsSyncTest, OnlyTheActiveChartPublishes) {
  TrainingChartsSyncService sync(start_, end_);
  ChartHoverController a, b;
  sync.addChartHoverController("a", a);
  sync.addChartHoverController("b", b);
  sync.handleChartHover("a", static_cast<double>(start_.millisecondsSinceEpoch()) + 1000, 1);
  turn();
  EXPECT_FALSE(b.highlightX());
}

}  // namespace
}  // namespace kestrun
