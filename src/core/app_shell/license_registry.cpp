#include "core/app_shell/license_registry.h"

#include <QFile>
#include <QSaveFile>
#include <nlohmann/json.hpp>

#include "core/kernel/errors.h"
#include "core/kernel/json.h"

namespace kestrun {
namespace {

std::string repeated(const char* piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

std::string joined(const std::vector<std::string>& parts, const char* separator) {
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) out += (i ? separator : "") + parts[i];
  return out;
}

}  // namespace

std::vector<LicenseEntry> loadLicenseRegistry() {
  QFile file(QStringLiteral(":/licenses/licenses.json"));
  if (!file.open(QIODevice::ReadOnly)) throw StateError("The licence registry is missing from this build");
  const QByteArray bytes = file.readAll();
  const Json document = Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
  if (!document.is_array()) throw StateError("The licence registry of this build cannot be read");
  std::vector<LicenseEntry> entries;
  for (const Json& item : document) {
    LicenseEntry entry;
    for (const Json& name : item.value("packages", Json::array())) entry.packages.push_back(name.get<std::string>());
    for (const Json& paragraph : item.value("paragraphs", Json::array()))
      entry.paragraphs.push_back(paragraph.get<std::string>());
    entries.push_back(std::move(entry));
  }
  return entries;
}

std::string formatLicensesExport(const std::vector<LicenseEntry>& entries) {
  std::string text;
  for (const LicenseEntry& entry : entries) {
    text += "Package: " + joined(entry.packages, ", ") + "\n";
    text += repeated("\u2500", 40) + "\n";
    text += joined(entry.paragraphs, "\n") + "\n";
    text += "\n" + repeated("\u2550", 80) + "\n\n";
  }
  return text;
}

void writeLicensesExport(const std::string& folder, const std::vector<LicenseEntry>& entries) {
  const QString path = QString::fromStdString(folder) + QStringLiteral("/licenses.txt");
  const std::string text = formatLicensesExport(entries);
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(text.data(), static_cast<qint64>(text.size())) !=
                                              static_cast<qint64>(text.size()) || !file.commit())
    throw std::runtime_error("Cannot write " + path.toStdString() + ": " + file.errorString().toStdString());
}

}  // namespace kestrun
