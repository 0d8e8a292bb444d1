#include "ui/features/agent/widgets/input/agent_chat_input_widget.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <cmath>
#include <numbers>

#include "core/kernel/guarded_zone.h"
#include "ui/features/agent/widgets/input/agent_attachment_chip.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/layout/flow_layout.h"
#include "ui/kestrun_ui_library/loading_indicator/loading_indicators.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/utils/app_device_class.h"

namespace kestrun {
namespace {

QColor accentColor() { return argb(aiAccentColor(ThemeManager::instance().brightness())); }

QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                          static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

// The round send and cancel buttons of the toolbar.
class ComposerRoundButton : public QAbstractButton {
 public:
  ComposerRoundButton(const QString& tooltip, QWidget* parent = nullptr) : QAbstractButton(parent) {
    setToolTip(tooltip);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
  }
  void setLook(double diameter, QColor fill, QColor iconColor, char32_t glyph, double iconSize, bool spinner,
               double spinnerSize) {
    setFixedSize(qRound(diameter), qRound(diameter));
    fill_ = fill;
    iconColor_ = iconColor;
    glyph_ = glyph;
    iconSize_ = iconSize;
    if (spinner && !spinner_) {
      spinner_ = new KestrunSpinner(KestrunSpinnerSize::medium, 2.0, iconColor, this);
    }
    if (spinner_) {
      spinner_->setVisible(spinner);
      spinner_->setFixedSize(qRound(spinnerSize), qRound(spinnerSize));
      spinner_->move((width() - spinner_->width()) / 2, (height() - spinner_->height()) / 2);
    }
    update();
  }
  bool showsSpinner() const { return spinner_ && spinner_->isVisibleTo(this); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(fill_);
    p.drawEllipse(QRectF(rect()));
    if (showsSpinner()) return;
    const double s = iconSize_;
    p.drawPixmap(QPointF((width() - s) / 2, (height() - s) / 2), glyphPixmap(glyph_, s, iconColor_, devicePixelRatioF()));
  }

 private:
  QColor fill_, iconColor_;
  char32_t glyph_ = 0;
  double iconSize_ = 18;
  KestrunSpinner* spinner_ = nullptr;
};

// The attach chip: an inverted small box with the paperclip.
class ComposerAttachChip : public QAbstractButton {
 public:
  explicit ComposerAttachChip(bool mobile, QWidget* parent = nullptr) : QAbstractButton(parent), mobile_(mobile) {
    setObjectName(QStringLiteral("attachChip"));
    setToolTip(QStringLiteral("Attach data to message"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    const int icon = mobile ? 18 : 16;
    setFixedSize(icon + (mobile ? 16 : 12), icon + (mobile ? 8 : 4));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const bool dark = ThemeManager::instance().isDark();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(dark ? Qt::white : Qt::black);
    p.drawRoundedRect(QRectF(rect()), 4, 4);
    const double s = mobile_ ? 18 : 16;
    p.drawPixmap(QPointF((width() - s) / 2, (height() - s) / 2),
                 glyphPixmap(glyph::paperclip, s, dark ? Qt::black : Qt::white, devicePixelRatioF()));
  }

 private:
  bool mobile_;
};

ComposerRoundButton* roundButton(QWidget* w) { return static_cast<ComposerRoundButton*>(w); }

}  // namespace

int AgentChatInputWidget::composerOuterInset(const QWidget* context) { return isAppMobileSize(context) ? 12 : 8; }

AgentChatInputWidget* AgentChatInputWidget::of(const QWidget* place) {
  for (QWidget* w = const_cast<QWidget*>(place); w; w = w->parentWidget())
    if (auto* input = qobject_cast<AgentChatInputWidget*>(w)) return input;
  return nullptr;
}

AgentChatInputWidget::AgentChatInputWidget(AgentChatInputOptions options, QWidget* parent)
    : QWidget(parent),
      o_(std::move(options)),
      body_(new QWidget(this)),
      fieldBox_(new QWidget(body_)),
      field_(new QPlainTextEdit(fieldBox_)),
      inFieldCancel_(new ComposerRoundButton(QStringLiteral("Cancel request"), fieldBox_)),
      toolbar_(new QWidget(body_)),
      chipArea_(new QWidget(toolbar_)),
      chips_(nullptr),
      cancel_(new ComposerRoundButton(QStringLiteral("Cancel request"), toolbar_)),
      send_(new ComposerRoundButton(QStringLiteral("Send message"), toolbar_)),
      ring_(new QVariantAnimation(this)),
      breathing_(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("agentChatInput"));
  setAttribute(Qt::WA_TranslucentBackground);
  const int inset = composerOuterInset(parent ? parent : this);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(inset, inset, inset, inset);
  outer->addWidget(body_);

  auto* column = new QVBoxLayout(body_);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(fieldBox_);
  column->addWidget(toolbar_);

  auto* fieldRow = new QHBoxLayout(fieldBox_);
  fieldRow->setSpacing(0);
  fieldRow->addWidget(field_);
  field_->setObjectName(QStringLiteral("composerField"));
  field_->setFrameShape(QFrame::NoFrame);
  field_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  field_->setTabChangesFocus(true);
  field_->document()->setDocumentMargin(0);
  field_->viewport()->setAutoFillBackground(false);
  field_->setStyleSheet(QStringLiteral("QPlainTextEdit { background: transparent; border: none; }"));
  field_->installEventFilter(this);
  fieldBox_->installEventFilter(this);
  inFieldCancel_->hide();

  auto* toolbarRow = new QHBoxLayout(toolbar_);
  toolbarRow->setSpacing(8);
  const bool mobileChips = isAppMobileSize(parent ? parent : this);
  chips_ = new FlowLayout(chipArea_, 0, mobileChips ? 6 : 8, mobileChips ? 6 : 4);
  toolbarRow->addWidget(chipArea_, 1, Qt::AlignBottom);
  toolbarRow->addWidget(cancel_, 0, Qt::AlignBottom);
  toolbarRow->addWidget(send_, 0, Qt::AlignBottom);
  QSizePolicy keep = send_->sizePolicy();
  keep.setRetainSizeWhenHidden(true);
  send_->setSizePolicy(keep);
  cancel_->setObjectName(QStringLiteral("cancelRequest"));
  send_->setObjectName(QStringLiteral("sendMessage"));
  inFieldCancel_->setObjectName(QStringLiteral("cancelRequestInField"));

  auto cancel = [this] {
    runGuarded([this] {
      if (o_.onCancel) o_.onCancel();
    });
  };
  connect(roundButton(cancel_), &QAbstractButton::clicked, this, cancel);
  connect(roundButton(inFieldCancel_), &QAbstractButton::clicked, this, cancel);
  connect(roundButton(send_), &QAbstractButton::clicked, this, [this] { runGuarded([this] { sendMessage(); }); });
  connect(field_, &QPlainTextEdit::textChanged, this, [this] { refresh(); });

  ring_->setDuration(260);
  ring_->setStartValue(0.0);
  ring_->setEndValue(1.0);
  connect(ring_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    focus_ = v.toDouble();
    update();
  });
  breathing_->setDuration(4000);
  breathing_->setStartValue(0.0);
  breathing_->setEndValue(1.0);
  breathing_->setLoopCount(-1);
  connect(breathing_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
    breath_ = v.toDouble();
    update();
  });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] { refresh(); });

  rebuildChips();
  refresh();
  if (o_.autofocus) field_->setFocus();
}

AgentChatInputWidget::~AgentChatInputWidget() = default;

void AgentChatInputWidget::setOptions(AgentChatInputOptions options) {
  o_ = std::move(options);
  rebuildChips();
  refresh();
}

QString AgentChatInputWidget::draftText() const { return field_->toPlainText(); }

void AgentChatInputWidget::setDraftText(const QString& text) {
  field_->setPlainText(text);
  QTextCursor c = field_->textCursor();
  c.movePosition(QTextCursor::End);
  field_->setTextCursor(c);
}

void AgentChatInputWidget::injectText(const QString& text) {
  const QString draft = draftText();
  setDraftText(draft.isEmpty() ? text : draft + QLatin1Char(' ') + text);
  field_->setFocus();
}

bool AgentChatInputWidget::canSend() const {
  return o_.isEnabled && !o_.isProcessing && !draftText().trimmed().isEmpty();
}

void AgentChatInputWidget::sendMessage() {
  const QString text = draftText().trimmed();
  if (text.isEmpty() || !o_.isEnabled || o_.isProcessing) return;
  if (o_.onSendMessage) o_.onSendMessage(text);
  field_->clear();
  if (isAppMobileSize(this)) field_->clearFocus();
}

bool AgentChatInputWidget::isToolbarCollapsed() const {
  return isAppMobileSize(this) && !focused_ && draftText().trimmed().isEmpty() && o_.attachments.empty();
}

std::vector<QWidget*> AgentChatInputWidget::attachmentChips() const {
  std::vector<QWidget*> out;
  for (auto* chip : chipArea_->findChildren<AgentAttachmentChip*>(Qt::FindDirectChildrenOnly)) out.push_back(chip);
  return out;
}

void AgentChatInputWidget::rebuildChips() {
  while (QLayoutItem* item = chips_->takeAt(0)) {
    if (QWidget* w = item->widget()) w->deleteLater();
    delete item;
  }
  attach_ = nullptr;
  const bool mobile = isAppMobileSize(this);
  if (o_.onAttachPressed) {
    auto* chip = new ComposerAttachChip(mobile, chipArea_);
    connect(chip, &QAbstractButton::clicked, this, [this] {
      runGuarded([this] {
        if (o_.onAttachPressed) o_.onAttachPressed();
      });
    });
    chips_->addWidget(chip);
    attach_ = chip;
  }
  for (const auto& attachment : o_.attachments) {
    const std::string id = attachment->id();
    auto* chip = new AgentAttachmentChip(
        attachment,
        [this, id] {
          if (o_.onAttachmentRemoved) o_.onAttachmentRemoved(id);
        },
        true, std::nullopt, chipArea_);
    chips_->addWidget(chip);
  }
  chipArea_->updateGeometry();
}

void AgentChatInputWidget::refresh() {
  const AppTheme& t = appTheme();
  const bool mobile = isAppMobileSize(this);
  const bool dark = t.isDark();
  const bool hasText = !draftText().trimmed().isEmpty();
  const bool collapsed = isToolbarCollapsed();
  const bool inFieldCancel = collapsed && o_.isProcessing && o_.onCancel;

  field_->setEnabled(o_.isEnabled && !o_.isProcessing);
  field_->setPlaceholderText(o_.hintText);
  QFont font = t.text.bodyMedium.font();
  font.setPixelSize(mobile ? 15 : 12);
  field_->setFont(font);
  updateFieldHeight();
  QPalette pal = field_->palette();
  pal.setColor(QPalette::Text, argb(t.scheme.onSurface));
  pal.setColor(QPalette::PlaceholderText, withOpacity(argb(t.scheme.onSurface), 0.5));
  field_->setPalette(pal);

  const double trailing = o_.trailingOverlayWidth.value_or(inFieldCancel ? 52 : 0);
  const int vertical = mobile ? (collapsed ? 12 : 16) : 14;
  fieldBox_->layout()->setContentsMargins(16, vertical, 16 + qRound(trailing), vertical);

  const double diameter = mobile ? 38 : 30;
  const bool pressable = canSend();
  const QColor sendFill = pressable ? accentColor() : withOpacity(argb(t.scheme.outline), 0.3);
  const QColor sendIcon = pressable ? (dark ? QColor(Qt::black) : QColor(Qt::white)) : withOpacity(argb(t.scheme.onSurface), 0.5);
  roundButton(send_)->setLook(diameter, sendFill, sendIcon, glyph::arrowUp, mobile ? 20 : 18,
                              o_.isProcessing && o_.showProcessingSpinner, mobile ? 18 : 14);
  send_->setEnabled(pressable);
  send_->setVisible(hasText || o_.isProcessing);
  for (QWidget* c : {cancel_, inFieldCancel_})
    roundButton(c)->setLook(diameter, argb(t.scheme.error), argb(t.scheme.onError), glyph::close, mobile ? 20 : 18,
                            false, 0);
  cancel_->setVisible(o_.isProcessing && o_.onCancel && !collapsed);
  inFieldCancel_->setVisible(inFieldCancel);

  auto* toolbarRow = static_cast<QHBoxLayout*>(toolbar_->layout());
  toolbarRow->setContentsMargins(16, o_.useBorderlessStyle ? 2 : 0, mobile ? 12 : 8, mobile ? 12 : 8);
  toolbar_->setVisible(!collapsed);
  update();
}

// One to three lines of the wrapped draft (or hint); more scroll inside the field.
void AgentChatInputWidget::updateFieldHeight() {
  const QFontMetrics fm(field_->font());
  const int width = qMax(1, field_->viewport()->width() - 2);
  // An empty field is as tall as its hint.
  const QString text = !draftText().isEmpty() ? draftText() : (o_.hintText.isEmpty() ? QStringLiteral(" ") : o_.hintText);
  const QRect wrapped = fm.boundingRect(QRect(0, 0, width, 100000), Qt::TextWordWrap, text);
  const int textLines = qMax(1, (wrapped.height() + fm.lineSpacing() / 2) / fm.lineSpacing());
  const int lines = qMin(textLines, 3);
  field_->setVerticalScrollBarPolicy(textLines > 3 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  field_->setFixedHeight(lines * fm.lineSpacing() + 4);
}

void AgentChatInputWidget::setFocused(bool focused) {
  if (focused == focused_) return;
  focused_ = focused;
  ring_->stop();
  ring_->setStartValue(focus_);
  ring_->setEndValue(focused ? 1.0 : 0.0);
  ring_->start();
  if (focused) {
    breathing_->start();
  } else {
    breathing_->stop();
  }
  refresh();
}

bool AgentChatInputWidget::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_) {
    if (event->type() == QEvent::FocusIn) setFocused(true);
    if (event->type() == QEvent::FocusOut) setFocused(false);
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
      if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        runGuarded([this] { sendMessage(); });
        return true;
      }
    }
  }
  if (watched == field_ && event->type() == QEvent::Resize) updateFieldHeight();
  if (watched == fieldBox_ && event->type() == QEvent::Resize) {
    const QSize s = inFieldCancel_->size();
    inFieldCancel_->move(fieldBox_->width() - 14 - s.width(), (fieldBox_->height() - s.height()) / 2);
  }
  return QWidget::eventFilter(watched, event);
}

bool AgentChatInputWidget::drawsRing() const { return !(o_.useBorderlessStyle && !o_.inputBorderColor); }

QColor AgentChatInputWidget::fillColor(double t) const {
  if (o_.inputContainerColor) return *o_.inputContainerColor;
  const AppTheme& theme = appTheme();
  if (!theme.isDark()) return Qt::white;
  return mix(withOpacity(argb(theme.scheme.surfaceContainerHigh), 0.92),
             withOpacity(argb(theme.scheme.surfaceContainerHighest), 0.95), t);
}

QColor AgentChatInputWidget::borderColor(double t) const {
  const QColor unfocused = o_.inputBorderColor.value_or(withOpacity(argb(appTheme().scheme.outline), 0.28));
  return mix(unfocused, withOpacity(accentColor(), 0.9), t);
}

void AgentChatInputWidget::paintEvent(QPaintEvent*) {
  const QRectF box = QRectF(body_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (!drawsRing()) {
    p.setPen(Qt::NoPen);
    p.setBrush(fillColor(0));
    p.drawRoundedRect(box, 18, 18);
    return;
  }
  const double t = focus_;
  const double radius = o_.useBorderlessStyle ? 18 : 12;
  if (t > 0.001) {
    // A soft glow below the box: rings of falling opacity out to the blur radius.
    const double opacity =
        qBound(0.0, 0.34 * t * (1 + 0.18 * std::sin(2 * std::numbers::pi * breath_)), 1.0);
    const double blur = 16 + 6 * t;
    constexpr int steps = 8;
    p.setPen(Qt::NoPen);
    for (int i = steps; i >= 1; --i) {
      const double grow = t + blur * i / steps / 2;
      p.setBrush(withOpacity(accentColor(), opacity / steps * (1.0 - double(i - 1) / steps)));
      p.drawRoundedRect(box.adjusted(-grow, -grow + 6, grow, grow + 6), radius + grow, radius + grow);
    }
  }
  p.setBrush(fillColor(t));
  p.setPen(QPen(borderColor(t), 1 + 0.5 * t));
  p.drawRoundedRect(box, radius, radius);
}

}  // namespace kestrun
