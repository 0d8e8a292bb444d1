#pragma once
// The athlete screens' world: the athlete settings row in a real SQLite store in a temporary folder,
// registered in the app's container with the shared notifier and the editor's controller, filled with a
// fixture athlete (max HR 188, FTP 265, 71.5 kg, /km, custom pace zones, FTPa 4:05, LTHR 172, VO2 max 54.3).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include "core/athlete/athlete_settings.h"
#include "core/data/database/kestrun_database.h"
#include "core/kernel/service_container.h"
#include "core/settings/athlete/athlete_settings_controller.h"
#include "core/settings/athlete/athlete_settings_notifier.h"
#include "core/settings/athlete/athlete_settings_repository.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace kestrun::athlete_test {

inline AthleteSettings fixtureAthlete() {
  AthleteSettings a = AthleteSettings::defaultSettings();
  a.maxHeartRate = 188;
  a.ftp = 265;
  a.weightKg = 71.5;
  a.speedUnit = SpeedUnit::meters;
  a.birthYear = 1988;
  a.ftpa = 245;
  a.lthr = 172;
  a.vo2max = 54.3;
  a.heartRateZones = {{"Recovery", 0, 113}, {"Aerobic", 114, 132}, {"Tempo", 133, 150},
                      {"Threshold", 151, 169}, {"VO2 max", 170, 188}};
  a.paceZones = {{"Easy", 6.5, 5.75}, {"Steady", 5.74, 5.1}, {"Marathon", 5.09, 4.58},
                 {"Threshold", 4.57, 4.1}, {"Interval", 4.09, 3.47}};
  return a;
}

struct AthleteWorld : ::testing::Test {
  QTemporaryDir dir;
  std::shared_ptr<KestrunDatabase> db;
  std::shared_ptr<SqliteAthleteSettingsRepository> repository;
  std::shared_ptr<AthleteSettingsNotifier> notifier;
  std::unique_ptr<QWidget> window;

  void SetUp() override {
    db = std::make_shared<KestrunDatabase>(dir.filePath("data").toStdString());
    repository = std::make_shared<SqliteAthleteSettingsRepository>(db, dir.filePath("settings").toStdString());
    repository->saveAthleteSettings(fixtureAthlete());
    ServiceContainer::instance().put<AbstractAthleteSettingsRepository>(repository);
    notifier = std::make_shared<AthleteSettingsNotifier>(AthleteSettings::defaultSettings());
    notifier->initialize();
    ServiceContainer::instance().put<AthleteSettingsNotifier>(notifier);
  }
  void TearDown() override {
    window.reset();
    drainEvents();
    ServiceContainer::instance().deleteAll();
    db->close();
    ThemeManager::instance().setDarkMode(false);
  }

  QWidget* openWindow(int width, int height, bool dark = false) {
    ThemeManager::instance().setDarkMode(dark);
    ThemeManager::instance().install();
    window = std::make_unique<QWidget>();
    window->resize(width, height);
    window->show();
    drainEvents();
    return window.get();
  }

  static void drainEvents() {
    for (int i = 0; i < 4; ++i) {
      QApplication::processEvents();
      QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
  }

  // The stored row as the sqlite3 tool shows it.
  std::pair<int64_t, std::string> storedRow() {
    const auto rows = db->select("SELECT max_heart_rate, pace_zones_json FROM athlete_settings");
    EXPECT_EQ(rows.size(), 1u);
    return {rows.at(0).requireInt("max_heart_rate"), rows.at(0).readText("pace_zones_json").value_or("")};
  }
  AthleteSettings stored() { return repository->loadAthleteSettings(); }

  QAbstractButton* button(const QString& label) {
    QAbstractButton* found = nullptr;
    for (auto* b : window->findChildren<QAbstractButton*>())
      if ((b->text() == label || b->accessibleName() == label) && b->isVisible()) found = b;
    return found;  // the newest one
  }
  void click(QWidget* w) {
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    drainEvents();
  }
  // Types into the newest number picker and presses Done.
  void pickNumber(const QString& value) {
    auto fields = window->findChildren<QLineEdit*>("numberField");
    ASSERT_FALSE(fields.isEmpty());
    fields.last()->setText(value);
    click(button("Done"));
  }
  int openOverlays() { return static_cast<int>(ModalOverlay::openOverlays(window.get()).size()); }
  QString snackbarText() {
    QString text;
    for (auto* l : window->findChildren<QLabel*>("snackbarMessage"))
      if (l->isVisible()) text = l->text();
    return text;
  }
};

}  // namespace kestrun::athlete_test
