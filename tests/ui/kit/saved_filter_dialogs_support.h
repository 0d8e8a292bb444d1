#pragma once
// The saved-filter dialogs' tests: a real saved-filter store in a temporary folder, registered as the start-up
// does, a shown window, four realistic saved sets and helpers to wait, click and read what is shown.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <filesystem>

#include "core/data/database/kestrun_database.h"
#include "core/features/filter/abstract_kestrun_filter_repository.h"
#include "core/features/filter/saved_filter_registrations.h"
#include "core/kernel/clock.h"
#include "core/kernel/service_container.h"
#include "kit_test_support.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun::test {

using SavedCmp = QuerableItemFilterComparison;

// Sets as a runner keeps them: long runs, hard days, hot nights and races.
inline std::vector<std::pair<std::string, std::vector<KestrunFilter>>> fourSavedSets() {
  return {{"Long runs",
           {KestrunFilter("training.type", SavedCmp::equal, {Json("Running"), Json("Trail Running")}, "ls-1"),
            KestrunFilter("training.distance", SavedCmp::moreThanOrEqual, {Json("18000")}, "ls-2")}},
          {"Threshold sessions",
           {KestrunFilter("training.hr_average", SavedCmp::moreThan, {Json("158")}, "th-1"),
            KestrunFilter("training.tags", SavedCmp::equal, {Json("Intervals")}, "th-2")}},
          {"Short nights", {KestrunFilter("sleep.duration", SavedCmp::lessThan, {Json("23400")}, "sn-1")}},
          {"Races and time trials",
           {KestrunFilter("training.tags", SavedCmp::equal, {Json("Race"), Json("Time Trial")}, "rc-1")}}};
}

class SavedFilterDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    setReduceMotionOverride(true);
    clock_ = std::make_shared<FakeClock>(DateTime::utc(2025, 4, 6, 8, 30));
    setClock(clock_);
    database_ = std::make_shared<KestrunDatabase>(dir_.path().toStdString() + "/data");
    std::filesystem::create_directories(settingsFolder());
    registerSavedFilterServices(ServiceContainer::instance(), database_, settingsFolder());
    openWindow(1200, 860);
  }
  void TearDown() override {
    closeOverlays();
    window_.reset();
    setKestrunRootWindow(nullptr);
    drain();
    ServiceContainer::instance().deleteAll();
    database_->close();
    setReduceMotionOverride(std::nullopt);
    setClock(nullptr);
    ThemeManager::instance().setDarkMode(false);
  }

  void openWindow(int width, int height, bool dark = false) {
    closeOverlays();
    window_ = makeWindow(width, height, dark);
    setKestrunRootWindow(window_.get());
    drain();
  }
  void closeOverlays() {
    if (!window_) return;
    for (auto* o : ModalOverlay::openOverlays(window_.get())) o->finish(std::nullopt);
    drain();
  }
  std::string settingsFolder() const { return dir_.path().toStdString() + "/settings"; }
  std::shared_ptr<AbstractKestrunFilterRepository> store() {
    return ServiceContainer::instance().find<AbstractKestrunFilterRepository>();
  }
  // Each set a minute after the last, so the list's order is the order of saving.
  void saveSets() {
    for (const auto& [name, filters] : fourSavedSets()) {
      store()->saveFilter(name, filters);
      clock_->advance(std::chrono::minutes(1));
    }
  }
  template <class Predicate>
  static void waitUntil(Predicate&& done) {
    ASSERT_TRUE(QTest::qWaitFor(std::forward<Predicate>(done), 10000)) << "never reached";
  }
  template <class W>
  W* shown() const {
    for (auto* w : window_->findChildren<W*>())
      if (w->isVisible()) return w;
    return nullptr;
  }
  // The text of the snackbar the window shows now (empty when none).
  QString shownNotice() const {
    QWidget* bar = KestrunSnackbarBar::currentOf(window_.get());
    if (!bar) return {};
    QStringList texts;
    for (auto* label : bar->findChildren<QLabel*>()) texts << label->text();
    return texts.join(QStringLiteral(" | "));
  }
  int64_t storedCount() { return database_->select("SELECT COUNT(*) AS c FROM saved_filters").at(0).requireInt("c"); }

  QTemporaryDir dir_;
  std::shared_ptr<FakeClock> clock_;
  std::shared_ptr<KestrunDatabase> database_;
  std::unique_ptr<QWidget> window_;
};

}  // namespace kestrun::test
