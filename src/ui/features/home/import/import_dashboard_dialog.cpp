#include "ui/features/home/import/import_dashboard_dialog.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QPainter>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStringDecoder>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtConcurrent>
#include <variant>

#include "core/features/dashboard/templates/premade_dashboards.h"
#include "core/integrations/integration_names.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/choice/kestrun_segmented_control.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/dialog/modal_overlay.h"
#include "ui/kestrun_ui_library/dropdown/kestrun_dropdown_button.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/file_dialogs/platform_file_dialogs.h"
#include "ui/shared/json_view/json_highlighted_widget.h"
#include "ui/shared/l10n/app_language.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {
namespace {

// The round selection mark of a premade row, drawn in the theme's colours.
class RadioMark : public QWidget {
 public:
  explicit RadioMark(bool checked) : checked_(checked) { setFixedSize(20, 20); }
  bool isChecked() const { return checked_; }
  void setChecked(bool checked) {
    checked_ = checked;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const KitTheme& k = kitTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(argb(checked_ ? k.foreground : k.mutedForeground), 1.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(2.75, 2.75, 14.5, 14.5));
    if (!checked_) return;
    p.setPen(Qt::NoPen);
    p.setBrush(argb(k.foreground));
    p.drawEllipse(QRectF(6, 6, 8, 8));
  }

 private:
  bool checked_;
};

// One premade dashboard: a radio mark, its name and how many widgets it holds; a tap anywhere selects it.
class PremadeRow : public QWidget {
 public:
  PremadeRow(const QString& title, const QString& subtitle, bool selected, std::function<void()> onSelect)
      : onSelect_(std::move(onSelect)) {
    setObjectName(QStringLiteral("premadeRow"));
    setCursor(Qt::PointingHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 6, 8, 6);
    row->setSpacing(12);
    radio_ = new RadioMark(selected);
    row->addWidget(radio_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(2);
    texts->addWidget(new ThemedLabel(title, [] { return appTheme().text.bodyLarge.withWeight(500); }));
    texts->addWidget(new ThemedLabel(subtitle, [] {
      const auto& t = appTheme();
      return t.text.bodySmall.withColor(t.scheme.onSurfaceVariant);
    }));
    row->addLayout(texts, 1);
  }
  RadioMark* radio() const { return radio_; }

 protected:
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    try {
      onSelect_();
    } catch (const std::exception& error) {
      getLogger().error("Selecting a premade dashboard failed", error.what());
    }
  }

 private:
  std::function<void()> onSelect_;
  RadioMark* radio_;
};

// The overlay a dialog's content sits in (set once the dialog is shown).
ModalOverlay* overlayOf(QWidget* content) {
  for (QWidget* w = content; w; w = w->parentWidget())
    if (auto* overlay = qobject_cast<ModalOverlay*>(w)) return overlay;
  return nullptr;
}

template <class F>
void guarded(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    getLogger().error(std::string("Import dashboard dialog: ") + what + " failed", e.what());
  }
}

using ParseOutcome = std::variant<DashboardImportResult, std::string>;

}  // namespace

ImportDashboardDialog::ImportDashboardDialog(bool mobileSized, std::shared_ptr<PlatformFileDialogs> files,
                                             QWidget* parent)
    : QWidget(parent), files_(files ? std::move(files) : platformFileDialogs()), mobile_(mobileSized) {
  setObjectName(QStringLiteral("importDashboardDialog"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(mobile_ ? 16 : 0, mobile_ ? 8 : 0, mobile_ ? 16 : 0, mobile_ ? 16 : 0);
  col->setSpacing(12);
  tabs_ = new QTabBar(this);
  tabs_->setObjectName(QStringLiteral("importTabs"));
  tabs_->addTab(QStringLiteral("Import JSON"));
  tabs_->addTab(QStringLiteral("Pre-made"));
  tabs_->setExpanding(true);
  tabs_->setDocumentMode(true);
  tabs_->setDrawBase(false);
  connect(tabs_, &QTabBar::currentChanged, this, [this](int i) { guarded("switching tabs", [&] { selectTab(i); }); });
  auto styleTabs = [tabs = tabs_] {
    const KitTheme& k = kitTheme();
    tabs->setStyleSheet(QStringLiteral("QTabBar::tab { background: transparent; border: none; border-bottom: 1px solid %1;"
                                       " padding: 8px 12px; color: %2; font-family: Inter; font-size: 14px; }"
                                       "QTabBar::tab:selected { border-bottom: 2px solid %3; color: %3; font-weight: 600; }")
                            .arg(argb(k.border).name(QColor::HexArgb), argb(k.mutedForeground).name(QColor::HexArgb),
                                 argb(k.foreground).name(QColor::HexArgb)));
  };
  styleTabs();
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, tabs_, styleTabs);
  col->addWidget(tabs_);
  pages_ = new QStackedWidget(this);
  pages_->addWidget(buildJsonImport());
  pages_->addWidget(buildPremadeDashboards());
  col->addWidget(pages_, 1);
  setMinimumWidth(mobile_ ? 0 : 560);
}

QString ImportDashboardDialog::tr2(const char* en, const char* fi) const {
  return QString::fromUtf8(isFinnish(this) ? fi : en);
}

QWidget* ImportDashboardDialog::buildJsonImport() {
  auto* page = new QWidget();
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  col->addWidget(new ThemedLabel(QStringLiteral("Paste dashboard JSON or select a file"),
                                 [] { return appTheme().text.bodyMedium; }));
  modeSwitch_ = new KestrunSegmentedControl({QStringLiteral("Edit"), QStringLiteral("Preview")}, 0,
                                            [this](int i) { guarded("switching mode", [&] { setPreview(i == 1); }); });
  modeSwitch_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  col->addWidget(modeSwitch_);

  editorStack_ = new QStackedWidget();
  editorStack_->setFixedHeight(mobile_ ? 300 : 400);
  OutlinedFieldBase::Config config;
  config.minLines = 12;
  config.maxLines = std::nullopt;
  config.hint = QStringLiteral("{ \"My dashboard\": [ ... ] }");
  editor_ = new OutlinedFieldBase(config);
  editor_->setObjectName(QStringLiteral("dashboardJsonField"));
  editor_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  connect(editor_, &OutlinedFieldBase::textChanged, this, [this](const QString&) { setError(std::nullopt); });
  editorStack_->addWidget(editor_);
  viewerHolder_ = new QWidget();
  auto* holderLayout = new QVBoxLayout(viewerHolder_);
  holderLayout->setContentsMargins(0, 0, 0, 0);
  editorStack_->addWidget(viewerHolder_);
  col->addWidget(editorStack_);

  auto* actions = new QHBoxLayout();
  actions->addStretch(1);
  auto* select = new KestrunOutlinedIconButton(glyph::folderOpen, QStringLiteral("Select File"),
                                               [this] { guarded("picking a file", [&] { pickFile(); }); });
  actions->addWidget(select);
  importButton_ = new KestrunButton(QStringLiteral("Import"), [this] { guarded("importing", [&] { tryImportJson(); }); });
  actions->addWidget(importButton_);
  col->addLayout(actions);
  return page;
}

QWidget* ImportDashboardDialog::buildIntegrationSelector(const QString& label, bool training) {
  auto* box = new QWidget();
  auto* col = new QVBoxLayout(box);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(6);
  col->addWidget(new ThemedLabel(label, [] { return appTheme().text.labelMedium.withWeight(700); }));
  KestrunDropdownButton::Options options;
  options.hint = tr2("Select integration", "Valitse integraatio");
  const auto& names = getIntegrationNames();
  auto* dropdown = makeKestrunDropdown<std::string>(
      names, training ? training_ : recovery_, [](const std::string& n) { return QString::fromStdString(n); },
      [this, training](std::string key) {
        guarded("choosing an integration", [&] {
          if (training)
            setTrainingIntegration(key);
          else
            setRecoveryIntegration(key);
        });
      },
      options);
  dropdown->setObjectName(training ? QStringLiteral("trainingIntegration") : QStringLiteral("recoveryIntegration"));
  col->addWidget(dropdown);
  return box;
}

QWidget* ImportDashboardDialog::buildPremadeDashboards() {
  auto* page = new QWidget();
  auto* col = new QVBoxLayout(page);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(12);
  col->addWidget(new ThemedLabel(tr2("Select a pre-made dashboard", "Valitse valmis koontinäyttö"),
                                 [] { return appTheme().text.bodyMedium; }));
  auto* selectors = new QWidget();
  QBoxLayout* selectorLayout = mobile_ ? static_cast<QBoxLayout*>(new QVBoxLayout(selectors))
                                       : static_cast<QBoxLayout*>(new QHBoxLayout(selectors));
  selectorLayout->setContentsMargins(0, 0, 0, 0);
  selectorLayout->setSpacing(mobile_ ? 12 : 16);
  selectorLayout->addWidget(buildIntegrationSelector(tr2("Training integration", "Harjoitusintegraatio"), true), 1);
  selectorLayout->addWidget(buildIntegrationSelector(tr2("Recovery integration", "Palautumisintegraatio"), false), 1);
  col->addWidget(selectors);

  premadeError_ = new ThemedLabel(QString(), [] {
    const auto& t = appTheme();
    return t.text.bodySmall.withColor(t.scheme.error);
  });
  premadeError_->setObjectName(QStringLiteral("premadeError"));
  premadeError_->setWordWrap(true);
  premadeError_->hide();
  col->addWidget(premadeError_);

  auto* scroll = new QScrollArea();
  scroll->setObjectName(QStringLiteral("premadeList"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setFixedHeight(mobile_ ? 150 : 200);
  premadeList_ = new QWidget();
  premadeRows_ = new QVBoxLayout(premadeList_);
  premadeRows_->setContentsMargins(0, 0, 0, 0);
  premadeRows_->setSpacing(2);
  scroll->setWidget(premadeList_);
  col->addWidget(scroll);
  rebuildPremadeList();

  auto* importSelected = new KestrunButton(tr2("Import Selected", "Tuo valittu"),
                                           [this] { guarded("importing a premade dashboard", [&] { importPremadeDashboard(); }); });
  if (mobile_) {
    importSelected->setShrinkWrap(false);
    col->addWidget(importSelected);
  } else {
    auto* row = new QHBoxLayout();
    row->addStretch(1);
    row->addWidget(importSelected);
    col->addLayout(row);
  }
  col->addStretch(1);
  return page;
}

void ImportDashboardDialog::rebuildPremadeList() {
  while (QLayoutItem* item = premadeRows_->takeAt(0)) {
    if (item->widget()) item->widget()->deleteLater();
    delete item;
  }
  const bool fi = isFinnish(this);
  const auto& l10n = lookupAppLocalizations(fi ? "fi" : "en");
  const auto templates = getPremadeDashboards(l10n, training_, recovery_);
  for (size_t i = 0; i < templates.size(); ++i) {
    const auto count = static_cast<int>(templates[i].widgets.size());
    QString subtitle;
    if (count == 0)
      subtitle = fi ? QStringLiteral("Ei widgettejä") : QStringLiteral("No widgets");
    else if (count == 1)
      subtitle = QStringLiteral("1 widget");
    else
      subtitle = QString::number(count) + (fi ? QStringLiteral(" widgettiä") : QStringLiteral(" widgets"));
    const int index = static_cast<int>(i);
    premadeRows_->addWidget(new PremadeRow(
        QString::fromStdString(premadeTemplateDisplayName(templates[i].templateId, l10n)), subtitle,
        selectedPremade_ == index, [this, index] { selectPremade(index); }));
  }
  premadeRows_->addStretch(1);
}

void ImportDashboardDialog::selectTab(int tab) {
  tab_ = tab;
  if (tabs_->currentIndex() != tab) tabs_->setCurrentIndex(tab);
  pages_->setCurrentIndex(tab);
  setError(std::nullopt);
}

QString ImportDashboardDialog::jsonText() const { return editor_->text(); }

void ImportDashboardDialog::setJsonText(const QString& text) {
  editor_->setText(text);
  setError(std::nullopt);
  if (preview_) setPreview(true);
}

void ImportDashboardDialog::setPreview(bool preview) {
  preview_ = preview;
  modeSwitch_->setSelectedIndex(preview ? 1 : 0);
  if (preview) {
    delete viewer_;
    const QString text = jsonText().trimmed().isEmpty() ? QStringLiteral("{}") : jsonText();
    viewer_ = new JsonHighlightedWidget(text, QSize(QWIDGETSIZE_MAX, mobile_ ? 300 : 400));
    viewer_->setObjectName(QStringLiteral("dashboardJsonPreview"));
    viewerHolder_->layout()->addWidget(viewer_);
  }
  editorStack_->setCurrentIndex(preview ? 1 : 0);
  refreshError();
}

void ImportDashboardDialog::setError(std::optional<QString> error) {
  if (error == error_) return;
  error_ = std::move(error);
  refreshError();
}

void ImportDashboardDialog::refreshError() {
  editor_->setErrorText(error_ && !preview_ ? *error_ : QString());
  premadeError_->setText(error_.value_or(QString()));
  premadeError_->setVisible(error_.has_value());
}

void ImportDashboardDialog::pickFile() {
  try {
    const auto picked = files_->pickFile(window(), QStringLiteral("json"));
    if (!picked) {
      setError(QStringLiteral("No file received"));
      return;
    }
    if (!picked->bytes) return;
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder.decode(*picked->bytes);
    if (decoder.hasError()) throw std::runtime_error("The file is not valid UTF-8 text");
    setJsonText(text);
  } catch (const std::exception& e) {
    setError(QStringLiteral("Error reading file: ") + QString::fromUtf8(e.what()));
  }
}

QFuture<void> ImportDashboardDialog::tryImportJson() {
  if (importing_) return QtFuture::makeReadyFuture();
  importing_ = true;
  importButton_->setInteractive(false);
  const std::string text = jsonText().toStdString();
  return QtConcurrent::run([text]() -> ParseOutcome {
           try {
             return parseDashboardJson(text);
           } catch (const std::exception& e) {
             return std::string(e.what());
           }
         })
      .then(this, [this](ParseOutcome outcome) {
        importing_ = false;
        importButton_->setInteractive(true);
        if (auto* message = std::get_if<std::string>(&outcome)) {
          setError(QStringLiteral("Invalid JSON format: ") + QString::fromStdString(*message));
          return;
        }
        guarded("closing with the result", [&] {
          if (close_) close_(std::get<DashboardImportResult>(std::move(outcome)));
        });
      });
}

void ImportDashboardDialog::selectPremade(int index) {
  selectedPremade_ = index;
  setError(std::nullopt);
  for (int i = 0; i < premadeRows_->count(); ++i)
    if (auto* row = dynamic_cast<PremadeRow*>(premadeRows_->itemAt(i)->widget())) row->radio()->setChecked(i == index);
}

void ImportDashboardDialog::setTrainingIntegration(const std::string& key) {
  training_ = key;
  rebuildPremadeList();
}

void ImportDashboardDialog::setRecoveryIntegration(const std::string& key) {
  recovery_ = key;
  rebuildPremadeList();
}

void ImportDashboardDialog::importPremadeDashboard() {
  if (!selectedPremade_) {
    setError(tr2("Please select a dashboard", "Valitse koontinäyttö"));
    return;
  }
  const auto& l10n = lookupAppLocalizations(isFinnish(this) ? "fi" : "en");
  auto templates = getPremadeDashboards(l10n, training_, recovery_);
  if (*selectedPremade_ < 0 || static_cast<size_t>(*selectedPremade_) >= templates.size()) return;
  auto& chosen = templates[static_cast<size_t>(*selectedPremade_)];
  DashboardImportResult result;
  result.set(premadeTemplateDisplayName(chosen.templateId, l10n), std::move(chosen.widgets));
  if (close_) close_(std::move(result));
}

QFuture<void> ImportDashboardDialog::show(QWidget* context, std::function<void(const DashboardImportResult&)> onImport,
                                          std::shared_ptr<PlatformFileDialogs> files) {
  const bool mobile = isAppMobileSize(context);
  auto* content = new ImportDashboardDialog(mobile, std::move(files));
  auto result = std::make_shared<std::optional<DashboardImportResult>>();
  QPointer<ImportDashboardDialog> guard(content);
  content->setCloser([guard, result](DashboardImportResult r) {
    *result = std::move(r);
    if (ModalOverlay* overlay = guard ? overlayOf(guard) : nullptr) overlay->finish(0);
  });
  KestrunDialogOptions options;
  options.barrierDismissible = true;
  options.useBottomSheet = mobile;
  options.useKitDialog = !mobile;
  return KestrunDialog::showIndexed(context, content, nullptr, options)
      .then(qApp, [result, onImport = std::move(onImport)](std::optional<int>) {
        if (!*result || !onImport) return;
        try {
          onImport(**result);
        } catch (const std::exception& e) {
          getLogger().error("Importing dashboards failed", e.what());
        }
      });
}

}  // namespace kestrun
