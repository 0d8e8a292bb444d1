// The athlete screens against a real SQLite store: the phone page's dialogs and zone sheets, the phone zone
// editors (pickers, swipe, save guard), and the desktop card bound to the editor's controller.
#include <gtest/gtest.h>

#include <QDate>
#include <QMouseEvent>

#include "athlete_settings_support.h"
#include "core/settings/athlete/zone_notifiers.h"
#include "ui/features/settings/mobile/athlete_settings_mobile.h"
#include "ui/features/settings/mobile/zone_editors/zone_editors.h"
#include "ui/features/settings/screens/athlete_settings_view.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"

namespace kestrun::athlete_test {
namespace {

struct AthleteSettingsMobile : AthleteWorld {
  kestrun::AthleteSettingsMobile* page = nullptr;
  void SetUp() override {
    AthleteWorld::SetUp();
    openWindow(420, 860);
    page = new kestrun::AthleteSettingsMobile(notifier, window.get());
    page->resize(window->size());
    page->show();
    drainEvents();
  }
  void tapRow(const char* name) {
    auto* row = page->findChild<QWidget*>(QLatin1String(name));
    ASSERT_NE(row, nullptr) << name;
    click(row);
  }
  // The zone sheet's threshold field (max HR or FTP).
  void setThreshold(const QString& text) {
    auto* f = window->findChildren<KestrunDenseTextField*>("thresholdField").last();
    f->setText(text);
  }
  void pressSheetSave() { click(window->findChildren<QWidget*>("zoneSheetSave").last()); }
};

TEST_F(AthleteSettingsMobile, NumberDialogsWriteTheirFieldWithinTheirRange) {
  struct Case {
    const char* row;
    QString tooBig;
    QString value;
    std::function<bool(const AthleteSettings&)> written;
  };
  const int year = QDate::currentDate().year();
  const Case cases[] = {
      {"athleteRowMaxHeartRate", "1001", "191", [](const AthleteSettings& s) { return s.maxHeartRate == 191; }},
      {"athleteRowBirthYear", QString::number(year + 1), "1990", [](const AthleteSettings& s) { return s.birthYear == 1990; }},
      {"athleteRowFtp", "1001", "270", [](const AthleteSettings& s) { return s.ftp == 270; }},
      {"athleteRowWeight", "301", "73", [](const AthleteSettings& s) { return s.weightKg == 73.0; }},
      {"athleteRowLthr", "221", "175", [](const AthleteSettings& s) { return s.lthr == 175; }},
  };
  for (const auto& c : cases) {
    tapRow(c.row);
    ASSERT_EQ(openOverlays(), 1) << c.row;
    pickNumber(c.tooBig);
    EXPECT_EQ(openOverlays(), 1) << c.row;  // out of range: the picker stays
    pickNumber(c.value);
    EXPECT_EQ(openOverlays(), 0) << c.row;
    EXPECT_TRUE(c.written(notifier->settings())) << c.row;
    EXPECT_TRUE(c.written(stored())) << c.row;
  }
  // The weight picker opens at the rounded weight (71.5 -> 72).
  tapRow("athleteRowWeight");
  EXPECT_EQ(window->findChildren<QLineEdit*>("numberField").last()->text(), "73");
  click(button("Cancel"));
  EXPECT_EQ(stored().weightKg, 73.0);
}

TEST_F(AthleteSettingsMobile, ThresholdAlertsAndReset) {
  struct Case {
    const char* row;
    const char* field;
    QString typed;
    std::function<bool(const AthleteSettings&)> expected;
  };
  const Case cases[] = {
      {"athleteRowFtpa", "ftpaField", "4:30", [](const AthleteSettings& s) { return s.ftpa == 270; }},
      {"athleteRowFtpa", "ftpaField", "270", [](const AthleteSettings& s) { return s.ftpa == 270; }},      // no change
      {"athleteRowFtpa", "ftpaField", "4:30:00", [](const AthleteSettings& s) { return s.ftpa == 270; }},  // no change
      {"athleteRowFtpa", "ftpaField", "4:75", [](const AthleteSettings& s) { return s.ftpa == 315; }},
      {"athleteRowVo2max", "vo2maxField", "52.5", [](const AthleteSettings& s) { return s.vo2max == 52.5; }},
      {"athleteRowVo2max", "vo2maxField", "", [](const AthleteSettings& s) { return s.vo2max == 52.5; }},
  };
  for (const auto& c : cases) {
    tapRow(c.row);
    auto* field = window->findChildren<QLineEdit*>(QLatin1String(c.field)).last();
    field->setText(c.typed);
    click(button("Save"));
    EXPECT_EQ(openOverlays(), 0);
    EXPECT_TRUE(c.expected(stored())) << c.row << " " << c.typed.toStdString();
  }
  tapRow("athleteRowReset");
  click(button("Reset"));
  EXPECT_EQ(stored().maxHeartRate, 190);
  EXPECT_EQ(stored().heartRateZones, fixtureAthlete().heartRateZones);
}

TEST_F(AthleteSettingsMobile, RechoosingTheCurrentPaceUnitKeepsCustomZones) {
  const auto before = storedRow();
  tapRow("athleteRowPaceUnit");
  click(button("Kilometers (/km)"));
  EXPECT_EQ(storedRow(), before);
  EXPECT_EQ(stored().paceZones, fixtureAthlete().paceZones);

  tapRow("athleteRowPaceUnit");
  click(button("Miles (/mi)"));
  EXPECT_EQ(stored().speedUnit, SpeedUnit::miles);
  EXPECT_EQ(stored().paceZones, AthleteSettings::getDefaultPaceZones(SpeedUnit::miles));
}

TEST_F(AthleteSettingsMobile, ZoneSheetsRefuseThresholdsOutsideOneToThousandAndStoreGoodOnes) {
  const auto before = storedRow();
  struct Case {
    std::string kind;
    QString threshold;
    QString message;
  };
  const Case refused[] = {
      {"power", "0", "Save failed: Error saving: FTP must be between 1 and 1000"},
      {"heart_rate", "0", "Save failed: Error saving: Max heart rate must be between 1 and 1000"},
      {"heart_rate", "1001", "Save failed: Error saving: Max heart rate must be between 1 and 1000"},
  };
  for (const auto& c : refused) {
    auto closed = page->navigateToZoneSettings(c.kind);
    drainEvents();
    setThreshold(c.threshold);
    pressSheetSave();
    EXPECT_EQ(snackbarText(), c.message);
    EXPECT_EQ(openOverlays(), 1) << c.kind;  // the sheet stays open
    EXPECT_EQ(storedRow(), before);
    ModalOverlay::openOverlays(window.get()).last()->finish(std::nullopt);
    drainEvents();
    EXPECT_TRUE(closed.isFinished());
  }

  page->navigateToZoneSettings("heart_rate");
  drainEvents();
  setThreshold("186");
  pressSheetSave();
  EXPECT_EQ(openOverlays(), 0);
  EXPECT_EQ(snackbarText(), "Heart rate zones saved");
  EXPECT_EQ(storedRow().first, 186);
  EXPECT_EQ(notifier->settings().maxHeartRate, 186);
  EXPECT_EQ(stored().heartRateZones, fixtureAthlete().heartRateZones);

  // An unedited pace sheet stores the pace zones exactly as they were.
  page->navigateToZoneSettings("pace");
  drainEvents();
  pressSheetSave();
  EXPECT_EQ(stored().paceZones, fixtureAthlete().paceZones);
}

struct ZoneEditors : AthleteWorld {};

TEST_F(ZoneEditors, SaveGuardFailureKeepsTheSheetOpenAndSuccessClosesIt) {
  openWindow(420, 860);
  int saves = 0;
  bool fail = true;
  PaceZoneNotifier n;
  n.initialize(SpeedUnit::meters, fixtureAthlete().paceZones);
  auto closed = ZoneSelectionBottomSheet::show(
      window.get(), new PaceZonesMobileEditor(n),
      [&] {
        ++saves;
        if (fail) throw std::runtime_error("disk full");
      },
      "Pace zones");
  drainEvents();
  auto* save = window->findChildren<QWidget*>("zoneSheetSave").last();
  click(save);
  EXPECT_EQ(snackbarText(), "Save failed: Error saving: disk full");
  EXPECT_FALSE(closed.isFinished());
  fail = false;
  // A double press: the second comes before the closed sheet is gone and runs nothing.
  QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
  QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
  drainEvents();
  EXPECT_EQ(saves, 2);
  ASSERT_TRUE(closed.isFinished());
  EXPECT_EQ(closed.result(), std::optional<bool>(true));
}

TEST_F(ZoneEditors, PickersOpenAtTheBoundAndWriteTheirForm) {
  openWindow(420, 860);
  struct Case {
    ZoneInputType type;
    std::string text;
    QString initial;
    QString range;
    QString label;
    QString picked;
    std::string written;
  };
  const Case cases[] = {
      {ZoneInputType::integer, "118", "118", "Range: 0 - 1000", "Value (bpm)", "120", "120"},
      {ZoneInputType::decimal, "55.5", "55", "Range: 0 - 500", "Value (%)", "56", "56.0"},
      {ZoneInputType::pace, "4:45", "4", "Range: 0 - 60", "Value (min)", "5", "5:00"},
      {ZoneInputType::pace, "445", "5", "Range: 0 - 60", "Value (min)", "6", "6:00"},
  };
  for (const auto& c : cases) {
    HeartRateZoneNotifier n;
    n.initialize(188, {{"Z", 0, 0}});
    n.setLower(n.rows()[0].id, c.text);
    const ZoneInputRowOptions options{c.type, c.type == ZoneInputType::integer ? "bpm" : c.type == ZoneInputType::decimal ? "%" : "",
                                      0, c.type == ZoneInputType::integer ? 1000 : c.type == ZoneInputType::decimal ? 500 : 60};
    auto* row = new ZoneInputRow(n, n.rows()[0].id, options, {}, window.get());
    row->show();
    row->showValuePicker(true);
    drainEvents();
    EXPECT_EQ(window->findChildren<QLineEdit*>("numberField").last()->text(), c.initial);
    QStringList labels;
    for (auto* l : window->findChildren<QLabel*>()) labels << l->text();
    EXPECT_TRUE(labels.contains(c.range)) << c.text;
    EXPECT_TRUE(labels.contains(c.label)) << c.text;
    pickNumber(c.picked);
    EXPECT_EQ(n.rows()[0].lower.text, c.written);
    EXPECT_EQ(row->findChild<QLabel*>("zoneLower")->text().toStdString(), c.written);
    delete row;
  }
}

TEST_F(ZoneEditors, SwipeRemovesExactlyTheSwipedRowAndCalculateFollowsTheThreshold) {
  openWindow(420, 860);
  HeartRateZoneNotifier n;
  n.initialize(0, {});
  n.addNewZone();
  n.addNewZone();
  n.setLower(n.rows()[1].id, "7");
  auto* editor = new HeartRateZonesMobileEditor(n, window.get());
  editor->resize(window->size());
  editor->show();
  drainEvents();
  EXPECT_FALSE(window->findChildren<KestrunLabelButton*>("calculateButton").last()->hasOnPressed());

  auto rows = editor->findChildren<ZoneInputRow*>();
  ASSERT_EQ(rows.size(), 2);
  ZoneInputRow* first = rows[0]->rowId() == n.rows()[0].id ? rows[0] : rows[1];
  const QPoint start(first->width() - 10, first->height() / 2);
  QTest::mousePress(first, Qt::LeftButton, {}, start);
  QMouseEvent move(QEvent::MouseMove, QPointF(start.x() - first->width() / 2, start.y()),
                   first->mapToGlobal(QPointF(start.x() - first->width() / 2, start.y())), Qt::NoButton, Qt::LeftButton,
                   Qt::NoModifier);
  QApplication::sendEvent(first, &move);
  QTest::mouseRelease(first, Qt::LeftButton, {}, QPoint(start.x() - first->width() / 2, start.y()));
  drainEvents();
  ASSERT_EQ(n.zoneCount(), 1u);
  EXPECT_EQ(n.rows()[0].lower.text, "7");  // the other "New Zone" stays
  EXPECT_EQ(editor->findChildren<ZoneInputRow*>().size(), 1);

  n.maxHeartRateText = "190";
  n.addNewZone();  // any notification rebuilds the editor
  drainEvents();
  auto* calculate = window->findChildren<KestrunLabelButton*>("calculateButton").last();
  ASSERT_TRUE(calculate->hasOnPressed());
  click(calculate);
  EXPECT_EQ(n.getZones().back(), (HeartRateZone{"Zone 5", 172, 190}));
}

struct AthleteSettingsView : AthleteWorld {
  std::shared_ptr<AthleteSettingsController> controller;
  kestrun::AthleteSettingsView* view = nullptr;
  void SetUp() override {
    AthleteWorld::SetUp();
    openWindow(1100, 1900);
    controller = std::make_shared<AthleteSettingsController>(repository);
    view = new kestrun::AthleteSettingsView(controller, window.get());
    view->resize(window->size());
    view->show();
    drainEvents();
  }
  KestrunDenseTextField* field(const char* name) { return view->findChild<KestrunDenseTextField*>(QLatin1String(name)); }
  KestrunLabelButton* labelButton(const char* name) { return view->findChild<KestrunLabelButton*>(QLatin1String(name)); }
};

TEST_F(AthleteSettingsView, ShowsTheLoadedAthleteAndCalculateFollowsTheText) {
  EXPECT_EQ(field("maxHeartRateField")->text(), "188");
  EXPECT_EQ(field("ftpField")->text(), "265");
  EXPECT_EQ(field("weightField")->text(), "71.5");
  EXPECT_EQ(field("ftpaField")->text(), "4:05");
  EXPECT_EQ(view->findChildren<QWidget*>("zoneRow").size(), 5 + 8 + 5);
  EXPECT_TRUE(labelButton("calculateHeartRateZones")->hasOnPressed());

  field("maxHeartRateField")->setText("");
  field("ftpField")->setText("");
  drainEvents();
  EXPECT_FALSE(labelButton("calculateHeartRateZones")->hasOnPressed());
  EXPECT_FALSE(labelButton("calculatePowerZones")->hasOnPressed());

  field("maxHeartRateField")->setText("190");
  drainEvents();
  click(labelButton("calculateHeartRateZones"));
  EXPECT_EQ(controller->heartRateRows.back(), (ZoneRowText{"Zone 5", "172", "190"}));
  EXPECT_EQ(view->findChildren<QWidget*>("zoneRow").size(), 5 + 8 + 5);

  controller->setSpeedUnit(SpeedUnit::miles);
  drainEvents();
  EXPECT_EQ(view->findChild<KestrunSegmentedControl*>("speedUnitSelector")->selectedIndex(), 1);
  EXPECT_EQ(stored().speedUnit, SpeedUnit::miles);
}

TEST_F(AthleteSettingsView, EverySaveButtonSavesEverySection) {
  auto saves = view->findChildren<KestrunLabelButton*>("saveButton");
  ASSERT_EQ(saves.size(), 4);
  struct Case {
    const char* field;
    QString text;
    std::function<bool(const AthleteSettings&)> stored;  // none: the save fails
  };
  const Case cases[] = {
      {"ftpaField", "4:30", [](const AthleteSettings& s) { return s.ftpa == 270; }},
      {"ftpaField", "270", [](const AthleteSettings& s) { return !s.ftpa; }},
      {"weightField", "70.5", [](const AthleteSettings& s) { return s.weightKg == 70.5; }},
      {"lthrField", "", [](const AthleteSettings& s) { return !s.lthr; }},
      {"vo2maxField", "55.1", [](const AthleteSettings& s) { return s.vo2max == 55.1; }},
  };
  int i = 0;
  for (const auto& c : cases) {
    field(c.field)->setText(c.text);
    click(saves[i++ % 4]);
    EXPECT_TRUE(c.stored(stored())) << c.field << " " << c.text.toStdString();
  }
  // The unedited custom pace zones are saved back exactly.
  EXPECT_EQ(stored().paceZones, fixtureAthlete().paceZones);

  const auto before = storedRow();
  field("weightField")->setText("70,5");
  click(saves[1]);
  EXPECT_TRUE(snackbarText().startsWith("Failed to save settings: ")) << snackbarText().toStdString();
  EXPECT_EQ(storedRow(), before);
  EXPECT_EQ(stored().weightKg, 70.5);
}

}  // namespace
}  // namespace kestrun::athlete_test
