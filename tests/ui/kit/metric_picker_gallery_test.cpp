// Screenshots of the metric picker and its neighbours in both themes, filled with the real catalogue and a
// store whose training metrics have data: the popover with recents, both groups and a hovered description;
// the phone sheet after typing "hr"; Garmin's metric list; the ordering selector; the status card.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include "kit_test_support.h"
#include "metric_picker_support.h"
#include "support/gallery_shots.h"
#include "core/metric_catalogue/canonical_metrics.h"
#include "core/ui_rules/metric_picker/metric_picker_controller.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/shared/metric_picker/integration_connection_status_card.h"
#include "ui/shared/metric_picker/integration_metric_list.h"
#include "ui/shared/metric_picker/metric_list_canvas.h"
#include "ui/shared/metric_picker/metric_picker_popover.h"
#include "ui/shared/metric_picker/mobile_bottom_sheet_content.h"
#include "ui/shared/metric_picker/ordering_selector.h"
#include "ui/shared/metric_picker/querable_metrics_dropdown2.h"

namespace kestrun::test {
namespace {

QString themeTag(bool dark) { return dark ? QStringLiteral("dark") : QStringLiteral("light"); }

void hoverRow(MetricListCanvas* list, int metricRow) {
  const QPoint at = list->metricRowRect(metricRow).center();
  QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(list->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                   Qt::NoModifier);
  QApplication::sendEvent(list, &move);
  drain();
}

class MetricPickerGallery : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    setReduceMotionOverride(true);
    store_.loadProvider();
    for (const char* key : {"custom.weekly_load", "wellness.readiness_score", "training.hr_average"})
      store_.recents.recordMetric(key);
  }
  QuerableMetricsDropdownOptions pickerOptions() {
    QuerableMetricsDropdownOptions o;
    o.label = QStringLiteral("Metric");
    o.showLabel = true;
    o.onSelected = [](const KestrunQuerableMetric&) {};
    o.provider = store_.provider.get();
    o.recents = &store_.recents;
    return o;
  }
  PickerFixtureStore store_;
};

TEST_P(MetricPickerGallery, PopoverWithRecentsGroupsAndAHoveredDescription) {
  const bool dark = GetParam();
  auto window = makeWindow(1200, 800, dark);
  auto options = pickerOptions();
  // What an editor passes: the metrics with data and the user's custom metrics.
  auto items = store_.provider->availableMetrics();
  items.push_back(customMetric("custom.weekly_load", "Weekly load: the sum of the effort scores of the last seven days"));
  items.push_back(customMetric("custom.long_run_share", "Share of the week's distance run in the longest session"));
  options.items = items;
  options.selectedMetric = *findCanonicalMetric("training.hr_average");
  auto* picker = new QuerableMetricsDropdown2(options, window.get());
  picker->move(24, 24);
  picker->show();
  drain();
  picker->openPicker();
  drain();
  MetricPickerPopover* popover = picker->popover();
  ASSERT_TRUE(popover && popover->isVisible());
  ASSERT_TRUE(popover->recentList()->isVisible());
  EXPECT_EQ(popover->recentList()->entries().size(), 5u);  // caption, three metrics, divider
  // The top of the list: the first group's header and rows with their badges.
  popover->scrollArea()->verticalScrollBar()->setValue(0);
  hoverRow(popover->list(), 2);
  EXPECT_FALSE(popover->sidePanelText().isEmpty());
  saveGrab(popover, "metric_picker_popover_top_" + themeTag(dark));

  // Where the groups meet: the app's own wellness values, then the custom metrics under "By Integration".
  auto* bar = popover->scrollArea()->verticalScrollBar();
  bar->setValue(bar->maximum());
  drain();
  hoverRow(popover->list(), picker->controller().firstGroupSize() - 1);
  EXPECT_EQ(popover->sidePanelText(), "Readiness component from training stress balance");
  saveGrab(popover, "metric_picker_popover_" + themeTag(dark));

  QTest::keyClicks(popover->searchField()->lineEdit(), "zzz");
  drain();
  ASSERT_TRUE(popover->emptyState()->isVisible());
  saveGrab(popover, "metric_picker_popover_no_match_" + themeTag(dark));
  popover->close();
}

TEST_P(MetricPickerGallery, PhoneSheetAfterTypingHr) {
  const bool dark = GetParam();
  auto window = makeWindow(420, 820, dark);
  window->setAutoFillBackground(true);
  auto options = pickerOptions();
  options.width = QuerableMetricsDropdownOptions::kFillWidth;
  options.selectedMetric = *findCanonicalMetric("training.hr_max");
  auto* layout = new QVBoxLayout(window.get());
  layout->addWidget(new QuerableMetricsDropdown2(options));
  layout->addStretch(1);
  drain();
  window->findChild<QuerableMetricsDropdown2*>()->openPicker();
  drain();
  auto* sheet = window->findChild<MobileBottomSheetContent*>();
  ASSERT_NE(sheet, nullptr);
  QTest::keyClicks(sheet->searchField()->lineEdit(), "hr");
  drain();
  ASSERT_FALSE(sheet->resultList()->entries().empty());
  saveGrab(window.get(), "metric_picker_sheet_" + themeTag(dark));
  for (auto* overlay : ModalOverlay::openOverlays(window.get())) overlay->finish(std::nullopt);
  drain();
}

TEST_P(MetricPickerGallery, IntegrationMetricListForGarmin) {
  const bool dark = GetParam();
  auto window = makeWindow(720, 1000, dark);
  window->setAutoFillBackground(true);
  auto* scroll = new QScrollArea();
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  auto* list = new IntegrationMetricList("garmin", store_.provider.get());
  list->setContentsMargins(16, 16, 16, 16);
  scroll->setWidget(list);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(scroll);
  drain();
  EXPECT_GT(list->availableCount(), 0);
  // From the app's own values on: badges beside checks.
  const auto rows = list->findChildren<QWidget*>(QStringLiteral("integrationMetricRow"));
  ASSERT_GT(rows.size(), 50);
  scroll->verticalScrollBar()->setValue(rows[24]->y());
  drain();
  saveGrab(window.get(), "integration_metric_list_garmin_" + themeTag(dark));
}

TEST_P(MetricPickerGallery, OrderingSelectorAndStatusCards) {
  const bool dark = GetParam();
  auto window = makeWindow(560, 640, dark);
  window->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(window.get());
  layout->setContentsMargins(24, 24, 24, 24);
  layout->setSpacing(24);
  OrderingSelectorOptions o;
  o.maxItems = 25;
  o.orderBy = "training.distance";
  o.availableMetrics = store_.provider->availableMetrics();
  o.orderType = OrderType::descending;
  o.provider = store_.provider.get();
  o.recents = &store_.recents;
  o.makeTimer = [] { return std::make_unique<ManualTimer>(); };
  auto* selector = new OrderingSelector(o);
  layout->addWidget(selector);

  IntegrationConnectionStatusOptions connected;
  connected.isConnected = true;
  connected.message = QStringLiteral("Last synced today at 08:12");
  connected.action = new KestrunOutlinedButton(QStringLiteral("Disconnect"));
  layout->addWidget(new IntegrationConnectionStatusCard(connected));
  IntegrationConnectionStatusOptions disconnected;
  layout->addWidget(new IntegrationConnectionStatusCard(disconnected));
  auto* indicatorRow = new QWidget();
  auto* row = new QHBoxLayout(indicatorRow);
  row->setContentsMargins(0, 0, 0, 0);
  row->addWidget(new ThemedLabel(QStringLiteral("Garmin"), [] { return appTheme().text.bodyMedium; }));
  row->addWidget(new IntegrationEnabledListIndicator(16));
  row->addStretch(1);
  layout->addWidget(indicatorRow);
  layout->addStretch(1);
  drain();
  EXPECT_EQ(selector->metricPicker()->triggerText(), "training.distance");
  saveGrab(window.get(), "ordering_selector_and_status_cards_" + themeTag(dark));
}

INSTANTIATE_TEST_SUITE_P(Themes, MetricPickerGallery, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "dark" : "light"; });

}  // namespace
}  // namespace kestrun::test
