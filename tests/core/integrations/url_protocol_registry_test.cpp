#include "core/integrations/oauth/url_protocol_registry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "support/log_capture.h"
#include "support/shell_command.h"
#include "support/temp_env.h"

using namespace kestrun;

namespace {

std::string readText(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

void writeText(const QString& path, const std::string& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
  file.write(text.c_str());
}

struct Folders {
  QTemporaryDir root;
  UrlProtocolRegistry::Options options(const std::string& executable) const {
    return {executable, root.filePath("data").toStdString(), root.filePath("config").toStdString()};
  }
  QString entry() const { return root.filePath("data/applications/kestrun-url-handler.desktop"); }
  QString mimeapps() const { return root.filePath("config/mimeapps.list"); }
};

}  // namespace

TEST(DeepLinkProtocolRegistration, WritesTheSchemeHandlerUnderXdgDataHomeAndMakesItTheDefault) {
  QTemporaryDir home;
  test::ScopedEnv data("XDG_DATA_HOME", home.filePath("share").toStdString());
  test::ScopedEnv config("XDG_CONFIG_HOME", home.filePath("config").toStdString());
  kestrun::testing::LogCapture log;
  ASSERT_TRUE(UrlProtocolRegistry::registerProtocol());
  const QString entryPath = home.filePath("share/applications/kestrun-url-handler.desktop");
  const std::string entry = readText(entryPath);
  EXPECT_NE(entry.find("\nMimeType=x-scheme-handler/kestrun;\n"), std::string::npos) << entry;
  EXPECT_NE(entry.find(" %u\n"), std::string::npos) << entry;
  EXPECT_EQ(readText(home.filePath("config/mimeapps.list")),
            "[Default Applications]\nx-scheme-handler/kestrun=kestrun-url-handler.desktop\n");
  EXPECT_TRUE(
      log.contains("[UrlProtocolRegistry] Registered the kestrun protocol handler at " + entryPath.toStdString()));

  std::string ignored;
  if (test::runShellCommand("command -v desktop-file-validate", &ignored)) {
    std::string report;
    EXPECT_TRUE(test::runShellCommand("desktop-file-validate '" + entryPath.toStdString() + "' 2>&1", &report))
        << report;
    EXPECT_EQ(report, "");
  }
}

TEST(DeepLinkProtocolRegistration, QuotesTheProgramAndRewritesOnlyAnEntryNamingAnotherProgram) {
  Folders f;
  const std::string program = "/opt/Kestrun App/bin/kest\"run$";
  ASSERT_TRUE(UrlProtocolRegistry::registerProtocol(f.options(program)));
  const std::string entry = readText(f.entry());
  EXPECT_NE(entry.find("Exec=\"/opt/Kestrun App/bin/kest\\\\\"run\\\\$\" %u\n"), std::string::npos) << entry;

  // Naming this program already: left as the user keeps it.
  writeText(f.entry(), entry + "X-Kept=yes\n");
  ASSERT_TRUE(UrlProtocolRegistry::registerProtocol(f.options(program)));
  EXPECT_NE(readText(f.entry()).find("X-Kept=yes"), std::string::npos);

  // Naming another program (an older install): written again.
  ASSERT_TRUE(UrlProtocolRegistry::registerProtocol(f.options("/usr/bin/kestrun")));
  EXPECT_EQ(readText(f.entry()), UrlProtocolRegistry::desktopEntry("/usr/bin/kestrun"));
  EXPECT_NE(readText(f.entry()).find("Exec=\"/usr/bin/kestrun\" %u\n"), std::string::npos);

  EXPECT_FALSE(UrlProtocolRegistry::registerProtocol(f.options("/usr/bin/kestrun\nExec=/bin/sh")));
}

TEST(DeepLinkProtocolRegistration, KeepsTheOtherAssociationsOfMimeappsList) {
  Folders f;
  writeText(f.mimeapps(),
            "[Added Associations]\nx-scheme-handler/kestrun=old.desktop;\n\n"
            "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/kestrun=old.desktop\n"
            "x-scheme-handler/kestrun=older.desktop\n");
  ASSERT_TRUE(UrlProtocolRegistry::registerProtocol(f.options("/usr/bin/kestrun")));
  EXPECT_EQ(
      readText(f.mimeapps()),
      "[Added Associations]\nx-scheme-handler/kestrun=old.desktop;\n\n"
      "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/kestrun=kestrun-url-handler.desktop\n");

  writeText(f.mimeapps(), "[Default Applications]\ntext/html=firefox.desktop\n\n[Other]\na=b\n");
  ASSERT_TRUE(UrlProtocolRegistry::registerProtocol(f.options("/usr/bin/kestrun")));
  EXPECT_EQ(readText(f.mimeapps()),
            "[Default Applications]\ntext/html=firefox.desktop\nx-scheme-handler/kestrun=kestrun-url-handler.desktop\n"
            "\n[Other]\na=b\n");
}
