#include "ui/features/settings/mobile/zone_editors/zone_editors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMetaObject>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "core/common/json_text.h"
#include "core/logging/kestrun_logger.h"
#include "core/settings/athlete/athlete_settings_text.h"
#include "core/settings/athlete/zone_notifiers.h"
#include "core/ui_rules/text_rules.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dialog/kestrun_dialog.h"
#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/snackbar/kestrun_snackbar.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {
namespace {

constexpr char32_t kTrashGlyph = 0xE18D;

const ZoneTextRow* findRow(const ZoneNotifierBase& n, uint64_t id) {
  for (const auto& r : n.rows())
    if (r.id == id) return &r;
  return nullptr;
}

QString q(const std::string& s) { return QString::fromStdString(s); }

ThemedLabel* zoneTitle(const QString& text) {
  return new ThemedLabel(text, [] { return appTheme().text.titleMedium.withWeight(600); });
}

ThemedLabel* zoneNote(const QString& text) {
  auto* l = new ThemedLabel(text, [] { return appTheme().text.bodySmall.withColor(appTheme().scheme.onSurfaceVariant); });
  l->setWordWrap(true);
  return l;
}

}  // namespace

// --- ZoneInputRow -------------------------------------------------------------------------------------------

ZoneInputRow::ZoneInputRow(ZoneNotifierBase& notifier, uint64_t rowId, ZoneInputRowOptions options,
                           std::function<void()> onRemove, QWidget* parent)
    : QWidget(parent), notifier_(notifier), rowId_(rowId), options_(std::move(options)), onRemove_(std::move(onRemove)) {
  setObjectName(QStringLiteral("zoneInputRow"));
  const bool narrow = windowWidthOf(this) < 600 || std::isnan(windowWidthOf(this));
  content_ = new QWidget(this);
  auto* line = new QHBoxLayout(content_);
  line->setContentsMargins(4, 10, 4, 10);
  line->setSpacing(0);
  const AppTheme& theme = appTheme();
  auto* name = new QLineEdit(content_);
  name->setObjectName(QStringLiteral("zoneName"));
  name->setPlaceholderText(QStringLiteral("Zone name"));
  name->setFrame(false);
  QFont nameFont = theme.text.bodyLarge.withSize(narrow ? 16 : 14).withWeight(500).font();
  name->setFont(nameFont);
  name->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; color: %1; }")
                          .arg(argb(theme.scheme.onSurface).name(QColor::HexArgb)));
  if (const auto* r = findRow(notifier_, rowId_)) name->setText(q(r->name));
  connect(name, &QLineEdit::textEdited, this, [this](const QString& t) { notifier_.setName(rowId_, t.toStdString()); });
  line->addWidget(name, 1);
  line->addSpacing(16);
  const QFont boundFont = theme.text.bodyMedium.withSize(narrow ? 15 : 13).withWeight(500).font();
  auto bound = [&](const char* objectName) {
    auto* l = new QLabel(content_);
    l->setObjectName(QLatin1String(objectName));
    l->setFont(boundFont);
    l->setStyleSheet(QStringLiteral("color: %1;").arg(argb(theme.scheme.primary).name(QColor::HexArgb)));
    l->setCursor(Qt::PointingHandCursor);
    return l;
  };
  lowerLabel_ = bound("zoneLower");
  upperLabel_ = bound("zoneUpper");
  auto* dash = new QLabel(QStringLiteral(" \u2013 "), content_);
  dash->setFont(boundFont);
  dash->setStyleSheet(QStringLiteral("color: %1;").arg(withOpacity(argb(theme.scheme.onSurface), 0.4).name(QColor::HexArgb)));
  line->addWidget(lowerLabel_);
  line->addWidget(dash);
  line->addWidget(upperLabel_);
  refreshBounds();
  setMinimumHeight(content_->sizeHint().height());
}

void ZoneInputRow::refreshBounds() {
  const auto* r = findRow(notifier_, rowId_);
  if (!r) return;
  lowerLabel_->setText(q(r->lower.text));
  upperLabel_->setText(q(r->upper.text));
}

void ZoneInputRow::placeContent() { content_->setGeometry(dragOffset_, 0, width(), height()); }

void ZoneInputRow::paintEvent(QPaintEvent*) {
  placeContent();
  QPainter p(this);
  const AppTheme& theme = appTheme();
  if (dragOffset_ < 0) {
    const QColor red = getRed(this);
    p.fillRect(rect(), withOpacity(red, 0.15));
    p.setFont(iconFont(18));
    p.setPen(red);
    p.drawText(QRect(width() - 44, 0, 40, height()), Qt::AlignCenter, glyphText(kTrashGlyph));
  }
  p.setPen(QPen(argb(theme.dividerColor), 0.5));
  p.drawLine(QPointF(0, height() - 0.5), QPointF(width(), height() - 0.5));
}

void ZoneInputRow::mousePressEvent(QMouseEvent* e) { pressX_ = static_cast<int>(e->position().x()); }

void ZoneInputRow::mouseMoveEvent(QMouseEvent* e) {
  if (!pressX_) return;
  // Only from the end towards the start.
  dragOffset_ = std::min(0, static_cast<int>(e->position().x()) - *pressX_);
  placeContent();
  update();
}

void ZoneInputRow::mouseReleaseEvent(QMouseEvent* e) {
  if (!pressX_) return;
  const int dx = static_cast<int>(e->position().x()) - *pressX_;
  pressX_.reset();
  if (dx < -width() / 3) {
    dragOffset_ = -width();
    update();
    if (onRemove_) onRemove_();
    return;
  }
  dragOffset_ = 0;
  placeContent();
  update();
  if (std::abs(dx) > 4) return;
  const QPoint at = e->position().toPoint();
  if (lowerLabel_->geometry().adjusted(-6, -10, 6, 10).contains(at)) showValuePicker(true);
  else if (upperLabel_->geometry().adjusted(-6, -10, 6, 10).contains(at)) showValuePicker(false);
}

void ZoneInputRow::showValuePicker(bool lower) {
  const auto* r = findRow(notifier_, rowId_);
  if (!r) return;
  const std::string text = lower ? r->lower.text : r->upper.text;
  int initial = 0, minimum = 0, maximum = options_.maxValue;
  QString title = QStringLiteral("Enter Value"), suffix = options_.suffix;
  switch (options_.inputType) {
    case ZoneInputType::integer:
      initial = static_cast<int>(tryParseWholeNumber(text).value_or(0));
      break;
    case ZoneInputType::decimal:
      initial = static_cast<int>(std::trunc(tryParseRealNumber(text).value_or(0)));
      break;
    case ZoneInputType::pace: {
      initial = 5;
      const auto colon = text.find(':');
      if (!text.empty() && colon != std::string::npos)
        if (const auto m = tryParseWholeNumber(text.substr(0, colon))) initial = static_cast<int>(*m);
      maximum = 60;
      title = QStringLiteral("Enter Pace (Minutes)");
      suffix = QStringLiteral("min");
      break;
    }
  }
  const ZoneInputType type = options_.inputType;
  KestrunDialog::showNumberPicker(this, initial, maximum, minimum, title, suffix)
      .then(this, [this, lower, type](std::optional<int> v) {
        if (!v) return;
        std::string written;
        switch (type) {
          case ZoneInputType::integer: written = std::to_string(*v); break;
          case ZoneInputType::decimal: written = realToText(static_cast<double>(*v)); break;
          case ZoneInputType::pace: written = std::to_string(*v) + ":00"; break;
        }
        if (lower) notifier_.setLower(rowId_, written);
        else notifier_.setUpper(rowId_, written);
        refreshBounds();
      });
}

// --- Editors ------------------------------------------------------------------------------------------------

ZoneEditorBase::ZoneEditorBase(ZoneNotifierBase& notifier, QWidget* parent) : QWidget(parent), notifier_(notifier) {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  connect(&notifier_, &ZoneNotifierBase::changed, this, &ZoneEditorBase::rebuildLater);
}

void ZoneEditorBase::rebuildLater() {
  // Queued: the press that changed the zones may come from a control the rebuild replaces.
  QMetaObject::invokeMethod(this, [this] { rebuild(); }, Qt::QueuedConnection);
}

void ZoneEditorBase::rebuild() {
  if (body_) {
    body_->hide();
    body_->deleteLater();
  }
  auto* scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("zoneEditorScroll"));
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  auto* inner = new QWidget();
  inner->setAutoFillBackground(false);
  auto* column = new QVBoxLayout(inner);
  column->setContentsMargins(16, 8, 16, 24);
  column->setSpacing(12);
  build(column);
  column->addStretch(1);
  scroll->setWidget(inner);
  scroll->viewport()->setAutoFillBackground(false);
  body_ = scroll;
  layout()->addWidget(scroll);
}

void ZoneEditorBase::addRows(QVBoxLayout* column, ZoneInputRowOptions options) {
  auto* rows = new QWidget();
  auto* list = new QVBoxLayout(rows);
  list->setContentsMargins(0, 0, 0, 0);
  list->setSpacing(0);
  for (const auto& r : notifier_.rows()) {
    const uint64_t id = r.id;
    list->addWidget(new ZoneInputRow(notifier_, id, options, [this, id] { notifier_.removeZoneWithId(id); }));
  }
  column->addWidget(rows);
}

QWidget* ZoneEditorBase::calculateRow(const QString& label, std::string& text, bool canCalculate,
                                      std::function<void()> calculate) {
  auto* row = new QWidget();
  auto* line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(8);
  auto* field = new KestrunDenseTextField(label);
  field->setObjectName(QStringLiteral("thresholdField"));
  field->setText(q(text));
  field->setInputFilter([](const QString& t) {
    QString digits;
    for (const QChar c : t)
      if (c.isDigit()) digits += c;
    return digits;
  });
  connect(field, &OutlinedFieldBase::textChanged, this, [&text](const QString& t) { text = t.toStdString(); });
  line->addWidget(field, 1);
  KestrunButtonBase::Callback onPress;
  if (canCalculate)
    onPress = [this, calculate] {
      try {
        calculate();
      } catch (const std::exception& e) {
        showKestrunErrorSnackbar(this, q(formatKestrunSnackbarMessage("Zones", e.what())));
      }
    };
  auto* button = new KestrunOutlinedIconButton(glyph::calculator, QStringLiteral("Calculate"), onPress);
  button->setObjectName(QStringLiteral("calculateButton"));
  line->addWidget(button);
  return row;
}

namespace {

// The outlined icon button across the editor's width.
class FullWidthOutlinedIconButton : public KestrunOutlinedIconButton {
 public:
  using KestrunOutlinedIconButton::KestrunOutlinedIconButton;

 protected:
  void applyMetrics() override {
    KestrunOutlinedIconButton::applyMetrics();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }
};

KestrunOutlinedIconButton* addButton(const QString& label, std::function<void()> onPressed) {
  auto* b = new FullWidthOutlinedIconButton(glyph::plus, label, std::move(onPressed));
  b->setObjectName(QStringLiteral("addZoneButton"));
  b->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  return b;
}

}  // namespace

HeartRateZonesMobileEditor::HeartRateZonesMobileEditor(HeartRateZoneNotifier& notifier, QWidget* parent)
    : ZoneEditorBase(notifier, parent), hr_(notifier) {
  rebuildLater();
}

void HeartRateZonesMobileEditor::build(QVBoxLayout* column) {
  column->addWidget(zoneTitle(QStringLiteral("Heart Rate Settings")));
  column->addWidget(calculateRow(QStringLiteral("Max Heart Rate"), hr_.maxHeartRateText, hr_.canCalculateZones(),
                                 [this] { hr_.calculateAutomaticZones(); }));
  column->addWidget(zoneTitle(QStringLiteral("Heart Rate Zones")));
  addRows(column, {ZoneInputType::integer, QStringLiteral("bpm"), 0, 1000});
  column->addWidget(addButton(QStringLiteral("Add zone"), [this] { hr_.addNewZone(); }));
}

PowerZonesMobileEditor::PowerZonesMobileEditor(PowerZoneNotifier& notifier, QWidget* parent)
    : ZoneEditorBase(notifier, parent), power_(notifier) {
  rebuildLater();
}

void PowerZonesMobileEditor::build(QVBoxLayout* column) {
  column->addWidget(zoneTitle(QStringLiteral("Power Settings")));
  column->addWidget(calculateRow(QStringLiteral("FTP (Functional Threshold Power)"), power_.ftpText,
                                 power_.canCalculateZones(), [this] { power_.calculateAutomaticZones(); }));
  column->addWidget(zoneTitle(QStringLiteral("Power Zones")));
  column->addWidget(zoneNote(QStringLiteral(
      "Power zones are defined as percentages of your FTP. For example, Zone 2 is typically 56-75% of FTP.")));
  // The bounds are percent of FTP, so the picker says "%".
  addRows(column, {ZoneInputType::decimal, QStringLiteral("%"), 0, 500});
  column->addWidget(addButton(QStringLiteral("Add power zone"), [this] { power_.addNewZone(); }));
}

PaceZonesMobileEditor::PaceZonesMobileEditor(PaceZoneNotifier& notifier, QWidget* parent) : ZoneEditorBase(notifier, parent) {
  rebuildLater();
}

void PaceZonesMobileEditor::build(QVBoxLayout* column) {
  column->addWidget(zoneTitle(QStringLiteral("Pace Zones")));
  column->addWidget(zoneNote(
      QStringLiteral("Configure your running pace zones. Pace is measured in minutes:seconds per kilometer.")));
  addRows(column, {ZoneInputType::pace, QString(), 0, 60});
  auto& pace = static_cast<PaceZoneNotifier&>(notifier_);
  column->addWidget(addButton(QStringLiteral("Add pace zone"), [&pace] { pace.addNewZone(); }));
}

// --- The sheet ----------------------------------------------------------------------------------------------

ZoneSelectionBottomSheet::ZoneSelectionBottomSheet(QWidget* child, SaveCallback onSave,
                                                   std::function<void(std::optional<bool>)> close, QWidget* parent)
    : QWidget(parent), onSave_(std::move(onSave)), close_(std::move(close)) {
  setObjectName(QStringLiteral("zoneSelectionBottomSheet"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(0, 0, 0, 0);
  col->addWidget(kestrunTabletWidthConstraint(child, 500));
}

void ZoneSelectionBottomSheet::handleSave() {
  if (isSaving_ || closed_) return;
  isSaving_ = true;
  QPointer<ZoneSelectionBottomSheet> self(this);
  try {
    onSave_();
    if (self) {
      closed_ = true;
      isSaving_ = false;
      close_(true);
    }
    return;
  } catch (const std::exception& e) {
    getLogger().warning("Saving zones failed", e.what());
    if (self) showKestrunErrorSnackbar(this, QStringLiteral("Save failed: Error saving: ") + QString::fromUtf8(e.what()));
  }
  if (self) isSaving_ = false;
}

QFuture<std::optional<bool>> ZoneSelectionBottomSheet::show(QWidget* context, QWidget* child, SaveCallback onSave,
                                                            const QString& title) {
  auto sheet = std::make_shared<QPointer<ZoneSelectionBottomSheet>>();
  KestrunPageSheetOptions options;
  options.title = title;
  options.showCloseButton = false;
  KestrunIconButton::Options iconOptions;
  iconOptions.size = 16;
  iconOptions.tooltip = QStringLiteral("Save");
  auto* save = new KestrunIconButton(
      glyph::save,
      [sheet] {
        if (*sheet) (*sheet)->handleSave();
      },
      iconOptions);
  save->setObjectName(QStringLiteral("zoneSheetSave"));
  options.trailing = save;
  return KestrunDialog::showPageSheet<bool>(
      context,
      [child, onSave = std::move(onSave), sheet](std::function<void(std::optional<bool>)> close) -> QWidget* {
        auto* s = new ZoneSelectionBottomSheet(child, onSave, std::move(close));
        *sheet = s;
        return s;
      },
      options);
}

}  // namespace kestrun
