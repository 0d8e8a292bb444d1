#include "core/app_shell/application_log_share_service.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include "core/kernel/clock.h"
#include "core/kernel/errors.h"
#include "core/settings/app_directory.h"

namespace kestrun {
namespace {

constexpr QFile::Permissions k0644 =
    QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser | QFile::ReadGroup | QFile::ReadOther;

QByteArray readWhole(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("Cannot read " + path.toStdString() + ": " + file.errorString().toStdString());
  return file.readAll();
}

}  // namespace

ApplicationLogShareService::ApplicationLogShareService(std::function<std::string()> dataFolder,
                                                       std::function<std::string()> tempFolder)
    : dataFolder_(dataFolder ? std::move(dataFolder) : [] { return getKestrunAppDirectory(); }),
      tempFolder_(tempFolder ? std::move(tempFolder) : [] { return QDir::tempPath().toStdString(); }) {}

std::string ApplicationLogShareService::createArchive() const {
  const QDir logs(QString::fromStdString(dataFolder_()) + "/logs");
  if (!logs.exists()) throw NoApplicationLogsException();
  static const QRegularExpression dayFile(QStringLiteral("^kestrun_logs_\\d{4}-\\d{2}-\\d{2}\\.txt$"));
  QStringList paths;
  for (const QFileInfo& entry : logs.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot))
    if (!entry.isSymLink() && entry.isFile() && dayFile.match(entry.fileName()).hasMatch())
      paths.push_back(entry.absoluteFilePath());
  if (paths.isEmpty()) throw NoApplicationLogsException();
  std::sort(paths.begin(), paths.end());

  QByteArray bytes;
  {
    QBuffer buffer(&bytes);
    QuaZip zip(&buffer);
    zip.setUtf8Enabled(true);
    if (!zip.open(QuaZip::mdCreate)) throw StateError("Failed to create application log archive");
    for (const QString& path : paths) {
      const QByteArray content = readWhole(path);
      QuaZipNewInfo info(QFileInfo(path).fileName(), path);
      info.setPermissions(k0644);
      info.uncompressedSize = static_cast<quint64>(content.size());
      QuaZipFile entry(&zip);
      if (!entry.open(QIODevice::WriteOnly, info) || entry.write(content) != content.size())
        throw StateError("Failed to create application log archive");
      entry.close();
      if (entry.getZipError() != 0) throw StateError("Failed to create application log archive");
    }
    zip.close();
    if (zip.getZipError() != 0) throw StateError("Failed to create application log archive");
  }
  if (bytes.isEmpty()) throw StateError("Failed to create application log archive");

  const QString target = QString::fromStdString(tempFolder_()) +
                         QStringLiteral("/kestrun_logs_%1.zip").arg(clock().now().millisecondsSinceEpoch());
  QFile out(target);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size() || !out.flush())
    throw std::runtime_error("Cannot write " + target.toStdString() + ": " + out.errorString().toStdString());
  out.close();
  return target.toStdString();
}

}  // namespace kestrun
