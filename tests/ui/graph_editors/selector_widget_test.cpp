// The metric list and its selectors driven as a user would: widths choosing the form, the metric choices of
// the axis, the HR zone composite, the children section, the colour dialog and the phone sheet.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTest>

#include "graph_editors_support.h"
#include "ui/common_components/graph/graph_metric_list/graph_data_selector.h"
#include "ui/common_components/graph/graph_metric_list/graph_data_selector_mobile_layout.h"
#include "ui/common_components/graph/graph_metric_list/graph_variable_list.h"
#include "ui/common_components/graph/graph_metric_list/graph_variable_selector_compact.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/color_picker/kestrun_color_picker.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/popover/kestrun_popover.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {

using namespace graph_editors_test;

// The chart's owner: holds the list and passes every new one back.
struct ListHarness {
  ListHarness(std::vector<KestrunVariable> variables, XAxisType axis = XAxisType::date, int width = 1000) {
    ThemeManager::instance().setDarkMode(false);
    ThemeManager::instance().install();
    config.xAxisType = axis;
    config.metrics = variables;
    window.resize(width, 900);
    GraphVariableList::Callbacks c;
    c.onChanged = [this](const std::vector<KestrunVariable>& next) {
      reports.push_back(next);
      config.metrics = next;
      list->setVariables(next, config, std::nullopt);
    };
    list = new GraphVariableList(variables, config, std::nullopt, c, fixture.services, &window);
    list->resize(width, 900);
    window.show();
    drain();
  }
  GraphDataSelector* selector(size_t i) const { return list->selectors().at(i); }

  Fixture fixture;
  GraphConfiguration config;
  QWidget window;
  GraphVariableList* list;
  std::vector<std::vector<KestrunVariable>> reports;
};

ModalOverlay* topOverlay() {
  const auto overlays = ModalOverlay::openOverlays();
  return overlays.isEmpty() ? nullptr : overlays.last();
}

TEST(GraphVariableList, WidthChoosesTheFormAndChangesGoToTheWholeList) {
  ListHarness h({series("a", "training.distance"), series("b", "activity.heart_rate")}, XAxisType::date, 899);
  EXPECT_NE(h.selector(0)->formAs<GraphVariableSelectorCompact>(), nullptr);
  h.list->resize(900, 900);
  drain();
  EXPECT_NE(h.selector(0)->formAs<GraphDataSelectorDesktopRow>(), nullptr);
  EXPECT_EQ(h.list->layoutType(), VariableSelectorLayoutType::desktop);

  // A change replaces the series in place; the other keeps its place.
  auto* form = h.selector(1)->form();
  form->changeVariable(form->inputs().variable.copyWith({.name = "Pulse"}));
  ASSERT_EQ(h.reports.size(), 1u);
  EXPECT_EQ(h.reports[0][0].key, "a");
  EXPECT_EQ(h.reports[0][1].name, "Pulse");
  // Remove through the row's button.
  QTest::mouseClick(h.selector(0)->findChild<QWidget*>(QStringLiteral("Remove metric")), Qt::LeftButton);
  drain();
  ASSERT_EQ(h.reports.size(), 2u);
  EXPECT_EQ(h.reports[1].size(), 1u);
  EXPECT_EQ(h.reports[1][0].key, "b");
  QTest::mouseClick(h.selector(0)->findChild<QWidget*>(QStringLiteral("Remove metric")), Qt::LeftButton);
  drain();
  EXPECT_TRUE(h.reports.back().empty());
}

TEST(GraphDataSelector, TheAxisNarrowsMetricsAndCalculations) {
  ListHarness hourly({series("a", "")}, XAxisType::hour);
  hourly.fixture.customMetrics->set({"custom.load"});
  auto* form = hourly.selector(0)->form();
  std::vector<std::string> offered;
  for (const auto& m : form->metricChoices()) offered.push_back(m.variable);
  EXPECT_EQ(offered, (std::vector<std::string>{"activity.heart_rate", "custom.load"}));
  auto* calc = form->findChild<KestrunDropdownButton*>(QStringLiteral("calculationDropdown"));
  ASSERT_NE(calc, nullptr);
  EXPECT_EQ(calc->select()->count(), 4);  // no cumulative

  ListHarness daily({series("a", "")}, XAxisType::date);
  EXPECT_EQ(daily.selector(0)->form()->metricChoices().size(), 5u);
  EXPECT_EQ(daily.selector(0)->form()->findChild<KestrunDropdownButton*>(QStringLiteral("calculationDropdown"))->select()->count(), 5);
}

TEST(GraphDataSelector, HrZoneAccumulationReplacesTheRowInPlace) {
  ListHarness h({series("first", "training.distance"), series("second", "", GraphType::line)});
  h.fixture.zoneCount = 5;
  h.selector(1)->form()->chooseMetric(smallCatalogue()[4]);
  drain();
  ASSERT_EQ(h.reports.size(), 1u);
  const auto& zones = h.reports[0][1];
  EXPECT_EQ(zones.key, "second");
  EXPECT_EQ(zones.metric, "training.kestrun_hr_zone_accumulation");
  EXPECT_EQ(zones.type, GraphType::stackedArea);
  EXPECT_EQ(zones.children.size(), 5u);
  EXPECT_EQ(h.reports[0][0].key, "first");
  // The row now lists the five zones in nested selectors, under a header without an add limit.
  EXPECT_EQ(h.selector(1)->childSelectors().size(), 5u);
  EXPECT_NE(h.selector(1)->addChildButton(), nullptr);
}

TEST(GraphDataSelector, RangeSeriesTakesTwoChildren) {
  ListHarness h({series("r", "", GraphType::range)});
  ASSERT_NE(h.selector(0)->addChildButton(), nullptr);
  QTest::mouseClick(h.selector(0)->addChildButton(), Qt::LeftButton);
  drain();
  QTest::mouseClick(h.selector(0)->addChildButton(), Qt::LeftButton);
  drain();
  EXPECT_EQ(h.reports.back()[0].children.size(), 2u);
  EXPECT_EQ(h.selector(0)->childSelectors().size(), 2u);
  EXPECT_EQ(h.selector(0)->addChildButton(), nullptr);
  h.selector(0)->addRangeVariable();
  EXPECT_EQ(h.reports.size(), 2u);
  // A child edits itself through its parent.
  auto* child = h.selector(0)->childSelectors()[1]->form();
  EXPECT_TRUE(child->inputs().isChild);
  child->changeVariable(child->inputs().variable.copyWith({.metric = "training.distance"}));
  EXPECT_EQ(h.reports.back()[0].children[1].metric, "training.distance");
}

TEST(GraphDataSelector, PickedColourWithoutAlphaIsSavedOpaque) {
  ListHarness h({series("a", "training.distance", GraphType::line, 0xFF3366CCu)});
  auto* form = h.selector(0)->form();
  QTest::mouseClick(form->findChild<QWidget*>(QStringLiteral("colorSwatch")), Qt::LeftButton);
  drain();
  ModalOverlay* overlay = topOverlay();
  ASSERT_NE(overlay, nullptr);
  auto* picker = overlay->findChild<KestrunColorPicker*>(QStringLiteral("metricColorPicker"));
  ASSERT_NE(picker, nullptr);
  EXPECT_NE(picker->findChild<QWidget*>(QStringLiteral("alphaStrip")), nullptr);
  picker->pickHue(0.0);
  picker->pickAlpha(0.0);
  EXPECT_EQ(picker->argb() >> 24, 0u);
  QAbstractButton* save = nullptr;
  for (auto* b : overlay->findChildren<KestrunButton*>())
    if (b->label() == "Save") save = b;
  ASSERT_NE(save, nullptr);
  QTest::mouseClick(save, Qt::LeftButton);
  drain();
  ASSERT_EQ(h.reports.size(), 1u);
  EXPECT_EQ(h.reports[0][0].color >> 24, 0xFFu);
  EXPECT_NE(h.reports[0][0].color, 0xFF3366CCu);
}

TEST(GraphDataSelector, CompactCardOpensAndKeepsItsColour) {
  ListHarness h({series("a", "", GraphType::line, 0xFF123123u)}, XAxisType::date, 700);
  auto* card = h.selector(0)->formAs<GraphVariableSelectorCompact>();
  ASSERT_NE(card, nullptr);
  EXPECT_TRUE(card->isCollapsed());
  EXPECT_FALSE(card->body()->isVisible());
  EXPECT_EQ(card->titleText(), "Select metric");
  setReduceMotionOverride(true);
  QTest::mouseClick(card->findChild<QWidget*>(QStringLiteral("collapseToggle")), Qt::LeftButton);
  drain();
  EXPECT_TRUE(card->body()->isVisible());
  card->chooseMetric(smallCatalogue()[0]);  // the theme has a colour for it; the card keeps its own
  EXPECT_EQ(h.reports.back()[0].color, 0xFF123123u);
  setReduceMotionOverride(std::nullopt);
}

struct PhoneHarness {
  explicit PhoneHarness(KestrunVariable v, CoordinatesType coords = CoordinatesType::box) {
    ThemeManager::instance().setDarkMode(false);
    ThemeManager::instance().install();
    window.resize(390, 844);
    GraphDataSelectorInputs in;
    in.variable = v;
    in.color = v.color;
    in.layoutType = VariableSelectorLayoutType::mobile;
    in.coordinatesType = coords;
    in.configuration.coordinatesType = coords;
    GraphDataSelectorCallbacks c;
    c.onVariableChanged = [this](const KestrunVariable& next) { reports.push_back(next); };
    selector = new GraphDataSelector(in, c, fixture.services, &window);
    window.show();
    drain();
    row = selector->formAs<GraphDataSelectorMobileLayout>();
    row->showEditBottomSheet();
    drain();
  }
  ~PhoneHarness() {
    if (auto* o = topOverlay()) o->finish(std::nullopt);
    drain();
  }
  Fixture fixture;
  QWidget window;
  GraphDataSelector* selector;
  GraphDataSelectorMobileLayout* row = nullptr;
  std::vector<KestrunVariable> reports;
};

TEST(GraphDataSelectorMobile, CumulativeShowsSumWithRunningTotal) {
  auto v = series("a", "training.distance");
  v.calculationType = CalculationType::cumulative;
  PhoneHarness h(v);
  auto* sheet = h.row->sheet();
  ASSERT_NE(sheet, nullptr);
  auto* seg = sheet->findChild<KestrunSegmentedControl*>(QStringLiteral("metric_sheet_calculate"));
  ASSERT_NE(seg, nullptr);
  EXPECT_EQ(seg->selectedIndex(), 3);  // Avg, Min, Max, Sum
  auto* running = sheet->findChild<KestrunCheckbox*>(QStringLiteral("runningTotalCheckbox"));
  ASSERT_NE(running, nullptr);
  EXPECT_TRUE(running->box()->value());
  // Selecting "Avg" unticks it.
  QTest::mouseClick(seg, Qt::LeftButton, {}, seg->segmentRect(0).center().toPoint());
  drain();
  EXPECT_EQ(h.reports.back().calculationType, CalculationType::average);
  EXPECT_FALSE(sheet->findChild<KestrunCheckbox*>(QStringLiteral("runningTotalCheckbox"))->box()->value());
  EXPECT_EQ(h.row->localVariable().calculationType, CalculationType::average);
}

TEST(GraphDataSelectorMobile, DimensionGetsTheDropdownAndPolarKeepsMovingAverage) {
  {
    auto v = series("a", "training.sport");
    v.calculationType = CalculationType::max;
    PhoneHarness h(v);
    auto* sheet = h.row->sheet();
    EXPECT_EQ(sheet->findChild<KestrunSegmentedControl*>(QStringLiteral("metric_sheet_calculate")), nullptr);
    auto* d = sheet->findChild<KestrunDropdownButton*>(QStringLiteral("metric_sheet_calculate_dropdown"));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->shownText(), "Max");
  }
  {
    PhoneHarness h(series("a", "training.distance"), CoordinatesType::polar);
    auto* sheet = h.row->sheet();
    sheet->setVisualizationsExpanded(true);
    drain();
    EXPECT_EQ(sheet->trendLabels(), std::vector<QString>{QStringLiteral("Show moving average")});
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("metric_sheet_style")), nullptr);
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("metric_sheet_axis")), nullptr);
    EXPECT_EQ(sheet->findChild<QWidget*>(QStringLiteral("metricColorSwatches")), nullptr);
  }
}

TEST(GraphDataSelectorMobile, SheetWorksOnItsCopyAndTimeRangeRoundTrips) {
  PhoneHarness h(series("a", "training.distance", GraphType::smoothLine, 0xFF3B82F6u));
  auto* sheet = h.row->sheet();
  // smoothLine shows the style dropdown at once; the palette colour is selected without an extra swatch.
  EXPECT_NE(sheet->findChild<QWidget*>(QStringLiteral("metric_sheet_style_dropdown")), nullptr);
  auto* swatches = sheet->findChild<MetricColorSwatches*>();
  ASSERT_NE(swatches, nullptr);
  EXPECT_EQ(swatches->shownColors().size(), 6u);
  EXPECT_EQ(swatches->selectedIndex(), 4);
  sheet->useMetricSpecificTime();
  ASSERT_TRUE(h.reports.back().timeRange.has_value());
  EXPECT_EQ(h.reports.back().timeRange->type, KestrunTimeRangeQuickSelection::custom);
  sheet->clearMetricSpecificTime();
  EXPECT_FALSE(h.reports.back().timeRange.has_value());
  EXPECT_FALSE(sheet->localVariable().timeRange.has_value());
}

}  // namespace
}  // namespace kestrun
