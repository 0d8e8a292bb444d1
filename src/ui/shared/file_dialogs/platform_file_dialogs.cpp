#include "ui/shared/file_dialogs/platform_file_dialogs.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSaveFile>
#include <stdexcept>

#include "core/kernel/service_container.h"

namespace kestrun {
namespace {

QString filterFor(const QString& extension) {
  return QStringLiteral("%1 (*.%2)").arg(extension.toUpper(), extension);
}

class QtFileDialogs : public PlatformFileDialogs {
 public:
  std::optional<PickedFile> pickFile(QWidget* parent, const QString& extension) override {
    const QString path = QFileDialog::getOpenFileName(parent, {}, {}, filterFor(extension));
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) throw std::runtime_error(file.errorString().toStdString());
    PickedFile picked{QFileInfo(path).fileName(), file.readAll()};
    if (file.error() != QFileDevice::NoError) throw std::runtime_error(file.errorString().toStdString());
    return picked;
  }

  std::optional<QString> saveFilePath(QWidget* parent, const QString& title, const QString& proposedName,
                                      const QString& extension) override {
    const QString path = QFileDialog::getSaveFileName(parent, title, proposedName, filterFor(extension));
    if (path.isEmpty()) return std::nullopt;
    return path;
  }
};

}  // namespace

std::shared_ptr<PlatformFileDialogs> platformFileDialogs() {
  if (auto registered = ServiceContainer::instance().tryFind<PlatformFileDialogs>()) return registered;
  static auto fallback = std::make_shared<QtFileDialogs>();
  return fallback;
}

void writeFileAtomically(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error(file.errorString().toStdString());
  if (file.write(bytes) != bytes.size()) {
    const std::string reason = file.errorString().toStdString();
    file.cancelWriting();
    throw std::runtime_error(reason);
  }
  if (!file.commit()) throw std::runtime_error(file.errorString().toStdString());
}

}  // namespace kestrun
