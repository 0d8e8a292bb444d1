#pragma once
// The licences of every component the app ships, one collapsed row per entry (its package names), unfolding
// to the licence text; and the page around them with "Export licenses", which writes them to "licenses.txt"
// in a folder the user picks. Desktop windows frame the page with the window top bar.
#include <QFuture>
#include <QWidget>
#include <functional>
#include <vector>

#include "core/app_shell/license_registry.h"

class QVBoxLayout;

namespace kestrun {

class PlatformFileDialogs;

// The entries of the registry, gathered on a worker: a spinner until then, "Could not load licenses." on a
// failure, "No licenses available." without entries.
class LicenseRegistryWidget : public QWidget {
  Q_OBJECT
 public:
  using Loader = std::function<std::vector<LicenseEntry>()>;
  explicit LicenseRegistryWidget(Loader loader = loadLicenseRegistry, QWidget* parent = nullptr);
  // Completes once the entries (or the failure) are shown.
  QFuture<void> loaded() const { return loaded_; }
  // The rows' titles, in order.
  QStringList titles() const;
  void setExpanded(int row, bool expanded);
  bool isExpanded(int row) const;
  QString rowText(int row) const;

 private:
  void show(std::vector<LicenseEntry> entries);
  void showMessage(const QString& text);

  QVBoxLayout* column_;
  QWidget* content_ = nullptr;
  QList<QWidget*> rows_;
  QFuture<void> loaded_;
};

class LicensesPage : public QWidget {
  Q_OBJECT
 public:
  // `phoneSize`: the window is narrower than 850 (the page is then its content; the navigation gives the title).
  explicit LicensesPage(bool phoneSize, LicenseRegistryWidget::Loader loader = loadLicenseRegistry,
                        std::shared_ptr<PlatformFileDialogs> files = {}, QWidget* parent = nullptr);
  // The page for a view's window, framed by the window top bar on desktop windows.
  static QWidget* forContext(QWidget* context);

  LicenseRegistryWidget* registry() const { return registry_; }
  QWidget* exportButton() const { return exportButton_; }
  // Asks for a folder and writes "licenses.txt" there; nothing when the picker is cancelled. Throws what the
  // registry, the picker or the write throws.
  void exportLicensesToFile();

 private:
  LicenseRegistryWidget::Loader loader_;
  std::shared_ptr<PlatformFileDialogs> files_;
  LicenseRegistryWidget* registry_;
  QWidget* exportButton_ = nullptr;
};

}  // namespace kestrun
