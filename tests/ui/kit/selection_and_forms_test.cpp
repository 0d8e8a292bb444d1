#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>

#include "kit_test_support.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/checkbox/kestrun_checkbox.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/form/ios_settings.h"
#include "ui/kestrun_ui_library/info_box/kestrun_info_boxes.h"

using namespace kestrun;
using namespace kestrun::test;

TEST(SegmentedControl, EqualSegmentsAndRepeatedTaps) {
  auto window = makeWindow(1000);
  std::vector<int> taps;
  auto* control = new KestrunSegmentedControl({"Left", "Right", "A very long segment label"}, 1,
                                              [&](int i) { taps.push_back(i); }, window.get());
  control->setGeometry(0, 0, 300, 36);
  control->show();
  EXPECT_DOUBLE_EQ(control->segmentRect(0).width(), 98.0);
  QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(1).center().toPoint());
  QTest::mouseClick(control, Qt::LeftButton, {}, control->segmentRect(2).center().toPoint());
  EXPECT_EQ(taps, (std::vector<int>{1, 2}));  // the selected one reports again
}

TEST(Checkboxes, LabelTogglesLikeTheBox) {
  auto window = makeWindow(1000);
  std::vector<bool> changes;
  auto* box = new KestrunCheckbox(false, [&](bool v) { changes.push_back(v); }, "Show average", window.get());
  box->show();
  drain();
  click(box->labelArea());
  click(box->box());
  EXPECT_EQ(changes, (std::vector<bool>{true, true}));  // the owner did not change the value
}

TEST(Dropdown, DesktopSelectAndPhonePicker) {
  auto desktop = makeWindow(1000);
  std::vector<QString> chosen;
  const std::vector<QString> items = {"Metric", "Imperial"};
  KestrunDropdownButton::Options o;
  o.label = "Units";
  auto* dd = makeKestrunDropdown<QString>(items, QString("Metric"), [](const QString& s) { return s; },
                                          [&](QString s) { chosen.push_back(s); }, o, desktop.get());
  dd->show();
  ASSERT_NE(dd->select(), nullptr);
  EXPECT_EQ(dd->select()->currentText(), "Metric");
  dd->select()->activated(1);
  EXPECT_EQ(chosen, std::vector<QString>{"Imperial"});

  auto phone = makeWindow(390);
  auto* outside = makeKestrunDropdown<QString>(items, QString("Other"), [](const QString& s) { return s; },
                                               [&](QString s) { chosen.push_back(s); }, o, phone.get());
  outside->show();
  drain();
  ASSERT_TRUE(outside->isMobileForm());
  EXPECT_EQ(outside->shownText(), "Other");  // a value outside the items still shows its text
  outside->tapMobileField();
  int marked = 0;
  for (auto* b : phone->findChildren<QAbstractButton*>()) marked += b->property("selected").toBool();
  EXPECT_EQ(marked, 0);
  click(findButton(phone.get(), "Imperial"));
  EXPECT_EQ(chosen.back(), "Imperial");

  KestrunDropdownButton::Options off = o;
  off.enabled = false;
  auto* disabled = makeKestrunDropdown<QString>(items, std::nullopt, [](const QString& s) { return s; },
                                                [&](QString s) { chosen.push_back(s); }, off, phone.get());
  disabled->tapMobileField();
  EXPECT_TRUE(ModalOverlay::openOverlays(phone.get()).isEmpty());
}

TEST(SettingsForms, SectionsTilesAndRows) {
  auto phone = makeWindow(390);
  IosSettingsSectionOptions so;
  so.header = "General";
  auto* section = new IosSettingsSection({new QWidget(), new QWidget(), new QWidget()}, so, phone.get());
  EXPECT_EQ(section->separatorCount(), 2);
  EXPECT_EQ(section->shownHeader(), "GENERAL");
  so.uppercaseHeader = false;
  EXPECT_EQ(IosSettingsSection({}, so).shownHeader(), "General");

  IosSettingsListTileOptions nav;
  nav.title = "Units";
  nav.valueText = "Metric";
  nav.trailing = new QLabel("ignored");
  IosSettingsListTile navTile(nav);
  EXPECT_TRUE(navTile.hasChevron());
  EXPECT_NE(navTile.findChild<QLabel*>("tileValue"), nullptr);

  IosSettingsListTileOptions info;
  info.title = "Version";
  info.type = IosSettingsListTileType::info;
  info.valueText = "1.0";
  EXPECT_FALSE(IosSettingsListTile(info).hasChevron());

  std::vector<bool> toggled;
  bool tapped = false;
  IosSettingsListTileOptions toggle;
  toggle.title = "Sync";
  toggle.type = IosSettingsListTileType::toggle;
  toggle.value = true;
  toggle.onChanged = [&](bool v) { toggled.push_back(v); };
  toggle.onTap = [&] { tapped = true; };
  auto* tile = new IosSettingsListTile(toggle, phone.get());
  tile->setGeometry(0, 0, 300, 44);
  tile->show();
  QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, 20));
  EXPECT_EQ(toggled, std::vector<bool>{false});
  EXPECT_FALSE(tapped);

  std::vector<bool> rowChanges;
  auto* row = FormRow::checkbox("Show grid", [&](bool v) { rowChanges.push_back(v); }, false);
  row->setParent(phone.get());
  row->setGeometry(0, 100, 300, 50);
  row->show();
  QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(rowChanges, std::vector<bool>{true});
}

TEST(Cards, BordersTagChipsAndEmptyStates) {
  auto desktop = makeWindow(1000);
  KestrunCardOptions hov;
  hov.hoverable = true;
  auto* card = new KestrunCard(new QWidget(), hov, desktop.get());
  card->show();
  EXPECT_EQ(card->borderWidth(), 1);
  EXPECT_EQ(card->borderColor(), argb(kitTheme().border));
  QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
  QApplication::sendEvent(card, &enter);
  EXPECT_EQ(card->borderColor(), argb(appTheme().scheme.outlineVariant));
  KestrunCardOptions hi;
  hi.highlighted = true;
  EXPECT_EQ(KestrunCard(nullptr, hi).borderColor(), argb(appTheme().scheme.primary));

  auto phone = makeWindow(390);
  auto* phoneCard = new KestrunCard(nullptr, {}, phone.get());
  EXPECT_EQ(phoneCard->borderWidth(), 2);

  EXPECT_EQ(TagChipSquared("Race", "#nothex").chipColor(), QColor::fromRgba(0xFF3B82F6));
  EXPECT_EQ(TagChipSquared("Race", " #10B981 ").chipColor(), QColor::fromRgba(0xFF10B981));
  bool removed = false;
  TagChipSquared removable("Race", "#10B981", 0.5, [&] { removed = true; });
  auto* remove = removable.findChild<QAbstractButton*>("tagChipRemove");
  ASSERT_NE(remove, nullptr);
  EXPECT_EQ(remove->accessibleName(), "Remove Race");

  KestrunEmptyStateOptions bare;
  bare.title = "Nothing yet";
  KestrunEmptyState plain(bare);
  EXPECT_EQ(plain.findChild<QWidget*>("emptyStateMessage"), nullptr);
  EXPECT_EQ(plain.column()->maximumWidth(), 480);
  bare.compact = true;
  EXPECT_EQ(KestrunEmptyState(bare).column()->maximumWidth(), 320);

  KestrunTextInfoBox untitled("Read only");
  EXPECT_EQ(untitled.findChild<QWidget*>("infoBoxTitle"), nullptr);
  EXPECT_NE(untitled.findChild<QWidget*>("infoBoxText"), nullptr);
}
