// The metric picker and its neighbours in a window: popover, phone sheet, ordering selector, integration
// metric list and status card.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTest>
#include <QVBoxLayout>

#include "kit_test_support.h"
#include "metric_picker_support.h"
#include "core/metric_catalogue/canonical_metrics.h"
#include "core/ui_rules/metric_picker/metric_picker_controller.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/shared/metric_picker/integration_connection_status_card.h"
#include "ui/shared/metric_picker/integration_metric_list.h"
#include "ui/shared/metric_picker/metric_list_canvas.h"
#include "ui/shared/metric_picker/metric_picker_popover.h"
#include "ui/shared/metric_picker/mobile_bottom_sheet_content.h"
#include "ui/shared/metric_picker/ordering_selector.h"
#include "ui/shared/metric_picker/querable_metrics_dropdown2.h"

namespace kestrun::test {
namespace {

class MetricPickerWidgetTest : public ::testing::Test {
 protected:
  QuerableMetricsDropdown2* addPicker(QWidget* window, std::optional<KestrunQuerableMetric> selected = std::nullopt) {
    QuerableMetricsDropdownOptions o;
    o.label = QStringLiteral("Metric");
    o.showLabel = true;
    o.selectedMetric = std::move(selected);
    o.onSelected = [this](const KestrunQuerableMetric& m) { chosen_.push_back(m.variable); };
    o.provider = store_.provider.get();
    o.recents = &store_.recents;
    auto* picker = new QuerableMetricsDropdown2(o, window);
    picker->move(16, 16);
    picker->show();
    drain();
    return picker;
  }
  static void typeInto(QLineEdit* edit, const QString& text) {
    QTest::keyClicks(edit, text);
    drain();
  }
  static void press(QWidget* w, Qt::Key key) {
    QTest::keyClick(w, key);
    drain();
  }
  // A tap on a painted row, wherever the list is scrolled.
  static void tap(QWidget* w, const QPoint& pos) {
    for (auto type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), Qt::LeftButton,
                    type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(w, &e);
    }
    drain();
  }

  PickerFixtureStore store_;
  std::vector<std::string> chosen_;
};

TEST_F(MetricPickerWidgetTest, PopoverFiltersMovesWithTheKeysAndChoosesOnEnter) {
  store_.loadProvider();
  auto window = makeWindow(1200, 800);
  auto* picker = addPicker(window.get());
  EXPECT_EQ(picker->triggerText(), "Metric");
  EXPECT_EQ(picker->trigger()->height(), 38);
  picker->openPicker();
  drain();
  MetricPickerPopover* popover = picker->popover();
  ASSERT_TRUE(popover && popover->isVisible());
  EXPECT_EQ(popover->width(), 600);
  EXPECT_LE(popover->height(), 400);
  // Only the metrics with data: training, body and wellness.
  EXPECT_EQ(picker->controller().filtered().size(), 110u);

  QLineEdit* search = popover->searchField()->lineEdit();
  typeInto(search, "hr_zone");
  ASSERT_EQ(picker->controller().shownMetrics().size(), 11u);  // eight zones, accumulation, optimal min and max
  press(search, Qt::Key_Up);  // from none to the last row
  EXPECT_EQ(popover->list()->highlight(), 10);
  press(search, Qt::Key_Down);  // wraps
  EXPECT_EQ(popover->list()->highlight(), 0);
  press(search, Qt::Key_Down);
  press(search, Qt::Key_Return);
  EXPECT_EQ(chosen_, std::vector<std::string>{"training.hr_zone_2"});
  EXPECT_FALSE(popover->isVisible());
  EXPECT_EQ(store_.recents.cachedRecents(), std::vector<std::string>{"training.hr_zone_2"});

  // The search text survives closing; the highlight does not.
  picker->openPicker();
  drain();
  EXPECT_EQ(popover->searchText(), "hr_zone");
  EXPECT_EQ(popover->list()->highlight(), -1);
  press(search, Qt::Key_Return);  // nothing highlighted: nothing happens
  EXPECT_EQ(chosen_.size(), 1u);
  press(search, Qt::Key_Escape);
  EXPECT_FALSE(popover->isVisible());
}

TEST_F(MetricPickerWidgetTest, HoverShowsTheDescriptionAndAnEmptySearchShowsTheEmptyState) {
  store_.loadProvider();
  auto window = makeWindow(1200, 800);
  auto* picker = addPicker(window.get(), *findCanonicalMetric("training.distance"));
  EXPECT_EQ(picker->triggerText(), "training.distance");
  picker->openPicker();
  drain();
  auto* popover = picker->popover();
  MetricListCanvas* list = popover->list();
  const QRect row = list->metricRowRect(3);
  QMouseEvent move(QEvent::MouseMove, QPointF(row.center()), QPointF(list->mapToGlobal(row.center())), Qt::NoButton,
                   Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(list, &move);
  EXPECT_EQ(list->highlight(), 3);
  EXPECT_EQ(popover->sidePanelText().toStdString(), picker->controller().shownMetrics()[3].description);

  typeInto(popover->searchField()->lineEdit(), "zzz");
  ASSERT_TRUE(popover->emptyState()->isVisible());
  EXPECT_GT(popover->height(), popover->searchField()->height() + 100);  // the panel is laid out
  EXPECT_FALSE(popover->scrollArea()->isVisible());
  // Picking a row by the mouse.
  popover->searchField()->setText("");
  drain();
  tap(list, list->metricRowRect(0).center());
  EXPECT_EQ(chosen_.size(), 1u);
  picker->openPicker();
  picker->openPicker();  // a second tap on the trigger closes it
  drain();
  EXPECT_FALSE(popover->isVisible());
}

TEST_F(MetricPickerWidgetTest, PhoneSizedWindowsGetTheRankedSheet) {
  store_.loadProvider();
  store_.recents.recordMetric("training.hr_average");
  auto window = makeWindow(420, 800);
  auto* picker = addPicker(window.get(), *findCanonicalMetric("training.hr_average"));
  EXPECT_EQ(picker->trigger()->height(), 44);
  picker->openPicker();
  drain();
  EXPECT_EQ(picker->popover(), nullptr);
  auto* sheet = window->findChild<MobileBottomSheetContent*>();
  ASSERT_NE(sheet, nullptr);
  EXPECT_TRUE(sheet->recentList()->isVisible());
  // The selected metric is marked in the recent section and in the results.
  const auto selectedIn = [](const MetricListCanvas* list) {
    int n = 0;
    for (const auto& e : list->entries()) n += e.selected && e.metric.variable == "training.hr_average";
    return n;
  };
  EXPECT_EQ(selectedIn(sheet->recentList()), 1);
  EXPECT_EQ(selectedIn(sheet->resultList()), 1);
  typeInto(sheet->searchField()->lineEdit(), "hr_average");
  EXPECT_FALSE(sheet->recentList()->isVisible());
  const auto& results = sheet->resultList()->entries();
  ASSERT_FALSE(results.empty());
  EXPECT_EQ(results[0].metric.variable, "training.hr_average");  // the exact key first
  sheet->choose(results[0].metric);
  drain();
  EXPECT_EQ(chosen_, std::vector<std::string>{"training.hr_average"});
  EXPECT_EQ(window->findChild<MobileBottomSheetContent*>(), nullptr);
  EXPECT_TRUE(ModalOverlay::openOverlays(window.get()).isEmpty());
}

TEST_F(MetricPickerWidgetTest, OrderingSelectorReportsTheLimitOnceEvenWhenClosedEarly) {
  auto window = makeWindow(1200, 800);
  std::vector<std::optional<int64_t>> limits;
  ManualTimer* timer = nullptr;
  std::vector<std::string> orderBy;
  OrderingSelectorOptions o;
  o.maxItems = 10;
  o.orderBy = "none";
  o.onMaxItemsChanged = [&](std::optional<int64_t> v) { limits.push_back(v); };
  o.onOrderByChanged = [&](const std::string& key) { orderBy.push_back(key); };
  o.provider = store_.provider.get();
  o.recents = &store_.recents;
  o.makeTimer = [&] {
    auto t = std::make_unique<ManualTimer>();
    timer = t.get();
    return t;
  };
  auto* selector = new OrderingSelector(o, window.get());
  auto* layout = new QVBoxLayout(window.get());
  layout->addWidget(selector);
  drain();
  QLineEdit* field = selector->limitField()->lineEdit();
  EXPECT_EQ(field->text(), "10");
  EXPECT_EQ(selector->metricPicker()->triggerText(), "Order by");

  field->clear();
  drain();
  typeInto(field, "1a20");  // digits only
  EXPECT_EQ(field->text(), "120");
  EXPECT_TRUE(limits.empty());
  timer->fire();
  EXPECT_EQ(limits, std::vector<std::optional<int64_t>>{120});

  field->clear();
  timer->fire();
  EXPECT_EQ(limits.back(), std::nullopt);

  typeInto(field, "7");
  window->hide();  // the editor closes before the debounce ends
  drain();
  timer->fire();
  EXPECT_EQ(limits, (std::vector<std::optional<int64_t>>{120, std::nullopt, 7}));
}

TEST_F(MetricPickerWidgetTest, IntegrationListShowsChecksOnceAvailabilityIsKnown) {
  auto window = makeWindow(900, 800);
  auto* layout = new QVBoxLayout(window.get());
  auto* list = new IntegrationMetricList("garmin", store_.provider.get());
  layout->addWidget(list);
  drain();
  int garmin = 0;
  for (const auto& m : canonicalMetrics()) garmin += m.supports("garmin");
  EXPECT_EQ(list->rowCount(), garmin);
  store_.provider->initialize().waitForFinished();  // the list started it; this waits for it
  drain();
  EXPECT_TRUE(store_.provider->isInitialized());
  int garminTraining = 0;
  for (const auto& m : canonicalMetrics()) garminTraining += m.supports("garmin") && m.variable.starts_with("training.");
  EXPECT_EQ(list->availableCount(), garminTraining);
  int shownChecks = 0;
  for (auto* check : list->findChildren<QWidget*>(QStringLiteral("availableCheck"))) shownChecks += check->isVisibleTo(list);
  EXPECT_EQ(shownChecks, garminTraining);

  auto* none = new IntegrationMetricList("strava", store_.provider.get());
  layout->addWidget(none);
  drain();
  EXPECT_EQ(none->rowCount(), 0);
}

TEST(MetricPickerStatusCard, NotConnectedIgnoresMessageAndAction) {
  auto window = makeWindow(900, 400);
  QPointer<QWidget> action = new QWidget();
  IntegrationConnectionStatusOptions o;
  o.isConnected = false;
  o.message = QStringLiteral("Last sync today");
  o.action = action;
  IntegrationConnectionStatusCard card(o, window.get());
  EXPECT_EQ(card.titleText(), "Not connected");
  EXPECT_EQ(card.subtitleText(), "Connect to import data into Kestrun.");
  EXPECT_TRUE(action.isNull());
  o.isConnected = true;
  o.message.reset();
  o.action = nullptr;
  IntegrationConnectionStatusCard connected(o, window.get());
  EXPECT_EQ(connected.subtitleText(), "Ready to sync data.");
  EXPECT_LE(connected.maximumWidth(), 500);
}

}  // namespace
}  // namespace kestrun::test
