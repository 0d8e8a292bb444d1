#pragma once
// A folder path shown as a link: a click opens the folder in the system file browser, a right click
// offers "Copy to clipboard" and "Open in file explorer". Only folders inside the data folder are opened.
#include <QWidget>
#include <functional>
#include <memory>

namespace kestrun {

// Opens a folder with the system's file browser (no shell involved).
class FolderOpener {
 public:
  virtual ~FolderOpener() = default;
  virtual bool openFolder(const QString& absolutePath) = 0;
};
class DesktopFolderOpener final : public FolderOpener {
 public:
  bool openFolder(const QString& absolutePath) override;  // QDesktopServices
};

enum class PathType { directory, file };
enum class PathStyle { simple, card };

struct ClickablePathOpenResult {
  bool opened = false;
  QString error;
};

// Creates a missing folder (with parents) and opens it. Refuses a path that, once normalised, lies outside
// `allowedRoot` or is not a directory, so a synced configuration cannot make the opener run a file.
ClickablePathOpenResult openFolderInsideRoot(const QString& path, const QString& allowedRoot, FolderOpener& opener);

class KestrunClickablePath : public QWidget {
  Q_OBJECT
 public:
  struct Services {
    std::shared_ptr<FolderOpener> opener;
    std::function<QString()> dataFolder;  // the allowed root; default the app's data folder
  };
  KestrunClickablePath(const QString& label, const QString& path, PathStyle style, char32_t icon = 0xE247,
                       Services services = {}, QWidget* parent = nullptr);

  void openFolder();
  void copyPath();
  void showContextMenuAt(const QPoint& globalPos);
  QWidget* link() const { return link_; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QString label_, path_;
  PathStyle style_;
  char32_t icon_;
  Services services_;
  QWidget* link_ = nullptr;
};

}  // namespace kestrun
