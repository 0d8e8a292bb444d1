#pragma once
// A dashboard or one widget shown as JSON, to copy to the clipboard or save as a file. The dashboard file
// is what the dashboard import reads back; the widget file is what the widget editor's JSON import reads.
#include <QFuture>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kestrun {

class KestrunWidgetSpecV2;
class PlatformFileDialogs;
class ThemedLabel;

// What both dialogs share: the JSON text made once when opened, and the save and copy steps.
class ExportDialogBase : public QWidget {
  Q_OBJECT
 public:
  const QString& jsonText() const { return json_; }
  const std::optional<QString>& errorText() const { return error_; }
  // Writes the JSON to the path the save dialog gives (nothing when cancelled); a failure shows
  // "Error saving file: ..." and a later success leaves that message.
  void saveToFile();
  virtual void copyToClipboard() = 0;

 protected:
  ExportDialogBase(std::string json, QString fileName, QString saveTitle, std::shared_ptr<PlatformFileDialogs> files,
                   QWidget* parent);
  QWidget* buildViewer();
  ThemedLabel* buildErrorLabel();
  void closeDialog();

  QString json_;
  QString fileName_;
  QString saveTitle_;
  std::shared_ptr<PlatformFileDialogs> files_;
  std::optional<QString> error_;
  ThemedLabel* errorLabel_ = nullptr;
};

class ExportDashboardDialog : public ExportDialogBase {
  Q_OBJECT
 public:
  // `asDialog` draws the kit's dialog frame titled "Export Dashboard: <name>"; otherwise the page sheet's
  // title stands for it.
  ExportDashboardDialog(const std::string& dashboardName, const std::vector<KestrunWidgetSpecV2>& widgets,
                        bool asDialog, std::shared_ptr<PlatformFileDialogs> files = {}, QWidget* parent = nullptr);
  // Stays open and tells the user what was copied.
  void copyToClipboard() override;

 private:
  QString name_;
};

class ExportWidgetDialog : public ExportDialogBase {
  Q_OBJECT
 public:
  ExportWidgetDialog(const KestrunWidgetSpecV2& widget, bool asDialog, std::shared_ptr<PlatformFileDialogs> files = {},
                     QWidget* parent = nullptr);
  // Tells the user and closes.
  void copyToClipboard() override;
};

// Both complete when the dialog has closed. On a window narrower than 600 they open as a page sheet.
QFuture<void> showExportDashboardDialog(QWidget* context, const std::string& dashboardName,
                                        const std::vector<KestrunWidgetSpecV2>& widgets,
                                        std::shared_ptr<PlatformFileDialogs> files = {});
QFuture<void> showExportWidgetDialog(QWidget* context, const KestrunWidgetSpecV2& widget,
                                     std::shared_ptr<PlatformFileDialogs> files = {});

}  // namespace kestrun
