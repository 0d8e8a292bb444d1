#include <gtest/gtest.h>

#include <QLabel>

#include "kit_test_support.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/shared/l10n/app_language.h"

using namespace kestrun;
using namespace kestrun::test;

namespace {
QString shownMessage(QWidget* window) {
  for (auto* l : window->findChildren<QLabel*>("snackbarMessage"))
    if (l->isVisibleTo(window)) return l->text();
  return {};
}
}  // namespace

TEST(Snackbar, ToastWithDefaultDismissButtonOnTheWindowsToaster) {
  setKestrunSnackbarDismissLabelResolver({});
  auto window = makeWindow(1000);
  auto* toaster = KestrunToaster::install(window.get());
  showKestrunSuccessSnackbar(window.get(), "  Tag removed.  ");
  ASSERT_NE(toaster->currentToast(), nullptr);
  EXPECT_EQ(shownMessage(window.get()), "Tag removed.");
  auto* ok = findButton(window.get(), "OK");
  ASSERT_NE(ok, nullptr);
  click(ok);
  EXPECT_EQ(toaster->currentToast(), nullptr);

  showKestrunErrorSnackbar(window.get(), "Saving failed");
  EXPECT_NE(findButton(window.get(), "Close"), nullptr);
  hideKestrunSnackbar(window.get());
  EXPECT_EQ(toaster->currentToast(), nullptr);

  showKestrunInfoSnackbar(window.get(), "   ");  // blank: nothing
  EXPECT_EQ(toaster->currentToast(), nullptr);
}

TEST(Snackbar, ActionRunsBeforeTheNoticeGoes) {
  auto window = makeWindow(1000);
  auto* toaster = KestrunToaster::install(window.get());
  bool toastWhenCalled = false;
  showKestrunSnackbar(window.get(), "Undo?", SnackbarType::info,
                      buildKestrunSnackbarActionButton("Undo", [&] { toastWhenCalled = toaster->currentToast() != nullptr; }));
  click(findButton(window.get(), "Undo"));
  EXPECT_TRUE(toastWhenCalled);
  EXPECT_EQ(toaster->currentToast(), nullptr);
}

TEST(Snackbar, FallsBackToTheWindowSnackbarAndNothingWithoutAWindow) {
  auto window = makeWindow(1000);
  setKestrunRootWindow(nullptr);
  showKestrunInfoSnackbar(window.get(), "No toaster here");
  EXPECT_NE(KestrunSnackbarBar::currentOf(window.get()), nullptr);
  EXPECT_EQ(shownMessage(window.get()), "No toaster here");
  showKestrunInfoSnackbar(nullptr, "Nowhere");  // no host at all: returns quietly
}

TEST(Snackbar, LocalisedDismissLabels) {
  configureKestrunSnackbarLocalization();
  setAppLanguageResolver([](const QWidget*) { return AppLanguage::finnish; });
  EXPECT_EQ(resolveKestrunSnackbarDismissLabel(nullptr, SnackbarType::error), "Sulje");
  EXPECT_EQ(resolveKestrunSnackbarDismissLabel(nullptr, SnackbarType::success), "OK");
  setAppLanguageResolver([](const QWidget*) { return AppLanguage::english; });
  EXPECT_EQ(resolveKestrunSnackbarDismissLabel(nullptr, SnackbarType::error), "Close");
  setAppLanguageResolver({});
  EXPECT_EQ(resolveKestrunSnackbarDismissLabel(nullptr, SnackbarType::error), "Close");
  setKestrunSnackbarDismissLabelResolver({});
}

#include "core/settings/locale_provider.h"
#include "core/settings/preferences.h"
#include <QTemporaryDir>

TEST(Snackbar, LanguageFollowsTheLocaleChoice) {
  QTemporaryDir dir;
  auto prefs = std::make_shared<Preferences>(dir.filePath("prefs.ini").toStdString());
  auto locale = std::make_shared<LocaleProvider>(prefs);
  bindAppLanguageToLocaleProvider(locale);
  configureKestrunSnackbarLocalization();
  locale->setLocaleCode(std::string("fi"));
  EXPECT_EQ(resolveKestrunSnackbarDismissLabel(nullptr, SnackbarType::error), "Sulje");
  locale->setLocaleCode(std::string("en"));
  EXPECT_EQ(resolveKestrunSnackbarDismissLabel(nullptr, SnackbarType::error), "Close");
  setAppLanguageResolver({});
  setKestrunSnackbarDismissLabelResolver({});
}
