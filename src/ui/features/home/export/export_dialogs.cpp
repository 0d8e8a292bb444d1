#include "ui/features/home/export/export_dialogs.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include "core/features/home/export/dashboard_export.h"
#include "core/logging/kestrun_logger.h"
#include "core/widget_spec/widget_spec_v2.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/file_dialogs/platform_file_dialogs.h"
#include "ui/shared/json_view/json_highlighted_widget.h"

namespace kestrun {
namespace {

const QString kLine = QStringLiteral("Copy the JSON below or save it to a file");
const QString kCopy = QStringLiteral("Copy to Clipboard");
const QString kSave = QStringLiteral("Save to File");
// Wide enough for the JSON to read comfortably; every desktop-sized window has room for it.
constexpr int kDialogWidth = 560;

template <class F>
std::function<void()> guarded(const char* what, F f) {
  return [what, f] {
    try {
      f();
    } catch (const std::exception& e) {
      getLogger().error(std::string("Export dialog: ") + what + " failed", e.what());
    }
  };
}

QWidget* row(QList<QWidget*> widgets, bool alignEnd) {
  auto* holder = new QWidget();
  auto* l = new QHBoxLayout(holder);
  l->setContentsMargins(0, 0, 0, 0);
  l->setSpacing(8);
  if (alignEnd) l->addStretch(1);
  for (QWidget* w : widgets) l->addWidget(w, alignEnd ? 0 : 1);
  return holder;
}

// A page sheet (its body scrolls with a 16 px inset) on a window narrower than 600, else the content's own
// kit dialog.
QFuture<void> showExport(QWidget* context, const QString& sheetTitle,
                         const std::function<QWidget*(bool asDialog)>& build) {
  const bool sheet = KestrunDialog::useNativePresentation(context);
  return KestrunDialog::showBuilder<int>(
             context, [build, sheet](std::function<void(std::optional<int>)>) { return build(!sheet); }, sheetTitle,
             /*usePageSheet=*/true)
      .then([](std::optional<int>) {});
}

}  // namespace

ExportDialogBase::ExportDialogBase(std::string json, QString fileName, QString saveTitle,
                                   std::shared_ptr<PlatformFileDialogs> files, QWidget* parent)
    : QWidget(parent),
      json_(QString::fromStdString(json)),
      fileName_(std::move(fileName)),
      saveTitle_(std::move(saveTitle)),
      files_(files ? std::move(files) : platformFileDialogs()) {}

QWidget* ExportDialogBase::buildViewer() {
  auto* viewer = new JsonHighlightedWidget(json_, QSize(QWIDGETSIZE_MAX, 400));
  viewer->setObjectName(QStringLiteral("exportJson"));
  return viewer;
}

ThemedLabel* ExportDialogBase::buildErrorLabel() {
  errorLabel_ = new ThemedLabel(QString(), [] {
    const auto& t = appTheme();
    return t.text.bodySmall.withColor(t.scheme.error);
  });
  errorLabel_->setObjectName(QStringLiteral("exportError"));
  errorLabel_->setWordWrap(true);
  errorLabel_->hide();
  return errorLabel_;
}

void ExportDialogBase::saveToFile() {
  try {
    const auto path = files_->saveFilePath(window(), saveTitle_, fileName_, QStringLiteral("json"));
    if (!path) return;
    writeFileAtomically(*path, json_.toUtf8());
  } catch (const std::exception& e) {
    error_ = QStringLiteral("Error saving file: ") + QString::fromUtf8(e.what());
    if (errorLabel_) {
      errorLabel_->setText(*error_);
      errorLabel_->show();
    }
  }
}

void ExportDialogBase::closeDialog() {
  for (QWidget* w = this; w; w = w->parentWidget())
    if (auto* overlay = qobject_cast<ModalOverlay*>(w)) {
      overlay->finish(std::nullopt);
      return;
    }
}

ExportDashboardDialog::ExportDashboardDialog(const std::string& dashboardName,
                                             const std::vector<KestrunWidgetSpecV2>& widgets, bool asDialog,
                                             std::shared_ptr<PlatformFileDialogs> files, QWidget* parent)
    : ExportDialogBase(dashboardExportJson(dashboardName, widgets),
                       QString::fromStdString(exportFileName(dashboardName, "_dashboard.json")),
                       QStringLiteral("Save dashboard configuration"), std::move(files), parent),
      name_(QString::fromStdString(dashboardName)) {
  setObjectName(QStringLiteral("exportDashboardDialog"));
  auto* body = new QWidget();
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  col->addWidget(new ThemedLabel(kLine, [] { return appTheme().text.bodyMedium; }));
  col->addWidget(buildViewer());
  col->addWidget(buildErrorLabel());
  auto* copy = new KestrunButton(kCopy, guarded("copying", [this] { copyToClipboard(); }));
  auto* save = new KestrunButton(kSave, guarded("saving", [this] { saveToFile(); }));
  col->addWidget(row({copy, save}, false));

  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  auto* chrome = new KestrunDialogChrome(asDialog, body, QStringLiteral("Export Dashboard: ") + name_, {}, {}, 720);
  if (asDialog) chrome->setMinimumWidth(kDialogWidth);
  l->addWidget(chrome);
}

void ExportDashboardDialog::copyToClipboard() {
  QGuiApplication::clipboard()->setText(json_);
  if (isVisible())
    showKestrunSuccessSnackbar(this, QStringLiteral("Dashboard \"") + name_ + QStringLiteral("\" configuration copied to clipboard"));
}

ExportWidgetDialog::ExportWidgetDialog(const KestrunWidgetSpecV2& widget, bool asDialog,
                                       std::shared_ptr<PlatformFileDialogs> files, QWidget* parent)
    : ExportDialogBase(widgetExportJson(widget), QString::fromStdString(exportFileName(widget.title(), "_widget.json")),
                       QStringLiteral("Save widget configuration"), std::move(files), parent) {
  setObjectName(QStringLiteral("exportWidgetDialog"));
  auto* body = new QWidget();
  auto* col = new QVBoxLayout(body);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  col->addWidget(new ThemedLabel(kLine, [] { return appTheme().text.bodyMedium; }));
  if (asDialog) {
    auto* copy = new KestrunOutlinedIconButton(glyph::copy, kCopy, guarded("copying", [this] { copyToClipboard(); }));
    auto* save = new KestrunOutlinedIconButton(glyph::save, kSave, guarded("saving", [this] { saveToFile(); }));
    col->addWidget(row({copy, save}, true));
    col->addWidget(buildViewer());
    col->addWidget(buildErrorLabel());
    auto* scroll = new QScrollArea();
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(body);
    scroll->setMaximumHeight(800);
    scroll->setMinimumHeight(std::min(560, body->sizeHint().height() + 8));
    auto* l = new QVBoxLayout(this);
    l->setContentsMargins(0, 0, 0, 0);
    auto* chrome = new KestrunDialogChrome(true, scroll, QStringLiteral("Export Widget"), {}, {}, 720);
    chrome->setMinimumWidth(kDialogWidth);
    l->addWidget(chrome);
    return;
  }
  col->addWidget(buildViewer());
  col->addWidget(buildErrorLabel());
  auto* copy = new KestrunButton(kCopy, guarded("copying", [this] { copyToClipboard(); }));
  auto* save = new KestrunButton(kSave, guarded("saving", [this] { saveToFile(); }));
  copy->setShrinkWrap(false);
  save->setShrinkWrap(false);
  col->addWidget(copy);
  col->addWidget(save);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(new KestrunDialogChrome(false, body));
}

void ExportWidgetDialog::copyToClipboard() {
  QGuiApplication::clipboard()->setText(json_);
  if (!isVisible()) return;
  showKestrunSnackbar(this, QStringLiteral("Widget configuration copied to clipboard"), SnackbarType::success);
  closeDialog();
}

QFuture<void> showExportDashboardDialog(QWidget* context, const std::string& dashboardName,
                                        const std::vector<KestrunWidgetSpecV2>& widgets,
                                        std::shared_ptr<PlatformFileDialogs> files) {
  return showExport(context, QStringLiteral("Export Dashboard: ") + QString::fromStdString(dashboardName),
                    [=](bool asDialog) { return new ExportDashboardDialog(dashboardName, widgets, asDialog, files); });
}

QFuture<void> showExportWidgetDialog(QWidget* context, const KestrunWidgetSpecV2& widget,
                                     std::shared_ptr<PlatformFileDialogs> files) {
  return showExport(context, QStringLiteral("Export Widget: ") + QString::fromStdString(widget.title()),
                    [=](bool asDialog) { return new ExportWidgetDialog(widget, asDialog, files); });
}

}  // namespace kestrun
