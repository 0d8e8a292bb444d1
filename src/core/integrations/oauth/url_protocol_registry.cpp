#include "core/integrations/oauth/url_protocol_registry.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <vector>

#include "core/config/kestrun_config.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {
namespace {

std::string xdgFolder(const char* variable, const char* fallbackUnderHome) {
  const QString set = qEnvironmentVariable(variable);
  if (!set.isEmpty() && QDir::isAbsolutePath(set)) return set.toStdString();
  return (QDir::homePath() + QStringLiteral("/") + QLatin1String(fallbackUnderHome)).toStdString();
}

std::string thisExecutable() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationFilePath().toStdString();
  char path[4096];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// One argument of an Exec line: quoted, with the characters the quoting reserves escaped, then escaped
// once more as a desktop-entry string value.
std::string execArgument(const std::string& argument) {
  std::string quoted = "\"";
  for (const char c : argument) {
    if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
    quoted += c;
  }
  quoted += '"';
  std::string value;
  for (const char c : quoted) {
    if (c == '\\') value += '\\';
    value += c;
  }
  return value;
}

std::string execLine(const std::string& executablePath) { return "Exec=" + execArgument(executablePath) + " %u"; }

bool hasControlCharacters(const std::string& text) {
  for (const unsigned char c : text)
    if (c < 0x20 || c == 0x7F) return true;
  return false;
}

std::vector<std::string> fileLines(const QString& path) {
  std::vector<std::string> lines;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return lines;
  for (const QByteArray& line : file.readAll().split('\n')) lines.push_back(line.toStdString());
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  return lines;
}

bool writeFileAtomically(const QString& path, const std::string& text) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return false;
  file.write(text.data(), static_cast<qint64>(text.size()));
  return file.commit();
}

// Sets this program as the scheme's default handler in mimeapps.list, keeping every other line.
bool makeDefaultHandler(const QString& mimeappsPath) {
  const std::string wanted = std::string(UrlProtocolRegistry::kMimeType) + "=" + UrlProtocolRegistry::kDesktopFileName;
  const std::string keyPrefix = std::string(UrlProtocolRegistry::kMimeType) + "=";
  std::vector<std::string> lines = fileLines(mimeappsPath);
  bool inDefaults = false;
  bool sectionSeen = false;
  bool changed = false;
  bool placed = false;
  std::vector<std::string> out;
  for (const auto& line : lines) {
    if (!line.empty() && line[0] == '[') {
      if (inDefaults && !placed) {
        auto at = out.end();
        while (at != out.begin() && (at - 1)->empty()) --at;  // before the blank lines closing the section
        out.insert(at, wanted);
        placed = changed = true;
      }
      inDefaults = line == "[Default Applications]";
      sectionSeen = sectionSeen || inDefaults;
    } else if (inDefaults && line.rfind(keyPrefix, 0) == 0) {
      if (placed) {
        changed = true;  // a repeated key: the first one wins, so drop the rest
        continue;
      }
      placed = true;
      if (line != wanted) changed = true;
      out.push_back(wanted);
      continue;
    }
    out.push_back(line);
  }
  if (inDefaults && !placed) {
    out.push_back(wanted);
    placed = changed = true;
  }
  if (!sectionSeen) {
    if (!out.empty() && !out.back().empty()) out.emplace_back();
    out.emplace_back("[Default Applications]");
    out.push_back(wanted);
    changed = true;
  }
  if (!changed) return true;
  std::string text;
  for (const auto& line : out) text += line + "\n";
  return writeFileAtomically(mimeappsPath, text);
}

}  // namespace

std::string UrlProtocolRegistry::desktopEntry(const std::string& executablePath) {
  return "[Desktop Entry]\n"
         "Type=Application\n"
         "Name=Kestrun\n"
         "Comment=Opens kestrun links in Kestrun\n" +
         execLine(executablePath) +
         "\n"
         "Terminal=false\n"
         "NoDisplay=true\n"
         "MimeType=" +
         std::string(kMimeType) + ";\n";
}

bool UrlProtocolRegistry::registerProtocol() { return registerProtocol(Options{}); }

bool UrlProtocolRegistry::registerProtocol(const Options& options) {
  if (suppressIntegrationTestSideEffects()) {
    getLogger().info("[UrlProtocolRegistry] Protocol registration skipped in integration tests");
    return true;
  }
  const std::string executable = options.executablePath.empty() ? thisExecutable() : options.executablePath;
  if (executable.empty() || hasControlCharacters(executable)) {
    getLogger().warning("[UrlProtocolRegistry] Cannot register the kestrun scheme: no usable program path");
    return false;
  }
  const std::string dataHome = options.dataHome.empty() ? xdgFolder("XDG_DATA_HOME", ".local/share") : options.dataHome;
  const std::string configHome =
      options.configHome.empty() ? xdgFolder("XDG_CONFIG_HOME", ".config") : options.configHome;
  const QString entryPath = QString::fromStdString(dataHome + "/applications/" + kDesktopFileName);

  bool current = false;
  for (const auto& line : fileLines(entryPath))
    if (line == execLine(executable)) current = true;
  if (!current && !writeFileAtomically(entryPath, desktopEntry(executable))) {
    getLogger().warning("[UrlProtocolRegistry] Cannot write " + entryPath.toStdString());
    return false;
  }
  const QString mimeapps = QString::fromStdString(configHome + "/mimeapps.list");
  if (!makeDefaultHandler(mimeapps)) {
    getLogger().warning("[UrlProtocolRegistry] Cannot write " + mimeapps.toStdString());
    return false;
  }
  getLogger().info(current
                       ? "[UrlProtocolRegistry] Protocol handler already registered at " + entryPath.toStdString()
                       : "[UrlProtocolRegistry] Registered the kestrun protocol handler at " + entryPath.toStdString());
  return true;
}

}  // namespace kestrun
