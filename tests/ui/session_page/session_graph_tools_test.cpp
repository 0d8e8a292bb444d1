// The session graph's toolbar and menus, the threshold line dialog and the threshold panel, driven by
// their texts as a user would.
#include <QLabel>

#include "session_graph_tools_support.h"
#include "ui/features/training/components/graph/multi_value_graph/training_multi_value_graph_mobile.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"

namespace kestrun::session_graph_test {
namespace {

class GraphToolbarTest : public GraphToolsFixture {};

TEST_F(GraphToolbarTest, MenuBarFromSevenHundredSixtyOfferedPixels) {
  EXPECT_TRUE(TrainingGraphMenus::usesMenuBar(760));
  EXPECT_FALSE(TrainingGraphMenus::usesMenuBar(759.5));
  auto* toolbar = graph->findChild<TrainingGraphToolbar*>();
  ASSERT_TRUE(toolbar);
  window->resize(720, 700);
  drain();
  EXPECT_FALSE(toolbar->showsMenuBar());
  ASSERT_TRUE(toolbar->moreButton());
  window->resize(1200, 700);
  drain();
  ASSERT_TRUE(toolbar->showsMenuBar());
  ASSERT_EQ(toolbar->menuButtons().size(), 5);
  EXPECT_EQ(toolbar->menuButtons()[1]->label(), "Zones");
}

TEST_F(GraphToolbarTest, FreshPageTextsAndCheckMarks) {
  const auto m = menus();
  ASSERT_EQ(m.size(), 5u);
  EXPECT_TRUE(ticked(menuItem(m, {"Options", "Single graph"})));
  EXPECT_TRUE(ticked(menuItem(m, {"Thresholds", "Hide threshold lines"})));
  EXPECT_TRUE(menuItem(m, {"Thresholds", "Manage thresholds (0)"}));
  EXPECT_FALSE(menuItem(m, {"Thresholds", "Clear all"}));
  EXPECT_FALSE(menuItem(m, {"Options", "Full screen"}));  // no full-screen handler given
  // Default selection: heart rate left, speed right, power hidden.
  EXPECT_TRUE(ticked(menuItem(m, {"Variables", "Hr", "Left"})));
  EXPECT_TRUE(ticked(menuItem(m, {"Variables", "Speed", "Right"})));
  EXPECT_TRUE(ticked(menuItem(m, {"Variables", "Power", "None"})));
  EXPECT_TRUE(menuItem(m, {"Zones", "Show optimal HR zone"}));
  const auto* zoom = menuItem(m, {"View", "Zoom: 100%"});
  ASSERT_TRUE(zoom);
  EXPECT_FALSE(zoom->enabled);
  EXPECT_FALSE(ticked(zoom));
  EXPECT_EQ(TrainingGraphMenus::zoomLabel(1.499, false), "Zoom: 149%");
  EXPECT_EQ(TrainingGraphMenus::zoomLabel(1.499, true), "Zoomaus: 149%");
}

TEST_F(GraphToolbarTest, SideChoicesShowHideAndMoveMetricsAndBands) {
  choose({"Variables", "Power", "None"});  // hidden already: nothing changes
  EXPECT_FALSE(settings.isVisible("power"));
  choose({"Variables", "Power", "Right"});
  EXPECT_TRUE(settings.isVisible("power"));
  EXPECT_EQ(graph->yAxisSides()["power"], YAxisSide::right);
  EXPECT_TRUE(ticked(menuItem(menus(), {"Variables", "Power", "Right"})));

  choose({"Variables", "Cadence", "Left"});
  choose({"Variables", "Cadence", "None"});
  EXPECT_FALSE(settings.isVisible("cadence"));

  choose({"Zones", "Pace zones", "Left"});  // pace hidden: the bands show it
  EXPECT_TRUE(settings.showPaceZones());
  EXPECT_TRUE(settings.isVisible("pace"));
  EXPECT_TRUE(ticked(menuItem(menus(), {"Zones", "Pace zones", "Left"})));
  choose({"Zones", "Pace zones", "None"});
  EXPECT_FALSE(settings.showPaceZones());
  EXPECT_TRUE(settings.isVisible("pace"));

  choose({"Options", "Single graph"});
  EXPECT_FALSE(settings.showMultipleGraphs());
  EXPECT_TRUE(menuItem(menus(), {"Options", "Multiple graphs"}));
  choose({"Thresholds", "Hide threshold lines"});
  EXPECT_TRUE(menuItem(menus(), {"Thresholds", "Show threshold lines"}));
}

TEST_F(GraphToolbarTest, ZoomItemsActOnlyInTheirState) {
  choose({"View", "Zoom out"});  // not zoomed: nothing
  EXPECT_FALSE(graph->isZoomed());
  choose({"View", "Zoom in"});
  ASSERT_TRUE(graph->isZoomed());
  const double level = graph->currentZoomLevel();
  choose({"View", "Zoom in"});  // zoomed: no action
  EXPECT_EQ(graph->currentZoomLevel(), level);
  EXPECT_TRUE(ticked(menuItem(menus(), {"View", TrainingGraphMenus::zoomLabel(level, false)})));
  choose({"View", "Reset zoom"});
  EXPECT_FALSE(graph->isZoomed());
}

TEST_F(GraphToolbarTest, ClearAllAsksFirst) {
  settings.addThresholdLine({"1", "LT HR", 165, 0xFFEF4444u, "hr", false, LineStyle::dashed});
  settings.addThresholdLine({"2", "FTP", 250, 0xFF3B82F6u, "power", false, LineStyle::solid});
  EXPECT_TRUE(menuItem(menus(), {"Thresholds", "Manage thresholds (2)"}));
  // The overflow form has a divider before "Clear all".
  const auto overflow = menus(true);
  const auto& items = menuItem(overflow, {"Thresholds"})->subItems;
  ASSERT_GE(items.size(), 2u);
  EXPECT_TRUE(items[items.size() - 2].label.isEmpty());

  choose({"Thresholds", "Clear all"});
  click(overlayButton("Cancel"));
  EXPECT_EQ(settings.thresholdLines().size(), 2u);
  choose({"Thresholds", "Clear all"});
  click(overlayButton("Clear all"));
  EXPECT_TRUE(settings.thresholdLines().empty());
  EXPECT_TRUE(menuItem(menus(), {"Thresholds", "Manage thresholds (0)"}));
  EXPECT_FALSE(menuItem(menus(), {"Thresholds", "Clear all"}));
}

class ThresholdDialogTest : public GraphToolsFixture {};

TEST_F(ThresholdDialogTest, AddFlowShowsBothErrorsThenAddsTheLine) {
  choose({"Thresholds", "Add threshold"});
  auto* dialog = openDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->form().variable(), "hr");  // the first available metric
  click(overlayButton("Add"));
  EXPECT_EQ(dialog->labelField()->errorText(), "Please enter a label");
  EXPECT_EQ(dialog->valueField()->errorText(), "Please enter a value");
  type(dialog->labelField(), "LT");
  EXPECT_TRUE(dialog->labelField()->errorText().isEmpty());
  EXPECT_EQ(dialog->valueField()->errorText(), "Please enter a value");
  type(dialog->valueField(), "172");
  QTest::keyClick(dialog->valueField()->lineEdit(), Qt::Key_Home);
  type(dialog->valueField(), "-");  // the leading part that matches is now empty
  EXPECT_TRUE(dialog->valueField()->text().isEmpty());
  type(dialog->valueField(), "172.5.");
  EXPECT_EQ(dialog->valueField()->text(), "172.5");
  click(overlayButton("LT HR"));  // a preset replaces the label
  click(overlayButton("Add"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return settings.thresholdLines().size() == 1; }, 2000));
  const auto line = settings.thresholdLines()[0];
  EXPECT_EQ(line.label, "LT HR");
  EXPECT_EQ(line.value, 172.5);
  EXPECT_EQ(line.lineStyle, LineStyle::dashed);
  EXPECT_FALSE(overlay());
}

TEST_F(ThresholdDialogTest, EditKeepsIdAndPositionAndDismissChangesNothing) {
  settings.addThresholdLine({"1", "LT HR", 165, 0xFFEF4444u, "hr", true, LineStyle::dashed});
  settings.addThresholdLine({"2", "FTP", 250, 0xFF3B82F6u, "power", false, LineStyle::solid});
  settings.addThresholdLine({"3", "Goal", 300, 0xFF22C55Eu, "pace", false, LineStyle::dotted});
  auto& panel = *new ThresholdLinesPanel(settings.availableMetrics(), settings, {}, window.get());
  panel.runEdit(settings.thresholdLines()[0]);
  auto* dialog = openDialog();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->valueField()->text(), "165.0");
  dialog->labelField()->setText("LTHR");
  click(overlayButton("Save"));
  ASSERT_TRUE(QTest::qWaitFor([this] { return settings.thresholdLines()[0].label == "LTHR"; }, 2000));
  const auto lines = settings.thresholdLines();
  EXPECT_EQ(lines[0].id, "1");
  EXPECT_FALSE(lines[0].isAlertEnabled);
  EXPECT_EQ(lines[1].id, "2");

  panel.runEdit(lines[1]);
  ASSERT_TRUE(openDialog());
  openDialog()->labelField()->setText("Changed");
  click(overlayButton("Cancel"));
  EXPECT_EQ(settings.thresholdLines()[1].label, "FTP");

  panel.runDelete(settings.thresholdLines()[2]);
  click(overlayButton("Delete"));
  EXPECT_EQ(settings.thresholdLines().size(), 2u);
  panel.runClearAll();
  click(overlayButton("Clear all"));
  EXPECT_TRUE(settings.thresholdLines().empty());
}

}  // namespace
}  // namespace kestrun::session_graph_test

namespace kestrun::session_graph_test {
namespace {

class VariableSheetTest : public GraphToolsFixture {};

TEST_F(VariableSheetTest, RowsTickMetricsAndChooseTheirAxis) {
  window.reset();
  PhoneGraph phone(session, settings, selection);
  window = std::move(phone.window);
  graph = phone.graph;
  EXPECT_FALSE(graph->findChild<TrainingGraphToolbar*>());
  settings.addThresholdLine({"1", "LT HR", 165, 0xFFEF4444u, "hr", false, LineStyle::dashed});
  settings.addThresholdLine({"2", "FTP", 250, 0xFF3B82F6u, "power", false, LineStyle::solid});
  click(graph->findChild<QWidget*>("graphVariableSheetButton"));
  ASSERT_TRUE(overlay());
  auto* o = overlay();
  ASSERT_TRUE(o->findChild<QWidget*>("sheetRow_hr"));
  EXPECT_TRUE(o->findChild<QWidget*>("axisRow_hr"));
  EXPECT_FALSE(o->findChild<QWidget*>("axisRow_power"));
  bool countShown = false;
  for (auto* l : o->findChildren<QLabel*>()) countShown |= l->text() == "Manage Thresholds (2)";
  EXPECT_TRUE(countShown);
  EXPECT_EQ(TrainingMultiValueGraphMobile::variableDisplayName("hr"), "Heart Rate");
  EXPECT_EQ(TrainingMultiValueGraphMobile::variableDisplayName("lactate"), "lactate");

  click(o->findChild<QWidget*>("sheetRow_power"));
  EXPECT_TRUE(settings.isVisible("power"));
  auto* axis = qobject_cast<KestrunSegmentedControl*>(o->findChild<QWidget*>("axis_power"));
  ASSERT_TRUE(axis);
  QTest::mouseClick(axis, Qt::LeftButton, {}, axis->segmentRect(1).center().toPoint());
  drain();
  EXPECT_EQ(graph->yAxisSides()["power"], YAxisSide::right);
}

}  // namespace
}  // namespace kestrun::session_graph_test
