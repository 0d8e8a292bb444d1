#include <gtest/gtest.h>

#include <QLineEdit>

#include "kit_test_support.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/time_range_picker/kestrun_time_range_picker.h"

using namespace kestrun;
using namespace kestrun::test;
using QuickSelection = KestrunTimeRangeQuickSelection;
using TimeRange = KestrunTimeRange;

namespace {
struct Fixture {
  FakeClock clock{DateTime::local(2025, 6, 18, 12, 0)};
  std::vector<TimeRange> handed;
  std::unique_ptr<TimeRangePickerController> make(TimeRange initial) {
    return std::make_unique<TimeRangePickerController>(
        initial, [this](const TimeRange& r) { handed.push_back(r); }, [] { return QStringLiteral("yyyy-MM-dd"); }, &clock);
  }
};
const TimeRange kCustom{DateTime::local(2025, 1, 1), DateTime::local(2025, 1, 31), QuickSelection::custom};
}  // namespace

TEST(TimeRangePicker, QuickSelectionsHandBackConcreteRangesEveryTime) {
  Fixture f;
  auto c = f.make(kCustom);
  c->applyQuickSelection(QuickSelection::pastRolling7Days);
  f.clock.advance(std::chrono::seconds(1));
  c->applyQuickSelection(QuickSelection::pastRolling7Days);
  ASSERT_EQ(f.handed.size(), 2u);
  EXPECT_EQ(f.handed[0].type, QuickSelection::pastRolling7Days);
  EXPECT_EQ(f.handed[0].end, DateTime::local(2025, 6, 18, 12, 0));
  EXPECT_EQ(f.handed[0].start, DateTime::local(2025, 6, 11, 12, 0));
  EXPECT_NE(f.handed[0], f.handed[1]);
  EXPECT_EQ(c->rangeLabel(), "2025-06-11 - 2025-06-18");
  c->applySelectChoice(QuickSelection::custom);
  EXPECT_EQ(f.handed.back().start, DateTime::local(2025, 5, 19, 12, 0, 1));
  EXPECT_EQ(TimeRangePickerController::quickMenuOrder().size(), 15u);
  EXPECT_EQ(TimeRangePickerController::quickMenuOrder().front(), QuickSelection::pastRolling7Days);
}

TEST(TimeRangePicker, TypedDatesAreStrictSavedOrCancelled) {
  Fixture f;
  auto c = f.make(kCustom);
  c->dateTextsChanged("12/31/2024", "");
  EXPECT_TRUE(c->hasPendingTextChanges());
  EXPECT_EQ(c->timeRange().start, DateTime::local(2024, 12, 31));  // never a different date
  EXPECT_EQ(c->timeRange().end, kCustom.end);                      // an untyped date keeps the stored one
  EXPECT_TRUE(f.handed.empty());
  c->dateTextsChanged("Mar 5, 2024", "nonsense");  // unreadable: nothing changes
  EXPECT_EQ(c->timeRange().start, DateTime::local(2024, 12, 31));
  c->cancelTextInputChanges();  // restores the range shown before the typing
  EXPECT_EQ(c->timeRange(), kCustom);
  EXPECT_FALSE(c->hasPendingTextChanges());
  c->calendarPopoverClosed();
  EXPECT_TRUE(f.handed.empty());  // nothing to hand back after a cancel

  c->dateTextsChanged("15.03.2025", "01.02.2025");  // start after end keeps the typed order
  c->saveTextInputChanges();
  ASSERT_EQ(f.handed.size(), 1u);
  EXPECT_EQ(f.handed[0].start, DateTime::local(2025, 3, 15));
  EXPECT_EQ(f.handed[0].end, DateTime::local(2025, 2, 1));
  EXPECT_EQ(c->rangeLabel(), "2025-02-01 - 2025-03-15");
  EXPECT_FALSE(c->showTextInputs());
}

TEST(TimeRangePicker, CalendarOwnerUpdatesAndSheetPreselection) {
  Fixture f;
  auto c = f.make(TimeRange{std::nullopt, std::nullopt, std::nullopt});
  EXPECT_EQ(c->selectedQuickSelection(), QuickSelection::customDynamicFromCurrentDate);
  EXPECT_EQ(c->sheetPreselection(), QuickSelection::pastRolling7Days);
  c->calendarPopoverClosed();
  EXPECT_TRUE(f.handed.empty());  // closing without a change hands nothing back
  c->calendarRangeChanged(DateTime::local(2025, 6, 1), std::nullopt);
  ASSERT_EQ(f.handed.size(), 1u);
  EXPECT_EQ(f.handed[0].end, f.clock.now());
  c->ownerUpdated(TimeRange{std::nullopt, std::nullopt, QuickSelection::currentCalendarMonth});
  EXPECT_EQ(c->selectedQuickSelection(), QuickSelection::currentCalendarMonth);
  EXPECT_EQ(c->sheetPreselection(), QuickSelection::currentCalendarMonth);
  EXPECT_EQ(f.handed.size(), 1u);  // an owner's update is not handed back
}

TEST(TimeRangePicker, WidgetFormsPerDeviceClass) {
  FakeClock clock(DateTime::local(2025, 6, 18, 12, 0));
  std::vector<TimeRange> handed;
  auto desktop = makeWindow(1000);
  auto* picker = new KestrunTimeRangePicker(kCustom, [&](const TimeRange& r) { handed.push_back(r); },
                                            [] { return QStringLiteral("dd.MM.yyyy"); }, &clock, desktop.get());
  picker->setGeometry(10, 10, 400, 120);
  picker->show();
  drain();
  ASSERT_NE(picker->panelToggle(), nullptr);
  EXPECT_FALSE(picker->textPanel()->isVisible());
  click(picker->panelToggle());
  EXPECT_TRUE(picker->textPanel()->isVisible());
  EXPECT_EQ(picker->startField()->text(), "01.01.2025");
  picker->startField()->lineEdit()->selectAll();
  QTest::keyClicks(picker->startField()->lineEdit(), "2024-12-31");
  ASSERT_NE(findButton(picker, "Save changes"), nullptr);
  click(findButton(picker, "Save changes"));
  ASSERT_EQ(handed.size(), 1u);
  EXPECT_EQ(handed[0].start, DateTime::local(2024, 12, 31));

  click(picker->quickButton());
  ASSERT_NE(picker->quickMenu(), nullptr);
  click(findButton(picker->quickMenu(), "Last 28 Days"));
  EXPECT_EQ(handed.back().type, QuickSelection::pastRolling28Days);

  auto phone = makeWindow(390);
  auto* mobile = new KestrunTimeRangePicker(kCustom, [&](const TimeRange& r) { handed.push_back(r); },
                                            [] { return QStringLiteral("yyyy-MM-dd"); }, &clock, phone.get());
  mobile->show();
  drain();
  EXPECT_EQ(mobile->panelToggle(), nullptr);
  EXPECT_EQ(mobile->textPanel(), nullptr);
  click(mobile->quickButton());
  auto* sheetEntry = findButton(phone.get(), "Last 7 Days");
  ASSERT_NE(sheetEntry, nullptr);
  EXPECT_TRUE(sheetEntry->property("selected").toBool());
  click(findButton(phone.get(), "All Time"));
  EXPECT_EQ(handed.back().type, QuickSelection::allTime);
}
