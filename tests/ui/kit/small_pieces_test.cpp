#include <gtest/gtest.h>

#include "kit_test_support.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/context_menu/kestrun_adaptive_menu_button.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/shared/utils/date_format_helper.h"
#include "ui/shared/utils/measure_child_size.h"

using namespace kestrun;
using namespace kestrun::test;

TEST(MeasureChildSize, ReportsAfterLayoutOncePerChange) {
  auto window = makeWindow(400);
  std::vector<QSize> reports;
  auto* child = new QWidget();
  auto* measure = new MeasureChildSize(child, [&](QSize s) { reports.push_back(s); }, window.get());
  measure->setGeometry(0, 0, 120, 40);
  measure->show();
  EXPECT_TRUE(reports.empty());  // never during layout
  drain();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0], QSize(120, 40));
  measure->setGeometry(0, 0, 120, 40);
  drain();
  EXPECT_EQ(reports.size(), 1u);  // unchanged: reported once
  measure->resize(200, 40);
  drain();
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[1], QSize(200, 40));
}

TEST(AdaptiveMenuButton, ReportsTheChosenValueAndSkipsDisabled) {
  auto window = makeWindow(1000);
  std::vector<int> chosen;
  auto* button = makeKestrunAdaptiveMenuButton<int>({{1, "Rename", 0xE1F9}, {2, "Locked", 0xE1F9, false}, {3, "Delete", 0xE1B2, true, true}},
                                                    [&](int v) { chosen.push_back(v); }, 0xE0B7, "More", 16, window.get());
  button->show();
  button->showEntries();
  ASSERT_NE(button->openList(), nullptr);
  click(button->openList()->rowAt(1));
  EXPECT_TRUE(chosen.empty());
  click(button->openList()->rowAt(2));
  EXPECT_EQ(chosen, std::vector<int>{3});
}

TEST(AlertDialog, KitBarrierOnDesktopAndButtonsClose) {
  auto window = makeWindow(1000);
  auto f = showKestrunAlertDialog(window.get(), [](KestrunDialog::Closer close) {
    QList<QWidget*> actions{new KestrunButton("Got it", [close] { close(1); })};
    return static_cast<QWidget*>(new KestrunAlertDialog("Heads up", nullptr, actions));
  });
  ASSERT_EQ(ModalOverlay::openOverlays(window.get()).size(), 1);
  EXPECT_EQ(ModalOverlay::openOverlays(window.get()).last()->barrierColor(), QColor::fromRgba(0xCC000000));
  click(findButton(window.get(), "Got it"));
  EXPECT_EQ(f.result(), std::optional<int>(1));
}

TEST(LoadingPictures, WavesPerSweepSpinnerStrokesAndStillBike) {
  ECGPulseIndicator ecg({});
  ecg.setProgress(0.3);
  const auto first = ecg.trace().noiseTerms[0].phase;
  ecg.setProgress(0.7);
  EXPECT_EQ(ecg.trace().noiseTerms[0].phase, first);  // one wave per sweep
  ecg.setProgress(0.05);                               // the sweep restarted
  EXPECT_NE(ecg.trace().noiseTerms[0].phase, first);
  EXPECT_EQ(KestrunSpinner(KestrunSpinnerSize::small).strokeWidth(), 2);
  EXPECT_EQ(KestrunSpinner(KestrunSpinnerSize::small).sizeHint(), QSize(16, 16));
  EXPECT_EQ(KestrunSpinner(KestrunSpinnerSize::medium).strokeWidth(), 4);
  EXPECT_TRUE(KestrunProgressIndicator("Importing", 0).isIndeterminate());
  EXPECT_FALSE(KestrunProgressIndicator("Importing", 0.4).isIndeterminate());

  EXPECT_EQ(speedLineState(0, 0.0).opacity, 0.0);
  EXPECT_NEAR(speedLineState(0, 0.5).opacity, 1.0, 1e-12);
  auto window = makeWindow(400);
  auto* bike = new KestrunBikeMotion(120, window.get());
  bike->show();
  bike->grab();
  EXPECT_EQ(bike->layerColor(), QColor(Qt::black));
  ThemeManager::instance().setDarkMode(true);
  bike->grab();
  EXPECT_EQ(bike->layerColor(), QColor(Qt::white));
  EXPECT_EQ(bike->layerBuilds(), 2);
  ThemeManager::instance().setDarkMode(false);

  KestrunIconSvgAnimated pulse(KestrunSvgVariant::sleep);
  EXPECT_TRUE(pulse.isPulsing());
  pulse.setVariant(KestrunSvgVariant::bike);
  EXPECT_FALSE(pulse.isPulsing());
}

TEST(DateFormatHelperTest, DefaultPatternWithoutATheme) {
  const DateTime d = DateTime::local(2024, 3, 5, 14, 7, 9);
  EXPECT_EQ(DateFormatHelper::formatDate(nullptr, d), "2024-03-05");
  EXPECT_EQ(DateFormatHelper::formatDateTime(nullptr, d), "2024-03-05 14:07");
  EXPECT_EQ(DateFormatHelper::formatDateTimeWithSecondsWithoutListening(nullptr, d), "2024-03-05 14:07:09");
  EXPECT_EQ(DateFormatHelper::formatMonthDayYear(d), "Mar 05 2024");
}

#include "core/kernel/service_container.h"
#include "core/ui_rules/kestrun_theme_notifier.h"
#include "ui/shared/foundation/ui_foundation_setup.h"
#include "ui/shared/notifications/notification_controller.h"

TEST(UiFoundationSetup, RegistersThemesAndNotificationsAndFollowsTheThemePattern) {
  auto& container = ServiceContainer::instance();
  container.remove<KestrunThemeNotifier>();
  container.remove<NotificationController>();
  auto store = std::make_shared<MemoryPreferenceStore>();
  auto services = installUiFoundation(false, store);
  EXPECT_EQ(NotificationController::to(), services.notifications);
  EXPECT_EQ(kestrunThemeProviderOf(), services.themes.get());
  ASSERT_TRUE(services.themes->updateDateFormat("dd.MM.yyyy"));
  EXPECT_EQ(DateFormatHelper::formatDate(nullptr, DateTime::local(2024, 3, 5)), "05.03.2024");
  EXPECT_EQ(DateFormatHelper::formatDateTime(nullptr, DateTime::local(2024, 3, 5, 14, 7)), "05.03.2024 14:07");
  container.remove<KestrunThemeNotifier>();
  container.remove<NotificationController>();
}
