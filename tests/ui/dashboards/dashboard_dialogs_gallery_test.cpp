// Screenshots of the dashboard import and export dialogs in both themes, at a desktop and a phone width.
#include <gtest/gtest.h>

#include <QTabBar>

#include "core/features/home/export/dashboard_export.h"
#include "dashboard_dialogs_support.h"
#include "support/gallery_shots.h"
#include "ui/features/home/export/export_dialogs.h"
#include "ui/features/home/import/import_dashboard_dialog.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

struct Variant {
  int width;
  bool dark;
  QString tag() const { return QString("%1_%2").arg(dark ? "dark" : "light").arg(width >= 600 ? "desktop" : "phone"); }
};
const Variant kVariants[] = {{1280, false}, {1280, true}, {390, false}, {390, true}};

void closeAll(QWidget* window) {
  const auto open = ModalOverlay::openOverlays(window);
  EXPECT_FALSE(open.empty());
  for (auto* o : open) o->finish(std::nullopt);
  drain();
}

TEST(DashboardDialogsGallery, ImportAndExportInBothThemesAndWidths) {
  setReduceMotionOverride(true);
  auto files = std::make_shared<FakeFileDialogs>();
  const auto widgets = realisticWidgets();
  for (const Variant& v : kVariants) {
    auto window = makeWindow(v.width, v.width >= 600 ? 900 : 844, v.dark);
    window->setAutoFillBackground(true);

    ImportDashboardDialog::show(window.get(), [](const DashboardImportResult&) {}, files);
    drain();
    auto* dialog = window->findChild<ImportDashboardDialog*>();
    ASSERT_TRUE(dialog);
    dialog->setJsonText(QString::fromStdString(dashboardExportJson("Run week", {widgets[0], widgets[1], widgets[4]})));
    drain();
    saveGrab(window.get(), "import_dashboard_json_" + v.tag());
    dialog->setPreview(true);
    drain();
    saveGrab(window.get(), "import_dashboard_preview_" + v.tag());
    dialog->setPreview(false);
    dialog->setJsonText(R"({"Run week": [{"id": "missing-version"}]})");
    waitFor(dialog->tryImportJson());
    ASSERT_TRUE(dialog->errorText());
    saveGrab(window.get(), "import_dashboard_error_" + v.tag());
    dialog->findChild<QTabBar*>("importTabs")->setCurrentIndex(1);
    dialog->selectPremade(0);
    drain();
    saveGrab(window.get(), "import_dashboard_premade_" + v.tag());
    closeAll(window.get());

    showExportDashboardDialog(window.get(), "Run / Bike: Week 1", widgets, files);
    drain();
    saveGrab(window.get(), "export_dashboard_" + v.tag());
    closeAll(window.get());

    showExportWidgetDialog(window.get(), widgets[0], files);
    drain();
    saveGrab(window.get(), "export_widget_" + v.tag());
    closeAll(window.get());
  }
  setReduceMotionOverride(std::nullopt);
  EXPECT_TRUE(QFile::exists(galleryDir() + "/import_dashboard_premade_dark_phone.png"));
}

}  // namespace
}  // namespace kestrun
