#include "ui/kestrun_ui_library/input/kestrun_text_fields.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

#include "core/ui_rules/text_rules.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

KestrunTextFieldMetrics textFieldMetricsFor(const QWidget* context) {
  return KestrunTextFieldMetrics::forDeviceClass(deviceClassOf(context));
}

namespace {
constexpr int kErrorLine = 18;
const char* kEditorSheet = "QLineEdit, QPlainTextEdit { border: none; background: transparent; padding: 0px; }";
}  // namespace

OutlinedFieldBase::OutlinedFieldBase(Config config, QWidget* parent) : QWidget(parent), config_(std::move(config)) {
  auto* row = new QHBoxLayout(this);
  row->setSpacing(4);
  if (isMultiline() && !config_.obscure) {
    plain_ = new QPlainTextEdit(this);
    plain_->setStyleSheet(kEditorSheet);
    plain_->setPlaceholderText(config_.hint.isEmpty() && config_.dense ? config_.label : config_.hint);
    plain_->setEnabled(config_.enabled);
    plain_->installEventFilter(this);
    plain_->setFrameShape(QFrame::NoFrame);
    connect(plain_, &QPlainTextEdit::textChanged, this, &OutlinedFieldBase::onEdited);
    row->addWidget(plain_, 1);
  } else {
    line_ = new QLineEdit(this);
    line_->setStyleSheet(kEditorSheet);
    line_->setPlaceholderText(config_.hint.isEmpty() && config_.dense ? config_.label : config_.hint);
    line_->setEnabled(config_.enabled);
    line_->setFrame(false);
    if (config_.obscure) line_->setEchoMode(QLineEdit::Password);
    line_->installEventFilter(this);
    connect(line_, &QLineEdit::textChanged, this, &OutlinedFieldBase::onEdited);
    connect(line_, &QLineEdit::returnPressed, this, [this] { emit submitted(text()); });
    row->addWidget(line_, 1);
  }
  tracker_ = new DeviceClassTracker(this, [this](bool) { applyMetrics(); });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { applyMetrics(); });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  OutlinedFieldBase::applyMetrics();
}

QWidget* OutlinedFieldBase::editor() const { return line_ ? static_cast<QWidget*>(line_) : plain_; }
QString OutlinedFieldBase::text() const { return line_ ? line_->text() : plain_->toPlainText(); }
void OutlinedFieldBase::setText(const QString& text) {
  if (line_) line_->setText(text);
  else plain_->setPlainText(text);
}
void OutlinedFieldBase::setErrorText(const QString& error) {
  config_.errorText = error;
  applyMetrics();
}
void OutlinedFieldBase::setInputFilter(std::function<QString(const QString&)> filter) {
  filter_ = std::move(filter);
  onEdited();
}
void OutlinedFieldBase::setSuffixWidget(QWidget* suffix) {
  suffix_ = suffix;
  static_cast<QHBoxLayout*>(layout())->addWidget(suffix);
  applyMetrics();
}

void OutlinedFieldBase::setPrefixWidget(QWidget* prefix) {
  prefix_ = prefix;
  static_cast<QHBoxLayout*>(layout())->insertWidget(0, prefix);
  applyMetrics();
}

KestrunTextFieldMetrics OutlinedFieldBase::metrics() const { return textFieldMetricsFor(this); }

int OutlinedFieldBase::labelInset() const {
  return config_.label.isEmpty() || config_.dense || config_.dateField ? 0 : 7;
}

double OutlinedFieldBase::contentVerticalPadding() const {
  const auto m = metrics();
  if (config_.dateField) return m.dateVerticalPadding;
  if (config_.dense) return isMultiline() ? m.denseMultilineVerticalPadding : m.denseVerticalPadding;
  return isMultiline() ? m.multilineVerticalPadding : m.verticalPadding;
}

void OutlinedFieldBase::onEdited() {
  if (filtering_) return;
  if (filter_ && line_) {
    const QString filtered = filter_(line_->text());
    if (filtered != line_->text()) {
      filtering_ = true;
      const int cursor = qMin(line_->cursorPosition(), static_cast<int>(filtered.size()));
      line_->setText(filtered);
      line_->setCursorPosition(cursor);
      filtering_ = false;
    }
  }
  emit textChanged(text());
}

void OutlinedFieldBase::applyMetrics() {
  const auto m = metrics();
  const AppTheme& t = appTheme();
  QFont f = TextStyle{m.textFontSize, 400, 0, 0, t.scheme.onSurface}.font();
  const int v = static_cast<int>(contentVerticalPadding());
  const int labelRoom = labelInset();
  layout()->setContentsMargins(prefix_ ? 8 : 12, v + labelRoom, suffix_ ? 4 : 12, v + errorHeight());
  QPalette pal;
  pal.setColor(QPalette::Text, argb(t.scheme.onSurface));
  pal.setColor(QPalette::PlaceholderText, config_.dateField ? withOpacity(argb(t.scheme.onSurface), 0.4)
                                                            : argb(t.isDark() ? 0xFFBDBDBD : 0xFF757575));
  pal.setColor(QPalette::Base, Qt::transparent);
  if (QWidget* e = editor()) {
    e->setFont(f);
    e->setPalette(pal);
  }
  updateGeometry();
  update();
}

QSize OutlinedFieldBase::sizeHint() const {
  const auto m = metrics();
  const QFontMetrics fm(TextStyle{m.textFontSize, 400, 0, 0, 0}.font());
  const int lines = qMax(1, config_.minLines);
  int h = static_cast<int>(fm.lineSpacing() * lines + 2 * contentVerticalPadding());
  if (plain_) h += 8;
  h += errorHeight();
  return {200, h + labelInset()};
}

void OutlinedFieldBase::paintEvent(QPaintEvent*) {
  const AppTheme& t = appTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool focused = editor() && editor()->hasFocus();
  const bool error = !config_.errorText.isEmpty();
  const QColor red = getRed(this);
  QRectF frame = QRectF(rect()).adjusted(0, labelInset(), 0, -errorHeight());
  QColor color;
  double width;
  if (config_.dateField) {
    color = focused ? argb(t.scheme.primary) : withOpacity(argb(t.scheme.onSurface), 0.38);
    width = focused ? 2 : 1;
  } else if (focused) {
    color = error ? red : argb(t.scheme.primary);
    width = 2;
  } else {
    color = error ? red : argb(t.scheme.onSurface);
    width = 1;
    if (!config_.enabled) color = withOpacity(argb(t.scheme.onSurface), 0.38);
  }
  p.setPen(QPen(color, width));
  p.setBrush(Qt::NoBrush);
  if (config_.border == Border::underline || config_.dateField) {
    p.drawLine(QPointF(frame.left(), frame.bottom() - width / 2), QPointF(frame.right(), frame.bottom() - width / 2));
  } else {
    const double inset = width / 2;
    p.drawRoundedRect(frame.adjusted(inset, inset, -inset, -inset), 8, 8);
  }
  // Dense fields have no room above the border: their label stands in for a missing hint instead.
  if (!config_.label.isEmpty() && !config_.dateField && !config_.dense) {
    const auto m = metrics();
    if (focused || !text().isEmpty()) {
      const QFont lf = t.text.labelLarge.withSize(m.labelFontSize * 0.85).font();
      const QFontMetricsF fm(lf);
      const QRectF notch(12 - 4, frame.top() - fm.height() / 2, fm.horizontalAdvance(config_.label) + 8, fm.height());
      p.fillRect(notch, argb(t.scaffoldBackground));
      p.setFont(lf);
      p.setPen(focused && !error ? argb(t.scheme.primary) : argb(t.isDark() ? 0xFFBDBDBD : 0xFF757575));
      p.drawText(notch.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, config_.label);
    } else if (text().isEmpty() && !config_.hint.isEmpty()) {
      // The hint shows as placeholder; the label waits for focus.
    } else {
      p.setFont(t.text.labelLarge.withSize(m.labelFontSize).font());
      p.setPen(argb(t.isDark() ? 0xFFBDBDBD : 0xFF757575));
      p.drawText(frame.adjusted(12, 0, -12, 0), Qt::AlignLeft | Qt::AlignVCenter, config_.label);
    }
  }
  if (error) {
    p.setFont(t.text.bodySmall.font());
    p.setPen(red);
    p.drawText(QRectF(12, frame.bottom() + 2, this->width() - 24, errorHeight() - 2),
               Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, config_.errorText);
  }
}

int OutlinedFieldBase::errorHeight() const {
  if (config_.errorText.isEmpty()) return 0;
  const QFontMetrics fm(appTheme().text.bodySmall.font());
  const int textWidth = qMax(40, width() - 24);
  const int wrapped = fm.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, config_.errorText).height();
  return qMax(kErrorLine, wrapped + 4);
}

void OutlinedFieldBase::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  // A long error wraps to the new width.
  if (!config_.errorText.isEmpty()) applyMetrics();
}

bool OutlinedFieldBase::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor()) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
      update();
      if (config_.clearFocusOnOutsideTap && !(config_.dense && isMultiline())) {
        if (event->type() == QEvent::FocusIn) qApp->installEventFilter(this);
        else qApp->removeEventFilter(this);
      }
    }
    return false;
  }
  if (event->type() == QEvent::MouseButtonPress) {
    auto* me = static_cast<QMouseEvent*>(event);
    QWidget* target = qobject_cast<QWidget*>(watched);
    if (target && target->isWindow() && editor()->hasFocus()) {
      const QPoint local = mapFromGlobal(me->globalPosition().toPoint());
      if (!rect().contains(local)) editor()->clearFocus();
    }
  }
  return false;
}

KestrunTextField::KestrunTextField(const QString& label, const QString& hint, QWidget* parent)
    : OutlinedFieldBase(Config{.label = label, .hint = hint}, parent) {}
KestrunTextField::KestrunTextField(Config config, QWidget* parent) : OutlinedFieldBase(std::move(config), parent) {}

KestrunDenseTextField::KestrunDenseTextField(const QString& label, const QString& hint, QWidget* parent)
    : KestrunDenseTextField(Config{.label = label, .hint = hint}, std::nullopt, std::nullopt, parent) {}

KestrunDenseTextField::KestrunDenseTextField(Config config, std::optional<double> width, std::optional<double> height,
                                             QWidget* parent)
    : OutlinedFieldBase([&] {
        config.dense = true;
        return config;
      }(),
                        parent),
      width_(width),
      height_(height) {
  applyMetrics();
}

void KestrunDenseTextField::applyMetrics() {
  OutlinedFieldBase::applyMetrics();
  const auto m = metrics();
  double h = height_.value_or(m.fieldHeight);
  if (lineEdit() && !height_ && layout()->count() > 1) h = qMax(h, 48.0);  // a suffix icon needs 48
  const bool oneLine = !isMultiline();
  if (oneLine && errorText().isEmpty()) setFixedHeight(static_cast<int>(h));
  else {
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
  }
  if (width_) setFixedWidth(static_cast<int>(*width_));
}

KestrunDateTextField::KestrunDateTextField(QWidget* parent)
    : OutlinedFieldBase(Config{.hint = QStringLiteral("dd/mm/yyyy"), .dateField = true}, parent) {
  setInputFilter([](const QString& s) { return QString::fromStdString(filterDateText(s.toStdString())); });
  applyMetrics();
}

void KestrunDateTextField::applyMetrics() {
  OutlinedFieldBase::applyMetrics();
  setFixedHeight(static_cast<int>(metrics().fieldHeight));
}

// ---- saveable field

KestrunSaveableTextField::KestrunSaveableTextField(const QString& value, std::function<void(const QString&)> onSave,
                                                   const QString& label, const QString& placeholder,
                                                   std::optional<double> width, QWidget* parent)
    : QWidget(parent), current_(value), onSave_(std::move(onSave)), label_(label), placeholder_(placeholder), width_(width) {
  setAttribute(Qt::WA_Hover);
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  // Display mode.
  display_ = new QWidget(this);
  display_->setFixedHeight(54);
  auto* row = new QHBoxLayout(display_);
  row->setContentsMargins(2, 2, 2, 2);
  auto* col = new QVBoxLayout();
  col->setSpacing(4);
  col->addWidget(new ThemedLabel(label_, [] { return appTheme().text.labelMedium; }));
  valueLabel_ = new ThemedLabel(QString(), [] {
    return appTheme().text.bodyMedium.withColor(appTheme().isDark() ? 0xFFBDBDBD : 0xFF757575);
  });
  valueLabel_->setElide(true);
  col->addWidget(valueLabel_);
  row->addLayout(col, 1);
  row->addSpacing(8);
  auto* glyphLabel = new GlyphLabel(glyph::pencil, isMobileSize(this) ? 18 : 1);
  row->addWidget(glyphLabel);
  KestrunIconButton::Options o;
  o.tooltip = QStringLiteral("Edit");
  o.size = isMobileSize(this) ? 10 : 18;
  hoverEdit_ = new KestrunIconButton(glyph::pencil, [this] { toggleEditMode(); }, o);
  hoverEdit_->setVisible(false);
  row->addWidget(hoverEdit_);
  l->addWidget(display_);
  // Edit mode.
  editRow_ = new QWidget(this);
  auto* er = new QHBoxLayout(editRow_);
  er->setContentsMargins(4, 0, 0, 0);
  er->setSpacing(4);
  OutlinedFieldBase::Config c;
  c.label = label_;
  c.hint = placeholder_;
  field_ = new KestrunDenseTextField(c, width_);
  if (width_) field_->setMaximumWidth(QWIDGETSIZE_MAX), field_->setMinimumWidth(0);
  connect(field_, &OutlinedFieldBase::submitted, this, [this] { save(); });
  er->addWidget(field_, 1);
  KestrunIconButton::Options so;
  so.tooltip = QStringLiteral("Save");
  so.color = argb(appTheme().scheme.primary);
  so.borderless = false;
  er->addWidget(new KestrunIconButton(glyph::check, [this] { save(); }, so));
  l->addWidget(editRow_);
  if (width_) setFixedWidth(static_cast<int>(*width_));
  rebuild();
}

void KestrunSaveableTextField::rebuild() {
  display_->setVisible(!editing_);
  editRow_->setVisible(editing_);
  valueLabel_->setText(current_.isEmpty() ? placeholder_ : current_);
  hoverEdit_->setVisible(hovered_ && !editing_);
}

void KestrunSaveableTextField::toggleEditMode() {
  editing_ = !editing_;
  if (editing_) {
    field_->setText(current_);
    rebuild();
    field_->editor()->setFocus();
  } else {
    rebuild();
  }
}

void KestrunSaveableTextField::save() {
  const QString text = field_->text();
  current_ = text;
  editing_ = false;
  rebuild();
  // After this frame, and only while still shown.
  QPointer<KestrunSaveableTextField> self(this);
  QTimer::singleShot(0, this, [self, text] {
    if (self && self->onSave_) self->onSave_(text);
  });
}

void KestrunSaveableTextField::enterEvent(QEnterEvent*) {
  hovered_ = true;
  rebuild();
}
void KestrunSaveableTextField::leaveEvent(QEvent*) {
  hovered_ = false;
  rebuild();
}
void KestrunSaveableTextField::mousePressEvent(QMouseEvent* e) {
  if (!editing_ && display_->geometry().contains(e->position().toPoint())) toggleEditMode();
}

// ---- field with save

KestrunTextFieldWithSave::KestrunTextFieldWithSave(const QString& value, std::function<void(const QString&)> onSave,
                                                   const QString& label, const QString& hint, KestrunTextFieldType type,
                                                   int minLines, bool singleLine, QWidget* parent)
    : QWidget(parent), value_(value), onSave_(std::move(onSave)), singleLine_(singleLine) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  OutlinedFieldBase::Config c;
  c.label = label;
  c.hint = hint;
  c.minLines = singleLine ? 1 : minLines;
  field_ = new KestrunDenseTextField(c);
  field_->setText(value);
  if (type == KestrunTextFieldType::number)
    field_->setInputFilter([](const QString& s) { return QString::fromStdString(filterDecimalNumberText(s.toStdString())); });
  row->addWidget(field_, 1);
  KestrunIconButton::Options o;
  o.tooltip = QStringLiteral("Save");
  saveButton_ = new KestrunIconButton(glyph::save, [this] { save(); }, o);
  saveButton_->setVisible(false);
  row->addWidget(saveButton_);
  connect(field_, &OutlinedFieldBase::textChanged, this, &KestrunTextFieldWithSave::onTextChanged);
  connect(field_, &OutlinedFieldBase::submitted, this, [this] {
    if (changed_) save();
  });
}

void KestrunTextFieldWithSave::setValue(const QString& value) {
  if (value == value_) return;
  value_ = value;
  field_->setText(value);
  changed_ = false;
  saveButton_->setVisible(false);
}

void KestrunTextFieldWithSave::onTextChanged() {
  const bool changed = field_->text() != value_;
  if (changed == changed_) return;
  changed_ = changed;
  saveButton_->setVisible(changed);
}

void KestrunTextFieldWithSave::save() {
  if (onSave_) onSave_(field_->text());
  changed_ = false;
  saveButton_->setVisible(false);
}

}  // namespace kestrun
