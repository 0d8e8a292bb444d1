// The dashboard import dialog (both tabs) and the dashboard and widget export dialogs, driven as a user
// would: what they close with, what they show on failure, what they put on the clipboard and in files.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QTabBar>
#include <QTemporaryDir>

#include "core/features/home/export/dashboard_export.h"
#include "dashboard_dialogs_support.h"
#include "ui/features/home/export/export_dialogs.h"
#include "ui/features/home/import/import_dashboard_dialog.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/shared/json_view/json_highlighted_widget.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

using namespace kestrun::test;

struct ImportDialogFixture : ::testing::Test {
  std::unique_ptr<QWidget> window = makeWindow(1200, 900);
  std::shared_ptr<FakeFileDialogs> files = std::make_shared<FakeFileDialogs>();
  std::vector<DashboardImportResult> imported;
  QFuture<void> closed;

  ImportDashboardDialog* open() {
    closed = ImportDashboardDialog::show(window.get(), [this](const DashboardImportResult& r) { imported.push_back(r); },
                                         files);
    drain();
    return window->findChild<ImportDashboardDialog*>();
  }
  void TearDown() override {
    for (auto* o : ModalOverlay::openOverlays(window.get())) o->finish(std::nullopt);
    drain();
  }
};

TEST_F(ImportDialogFixture, PastedExportImportsItsDashboard) {
  auto* dialog = open();
  ASSERT_TRUE(dialog);
  EXPECT_EQ(dialog->selectedTab(), 0);
  EXPECT_FALSE(dialog->isPreview());
  dialog->setJsonText(QString::fromStdString("\xEF\xBB\xBF\n" + dashboardExportJson("Run week", realisticWidgets(3)) + "\n\n"));
  click(findButton(dialog, "Import"));
  waitFor(closed);
  ASSERT_EQ(imported.size(), 1u);
  ASSERT_EQ(imported[0].size(), 1u);
  EXPECT_EQ(imported[0].find("Run week")->size(), 3u);
  EXPECT_TRUE(ModalOverlay::openOverlays(window.get()).isEmpty());
}

TEST_F(ImportDialogFixture, FailuresShowOneErrorAndKeepTheDialogOpen) {
  auto* dialog = open();
  struct Case {
    QString text;
    QString error;
  };
  const Case cases[] = {
      {"  ", "Invalid JSON format: Please enter JSON data"},
      {"[1]", "Invalid JSON format: Invalid dashboard format"},
      {R"({"Run": [{"version": "2"}]})",
       "Invalid JSON format: Unsupported widget schema version. Expected KestrunWidgetSpecV2 with version: 2."},
  };
  for (const auto& c : cases) {
    dialog->setJsonText(c.text);
    waitFor(dialog->tryImportJson());
    ASSERT_TRUE(dialog->errorText());
    EXPECT_EQ(*dialog->errorText(), c.error);
    EXPECT_EQ(dialog->jsonText(), c.text);  // the typed text stays
  }
  dialog->setJsonText("{");
  EXPECT_FALSE(dialog->errorText());  // any change of the text clears it
  EXPECT_FALSE(closed.isFinished());
  // "{}" closes with an empty result.
  dialog->setJsonText("{}");
  waitFor(dialog->tryImportJson());
  waitFor(closed);
  ASSERT_EQ(imported.size(), 1u);
  EXPECT_TRUE(imported[0].empty());
}

TEST_F(ImportDialogFixture, PreviewShowsTheTextOrAnEmptyObject) {
  auto* dialog = open();
  dialog->setPreview(true);
  auto* viewer = dialog->findChild<JsonHighlightedWidget*>("dashboardJsonPreview");
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->shownText(), "{}");
  dialog->setPreview(false);
  dialog->setJsonText(R"({"A": []})");
  dialog->setPreview(true);
  viewer = dialog->findChild<JsonHighlightedWidget*>("dashboardJsonPreview");
  EXPECT_TRUE(viewer->shownText().contains("\"A\": []"));
}

TEST_F(ImportDialogFixture, FilesAreReadAsStrictUtf8) {
  auto* dialog = open();
  files->picked = std::nullopt;
  dialog->pickFile();
  EXPECT_EQ(dialog->errorText(), QString("No file received"));
  files->picked = PickedFile{"bad.json", QByteArray("{\"R\xC3\x28\": []}")};
  dialog->pickFile();
  ASSERT_TRUE(dialog->errorText());
  EXPECT_TRUE(dialog->errorText()->startsWith("Error reading file: "));
  files->picked = PickedFile{"good.json", QByteArray("{\"Pyöräily\": []}")};
  dialog->pickFile();
  EXPECT_FALSE(dialog->errorText());
  EXPECT_EQ(dialog->jsonText(), QString::fromUtf8("{\"Pyöräily\": []}"));
  EXPECT_FALSE(closed.isFinished());  // loading a file imports nothing yet
}

TEST_F(ImportDialogFixture, PremadeDashboardsImportUnderTheirDisplayName) {
  auto* dialog = open();
  dialog->findChild<QTabBar*>("importTabs")->setCurrentIndex(1);
  drain();
  EXPECT_EQ(dialog->selectedTab(), 1);
  click(findButton(dialog, "Import Selected"));
  EXPECT_EQ(dialog->errorText(), QString("Please select a dashboard"));
  dialog->selectPremade(1);
  EXPECT_FALSE(dialog->errorText());
  dialog->setTrainingIntegration("garmin");  // the selection stays
  EXPECT_EQ(dialog->selectedPremade(), 1);
  click(findButton(dialog, "Import Selected"));
  waitFor(closed);
  ASSERT_EQ(imported.size(), 1u);
  const auto* widgets = imported[0].find("Cycling dashboard");
  ASSERT_TRUE(widgets);
  EXPECT_EQ(widgets->size(), 10u);
  EXPECT_EQ((*widgets)[2].dataAs<MetricsQueryData>()->metrics.size(), 2u);  // built for garmin
}

TEST_F(ImportDialogFixture, FinnishTextsOnThePremadeTab) {
  setAppLanguageResolver([](const QWidget*) { return std::optional<AppLanguage>(AppLanguage::fi); });
  auto* dialog = open();
  dialog->selectTab(1);
  dialog->importPremadeDashboard();
  EXPECT_EQ(dialog->errorText(), QString("Valitse koontinäyttö"));
  dialog->selectTab(0);
  EXPECT_FALSE(dialog->errorText());  // switching tabs clears the shared error
  setAppLanguageResolver({});
}

TEST_F(ImportDialogFixture, DismissingImportsNothing) {
  open();
  ModalOverlay::openOverlays(window.get()).last()->finish(std::nullopt);
  waitFor(closed);
  EXPECT_TRUE(imported.empty());
}

struct ExportFixture : ::testing::Test {
  std::unique_ptr<QWidget> window = makeWindow(1200, 900);
  std::shared_ptr<FakeFileDialogs> files = std::make_shared<FakeFileDialogs>();
  QTemporaryDir dir;
  void TearDown() override {
    for (auto* o : ModalOverlay::openOverlays(window.get())) o->finish(std::nullopt);
    drain();
  }
};

TEST_F(ExportFixture, DashboardsAreCopiedAndSavedWhole) {
  KestrunToaster::install(window.get());
  const auto widgets = realisticWidgets(5);
  auto closed = showExportDashboardDialog(window.get(), "Run / Bike: Week 1", widgets, files);
  drain();
  auto* dialog = window->findChild<ExportDashboardDialog*>();
  ASSERT_TRUE(dialog);
  const QString expected = QString::fromStdString(dashboardExportJson("Run / Bike: Week 1", widgets));
  EXPECT_EQ(dialog->jsonText(), expected);

  click(findButton(dialog, "Copy to Clipboard"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), expected);
  EXPECT_FALSE(closed.isFinished());  // the dashboard dialog stays open

  files->savePath = dir.filePath("out.json");
  click(findButton(dialog, "Save to File"));
  EXPECT_EQ(files->proposedName, "run___bike__week_1_dashboard.json");
  EXPECT_EQ(files->saveTitle, "Save dashboard configuration");
  EXPECT_EQ(readFile(dir.filePath("out.json")), expected);
  EXPECT_FALSE(dialog->errorText());

  // A failed save shows its error; a later success leaves it.
  files->savePath = dir.filePath("missing/folder/out.json");
  click(findButton(dialog, "Save to File"));
  ASSERT_TRUE(dialog->errorText());
  EXPECT_TRUE(dialog->errorText()->startsWith("Error saving file: "));
  files->savePath = dir.filePath("again.json");
  click(findButton(dialog, "Save to File"));
  EXPECT_TRUE(dialog->errorText());
  // Cancelling writes nothing and says nothing.
  files->savePath = std::nullopt;
  dialog->saveToFile();
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 2);
}

TEST_F(ExportFixture, CopyingAWidgetClosesItsDialog) {
  KestrunToaster::install(window.get());
  const auto widget = realisticWidgets(13).back();  // the note, whose content is kept as written
  auto closed = showExportWidgetDialog(window.get(), widget, files);
  drain();
  auto* dialog = window->findChild<ExportWidgetDialog*>();
  ASSERT_TRUE(dialog);
  files->savePath = dir.filePath("w.json");
  click(findButton(dialog, "Save to File"));
  EXPECT_EQ(files->proposedName, "plan_widget.json");
  EXPECT_EQ(parseWidgetJsonMap(readFile(dir.filePath("w.json")).toStdString()), widget.toMap());
  click(findButton(dialog, "Copy to Clipboard"));
  waitFor(closed);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), widgetExportJson(widget));
}

TEST_F(ExportFixture, PhoneSizedWindowsGetAPageSheet) {
  auto phone = makeWindow(390, 800);
  showExportDashboardDialog(phone.get(), "Sleep", realisticWidgets(2), files);
  drain();
  auto* sheet = phone->findChild<QWidget*>("pageSheet");
  ASSERT_TRUE(sheet);
  auto* title = sheet->findChild<QLabel*>("pageSheetTitle");
  ASSERT_TRUE(title);
  EXPECT_EQ(title->text(), "Export Dashboard: Sleep");
  ASSERT_TRUE(phone->findChild<ExportDashboardDialog*>());
  for (auto* o : ModalOverlay::openOverlays(phone.get())) o->finish(std::nullopt);
  drain();
}

}  // namespace
}  // namespace kestrun
