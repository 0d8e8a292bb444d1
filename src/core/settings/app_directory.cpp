#include "core/settings/app_directory.h"

#include <QDir>
#include <QStandardPaths>

#include "core/config/kestrun_config.h"
#include "core/logging/kestrun_logger.h"

namespace kestrun {

std::string getKestrunAppDirectory() {
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) {
    getLogger().error("Failed to get documents directory");
    return {};
  }
  const QString path = QDir(documents).filePath(QString::fromStdString(kestrunStorageDirectoryName()));
  QDir().mkpath(path);
  return QDir::cleanPath(path).toStdString();
}

}  // namespace kestrun
