// The licence registry built into the app, its export text, and the licences page.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include "core/app_shell/license_registry.h"
#include "core/kernel/errors.h"
#include "ui/features/licenses/licenses_page.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/shared/file_dialogs/platform_file_dialogs.h"

namespace kestrun {
namespace {

void settle(QFuture<void> f) {
  while (!f.isFinished()) QApplication::processEvents();
  QApplication::processEvents();
}

class PickedFolder : public PlatformFileDialogs {
 public:
  std::optional<QString> folder;
  int asked = 0;
  std::optional<PickedFile> pickFile(QWidget*, const QString&) override { return std::nullopt; }
  std::optional<QString> saveFilePath(QWidget*, const QString&, const QString&, const QString&) override {
    return std::nullopt;
  }
  std::optional<QString> pickDirectory(QWidget*, const QString&) override {
    ++asked;
    return folder;
  }
};

std::vector<LicenseEntry> twoEntries() {
  return {{{"Alpha", "Alpha Extras"}, {"Copyright A", "Permission granted."}}, {{"Beta"}, {"Beta licence"}}};
}

QString messageOf(LicenseRegistryWidget& w) {
  auto* label = w.findChild<ThemedLabel*>("licenseMessage");
  return label ? label->text() : QString();
}

TEST(LicensesTest, TheBuiltInRegistryCoversWhatTheAppShips) {
  const auto entries = loadLicenseRegistry();
  std::vector<std::string> first;
  for (const auto& e : entries) {
    ASSERT_FALSE(e.packages.empty());
    EXPECT_FALSE(e.paragraphs.empty()) << e.packages.front();
    first.push_back(e.packages.front());
  }
  for (const char* shipped : {"Qt 6 Core", "SQLite", "DuckDB", "QuaZip", "Inter", "Lucide"})
    EXPECT_NE(std::find(first.begin(), first.end(), shipped), first.end()) << shipped;
}

TEST(LicensesTest, ExportTextBlocks) {
  const std::string line40 = [] {
    std::string s;
    for (int i = 0; i < 40; ++i) s += "\u2500";
    return s;
  }();
  std::string line80;
  for (int i = 0; i < 80; ++i) line80 += "\u2550";
  EXPECT_EQ(formatLicensesExport(twoEntries()),
            "Package: Alpha, Alpha Extras\n" + line40 + "\nCopyright A\nPermission granted.\n\n" + line80 + "\n\n" +
                "Package: Beta\n" + line40 + "\nBeta licence\n\n" + line80 + "\n\n");
}

TEST(LicensesTest, PageListsEntriesAndExportsToThePickedFolder) {
  QTemporaryDir dir;
  auto files = std::make_shared<PickedFolder>();
  LicensesPage page(false, twoEntries, files);
  settle(page.registry()->loaded());
  EXPECT_EQ(page.registry()->titles(), (QStringList{"Alpha, Alpha Extras", "Beta"}));
  EXPECT_FALSE(page.registry()->isExpanded(0));
  page.registry()->setExpanded(0, true);
  EXPECT_TRUE(page.registry()->isExpanded(0));
  EXPECT_EQ(page.registry()->rowText(0), "Copyright A\nPermission granted.");
  ASSERT_NE(page.exportButton(), nullptr);

  page.exportLicensesToFile();  // cancelled: nothing written
  EXPECT_EQ(files->asked, 1);
  EXPECT_FALSE(QFile::exists(dir.path() + "/licenses.txt"));
  files->folder = dir.path();
  page.exportLicensesToFile();
  QFile written(dir.path() + "/licenses.txt");
  ASSERT_TRUE(written.open(QIODevice::ReadOnly));
  EXPECT_EQ(written.readAll().toStdString(), formatLicensesExport(twoEntries()));

  // A phone-size page is its content alone.
  LicensesPage phone(true, twoEntries, files);
  EXPECT_EQ(phone.exportButton(), nullptr);
}

TEST(LicensesTest, EmptyAndFailingRegistries) {
  LicenseRegistryWidget empty([] { return std::vector<LicenseEntry>{}; });
  settle(empty.loaded());
  EXPECT_EQ(messageOf(empty), "No licenses available.");
  LicenseRegistryWidget failing([]() -> std::vector<LicenseEntry> { throw StateError("unreadable"); });
  settle(failing.loaded());
  EXPECT_EQ(messageOf(failing), "Could not load licenses.");
}

}  // namespace
}  // namespace kestrun
