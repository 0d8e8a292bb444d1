#include "ui/features/licenses/licenses_page.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPromise>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>

#include "core/kernel/future_callbacks.h"
#include "core/kernel/guarded_zone.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/navigation/navigation_glyphs.h"
#include "ui/navigation/top_bar/desktop_window_top_bar.h"
#include "ui/shared/file_dialogs/platform_file_dialogs.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {
namespace {

QString joinedNames(const LicenseEntry& entry) {
  QStringList names;
  for (const auto& n : entry.packages) names.push_back(QString::fromStdString(n));
  return names.join(QStringLiteral(", "));
}

QString joinedText(const LicenseEntry& entry) {
  QStringList paragraphs;
  for (const auto& p : entry.paragraphs) paragraphs.push_back(QString::fromStdString(p));
  return paragraphs.join(QLatin1Char('\n'));
}

// One entry: its names as a row that unfolds the licence text.
class LicenseRow : public QWidget {
 public:
  explicit LicenseRow(const LicenseEntry& entry) : text_(joinedText(entry)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    header_ = new QWidget;
    header_->setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(header_);
    row->setContentsMargins(12, 10, 12, 10);
    chevron_ = new GlyphLabel(nav_glyph::chevronRight, 16);
    row->addWidget(chevron_);
    title_ = new ThemedLabel(joinedNames(entry), [] { return appTheme().text.bodyMedium.withWeight(500); });
    title_->setWordWrap(true);
    row->addWidget(title_, 1);
    column->addWidget(header_);
    header_->installEventFilter(this);
  }
  QString title() const { return title_->text(); }
  QString text() const { return text_; }
  bool expanded() const { return body_ && !body_->isHidden(); }
  void setExpanded(bool expanded) {
    if (expanded && !body_) {
      // Built on first unfolding: the largest texts run to thousands of lines.
      body_ = new QLabel(text_);
      body_->setObjectName(QStringLiteral("licenseText"));
      body_->setWordWrap(true);
      body_->setTextInteractionFlags(Qt::TextSelectableByMouse);
      body_->setFont(appTheme().text.bodySmall.font());
      body_->setContentsMargins(40, 0, 12, 12);
      layout()->addWidget(body_);
    }
    if (body_) body_->setVisible(expanded);
    chevron_->setRotation(expanded ? M_PI / 2 : 0);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == header_ && event->type() == QEvent::MouseButtonRelease) {
      setExpanded(!expanded());
      return true;
    }
    return QWidget::eventFilter(watched, event);
  }

 private:
  QString text_;
  QWidget* header_;
  GlyphLabel* chevron_;
  ThemedLabel* title_;
  QLabel* body_ = nullptr;
};

QWidget* centredText(const QString& text) {
  auto* label = new ThemedLabel(text, [] { return appTheme().text.bodyMedium; });
  label->setAlignment(Qt::AlignCenter);
  return label;
}

}  // namespace

LicenseRegistryWidget::LicenseRegistryWidget(Loader loader, QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("licenseRegistry"));
  column_ = new QVBoxLayout(this);
  column_->setContentsMargins(0, 0, 0, 0);
  content_ = new KestrunSpinner(KestrunSpinnerSize::medium);
  column_->addWidget(content_, 0, Qt::AlignCenter);
  auto promise = std::make_shared<QPromise<void>>();
  promise->start();
  loaded_ = promise->future();
  whenFinished(
      this, QtConcurrent::run([loader] { return loader(); }),
      [this, promise](std::vector<LicenseEntry> entries) {
        show(std::move(entries));
        promise->finish();
      },
      [this, promise](std::exception_ptr) {
        showMessage(isFinnish(this) ? QStringLiteral("Lisenssejä ei voitu ladata.") : QStringLiteral("Could not load licenses."));
        promise->finish();
      });
}

void LicenseRegistryWidget::showMessage(const QString& text) {
  delete content_;
  content_ = centredText(text);
  content_->setObjectName(QStringLiteral("licenseMessage"));
  column_->addWidget(content_);
}

void LicenseRegistryWidget::show(std::vector<LicenseEntry> entries) {
  if (entries.empty()) {
    showMessage(isFinnish(this) ? QStringLiteral("Lisenssejä ei ole saatavilla.") : QStringLiteral("No licenses available."));
    return;
  }
  delete content_;
  auto* list = new SurfaceFrame;
  list->setStyleResolver([] {
    const AppTheme& t = appTheme();
    return SurfaceStyle{argb(t.cardColor), withOpacity(argb(t.scheme.outline), 0.2), 1, 10};
  });
  auto* rows = new QVBoxLayout(list);
  rows->setContentsMargins(4, 4, 4, 4);
  rows->setSpacing(0);
  for (const LicenseEntry& entry : entries) {
    auto* row = new LicenseRow(entry);
    rows_.push_back(row);
    rows->addWidget(row);
  }
  content_ = list;
  column_->addWidget(content_);
}

QStringList LicenseRegistryWidget::titles() const {
  QStringList out;
  for (QWidget* row : rows_) out.push_back(static_cast<LicenseRow*>(row)->title());
  return out;
}

void LicenseRegistryWidget::setExpanded(int row, bool expanded) {
  if (row >= 0 && row < rows_.size()) static_cast<LicenseRow*>(rows_[row])->setExpanded(expanded);
}

bool LicenseRegistryWidget::isExpanded(int row) const {
  return row >= 0 && row < rows_.size() && static_cast<LicenseRow*>(rows_[row])->expanded();
}

QString LicenseRegistryWidget::rowText(int row) const {
  return row >= 0 && row < rows_.size() ? static_cast<LicenseRow*>(rows_[row])->text() : QString();
}

// ---------------------------------------------------------------------------------------------------------

LicensesPage::LicensesPage(bool phoneSize, LicenseRegistryWidget::Loader loader,
                           std::shared_ptr<PlatformFileDialogs> files, QWidget* parent)
    : QWidget(parent), loader_(std::move(loader)), files_(std::move(files)), registry_(new LicenseRegistryWidget(loader_)) {
  setObjectName(QStringLiteral("licensesPage"));
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (!phoneSize) {
    auto* bar = new QWidget;
    bar->setObjectName(QStringLiteral("licensesTopBar"));
    bar->setFixedHeight(52);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(20, 0, 16, 0);
    row->addWidget(new ThemedLabel(QStringLiteral("Licenses"), [] { return appTheme().text.titleLarge.withWeight(600); }), 1);
    KestrunIconButton::Options o;
    o.tooltip = QStringLiteral("Export licenses");
    auto* exportButton = new KestrunIconButton(nav_glyph::download, [this] {
      runGuarded([this] { exportLicensesToFile(); });
    }, o);
    exportButton->setObjectName(QStringLiteral("exportLicensesButton"));
    exportButton_ = exportButton;
    row->addWidget(exportButton);
    column->addWidget(bar);
  }
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* body = new QVBoxLayout(content);
  body->setContentsMargins(20, 12, 20, 20);
  body->setSpacing(12);
  auto* intro = new ThemedLabel(isFinnish(this) ? QStringLiteral("Kestrun käyttää seuraavia avoimen lähdekoodin kirjastoja.")
                                                : QStringLiteral("Kestrun uses the following open-source libraries."),
                                [] { return appTheme().text.bodyMedium; });
  intro->setWordWrap(true);
  body->addWidget(intro);
  body->addWidget(registry_);
  body->addStretch(1);
  scroll->setWidget(content);
  column->addWidget(scroll, 1);
}

QWidget* LicensesPage::forContext(QWidget* context) {
  const bool phoneSize = isAppMobileSize(context);
  auto* page = new LicensesPage(phoneSize);
  if (phoneSize) return page;
  return new WindowButtonScaffold(page);
}

void LicensesPage::exportLicensesToFile() {
  const std::vector<LicenseEntry> entries = loader_();
  const auto files = files_ ? files_ : platformFileDialogs();
  const auto folder = files->pickDirectory(this, QStringLiteral("Export licenses"));
  if (!folder) return;
  writeLicensesExport(folder->toStdString(), entries);
}

}  // namespace kestrun
