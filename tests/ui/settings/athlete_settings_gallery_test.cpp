// Screenshots of the athlete screens with the fixture athlete, light and dark, under <build>/gallery/athlete/:
// the desktop card at 1100 px, the phone page at 420 px and the three zone sheets (the power sheet with
// its save-failed snackbar).
#include <gtest/gtest.h>

#include <QDir>
#include <QScrollArea>

#include "athlete_settings_support.h"
#include "support/gallery_shots.h"
#include "ui/features/settings/mobile/athlete_settings_mobile.h"
#include "ui/features/settings/screens/athlete_settings_view.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"

namespace kestrun::athlete_test {
namespace {

struct AthleteGallery : AthleteWorld {
  static QString shotName(const QString& screen, bool dark) {
    QDir().mkpath(test::galleryDir() + "/athlete");
    return "athlete/" + screen + (dark ? "_dark" : "_light");
  }
};

TEST_F(AthleteGallery, DesktopCard) {
  for (bool dark : {false, true}) {
    openWindow(1100, 1700, dark);
    auto* view = new AthleteSettingsView(std::make_shared<AthleteSettingsController>(repository), window.get());
    view->resize(1100, view->sizeHint().height());
    window->resize(1100, view->sizeHint().height());
    view->show();
    drainEvents();
    EXPECT_EQ(view->findChild<KestrunDenseTextField*>("maxHeartRateField")->text(), "188");
    test::saveGrab(window.get(), shotName("desktop_card", dark));
  }
}

TEST_F(AthleteGallery, PhonePageAndZoneSheets) {
  for (bool dark : {false, true}) {
    openWindow(420, 900, dark);
    auto* page = new AthleteSettingsMobile(notifier, window.get());
    page->resize(window->size());
    page->show();
    drainEvents();
    test::saveGrab(window.get(), shotName("phone_page", dark));

    for (const char* kind : {"heart_rate", "power", "pace"}) {
      page->navigateToZoneSettings(kind);
      drainEvents();
      if (std::string(kind) == "power") {
        window->findChildren<KestrunDenseTextField*>("thresholdField").last()->setText("0");
        click(window->findChildren<QWidget*>("zoneSheetSave").last());
        EXPECT_EQ(snackbarText(), "Save failed: Error saving: FTP must be between 1 and 1000");
      }
      test::saveGrab(window.get(), shotName(QStringLiteral("sheet_%1").arg(kind), dark));
      ModalOverlay::openOverlays(window.get()).last()->finish(std::nullopt);
      drainEvents();
    }
  }
}

}  // namespace
}  // namespace kestrun::athlete_test
