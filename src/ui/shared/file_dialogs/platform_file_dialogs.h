#pragma once
// The platform's open and save dialogs behind one small interface, so screens can be tested with a fake.
// The app uses QFileDialog; a registration of PlatformFileDialogs in the service container replaces it.
#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

class QWidget;

namespace kestrun {

struct PickedFile {
  QString name;
  std::optional<QByteArray> bytes;  // absent when the file gave none
};

class PlatformFileDialogs {
 public:
  virtual ~PlatformFileDialogs() = default;
  // One file with the extension ("json"); nullopt when the user cancelled. Throws when the file cannot be read.
  virtual std::optional<PickedFile> pickFile(QWidget* parent, const QString& extension) = 0;
  // The path chosen for a new file; nullopt when the user cancelled.
  virtual std::optional<QString> saveFilePath(QWidget* parent, const QString& title, const QString& proposedName,
                                              const QString& extension) = 0;
};

// The registered dialogs, else the QFileDialog ones.
std::shared_ptr<PlatformFileDialogs> platformFileDialogs();

// Writes the bytes whole or not at all (a file already there is replaced only once the new one is complete).
// Throws std::runtime_error with the reason.
void writeFileAtomically(const QString& path, const QByteArray& bytes);

}  // namespace kestrun
