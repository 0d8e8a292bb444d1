#include "ui/kestrun_ui_library/button/kestrun_buttons.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

QString elidedButtonLabel(const QString& label, const QFont& font, int width) {
  return QFontMetrics(font).elidedText(label, Qt::ElideRight, qMax(0, width));
}

QPainterPath bevelledRect(const QRectF& r, double c) {
  QPainterPath path;
  path.moveTo(r.left() + c, r.top());
  path.lineTo(r.right() - c, r.top());
  path.lineTo(r.right(), r.top() + c);
  path.lineTo(r.right(), r.bottom() - c);
  path.lineTo(r.right() - c, r.bottom());
  path.lineTo(r.left() + c, r.bottom());
  path.lineTo(r.left(), r.bottom() - c);
  path.lineTo(r.left(), r.top() + c);
  path.closeSubpath();
  return path;
}

// ---- base

KestrunButtonBase::KestrunButtonBase(Callback onPressed, QWidget* parent)
    : QAbstractButton(parent), onPressed_(std::move(onPressed)) {
  setAttribute(Qt::WA_Hover);
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  tracker_ = new DeviceClassTracker(this, [this](bool) {
    applyMetrics();
    updateGeometry();
    update();
  });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void KestrunButtonBase::setOnPressed(Callback onPressed) {
  onPressed_ = std::move(onPressed);
  applyMetrics();
  update();
}

bool KestrunButtonBase::isInteractive() const { return interactiveFlag_ && static_cast<bool>(onPressed_); }
void KestrunButtonBase::setInteractive(bool enabled) {
  interactiveFlag_ = enabled;
  applyMetrics();
  update();
}
bool KestrunButtonBase::isMobileLayout() const { return isMobileSize(this); }

void KestrunButtonBase::enterEvent(QEnterEvent* e) {
  hovered_ = true;
  update();
  QAbstractButton::enterEvent(e);
}
void KestrunButtonBase::leaveEvent(QEvent* e) {
  hovered_ = false;
  update();
  QAbstractButton::leaveEvent(e);
}
void KestrunButtonBase::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    setDown(true);
    e->accept();
  }
}
void KestrunButtonBase::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const bool wasDown = isDown();
  setDown(false);
  if (wasDown && rect().contains(e->position().toPoint())) trigger();
}
void KestrunButtonBase::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Space || e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
    trigger();
    return;
  }
  QAbstractButton::keyPressEvent(e);
}
void KestrunButtonBase::trigger() {
  if (!isInteractive()) return;
  emit activated();
  emit clicked(false);
  if (onPressed_) {
    auto callback = onPressed_;  // the callback may delete this button
    callback();
  }
}

// ---- labelled buttons

KestrunLabelButton::KestrunLabelButton(Kind kind, const QString& label, Callback onPressed, QWidget* parent)
    : KestrunButtonBase(std::move(onPressed), parent), kind_(kind), label_(label) {
  setText(label);
  setAccessibleName(label);
  applyMetrics();
}

KestrunOutlinedIconButton::KestrunOutlinedIconButton(char32_t glyph, const QString& label, Callback onPressed, QWidget* parent)
    : KestrunLabelButton(Kind::outlinedIcon, label, std::move(onPressed), parent) {
  setLeadingGlyph(glyph);
}
KestrunTextIconButton::KestrunTextIconButton(char32_t glyph, const QString& label, Callback onPressed, QWidget* parent)
    : KestrunLabelButton(Kind::ghostWithIcon, label, std::move(onPressed), parent) {
  setLeadingGlyph(glyph);
}

void KestrunLabelButton::setLabel(const QString& label) {
  label_ = label;
  setText(label);
  updateGeometry();
  update();
}
void KestrunLabelButton::setLeadingGlyph(std::optional<char32_t> glyph) {
  glyph_ = glyph;
  updateGeometry();
  update();
}
void KestrunLabelButton::setBackgroundColor(std::optional<QColor> c) { background_ = c; update(); }
void KestrunLabelButton::setForegroundColor(std::optional<QColor> c) { foreground_ = c; update(); }
void KestrunLabelButton::setBorderColor(std::optional<QColor> c) { border_ = c; update(); }
void KestrunLabelButton::setShrinkWrap(bool shrinkWrap) {
  shrinkWrap_ = shrinkWrap;
  applyMetrics();
}
void KestrunLabelButton::setCustomPadding(std::optional<QMarginsF> padding) {
  padding_ = padding;
  updateGeometry();
}
void KestrunLabelButton::setButtonTooltip(const QString& tooltip) {
  tooltip_ = tooltip;
  refreshTooltip();
}
void KestrunLabelButton::setEnabledFlag(bool enabled) { setInteractive(enabled); }

KestrunButtonMetricsVariant KestrunLabelButton::variant() const {
  switch (kind_) {
    case Kind::outlined: return KestrunButtonMetricsVariant::outlined;
    case Kind::outlinedIcon: return KestrunButtonMetricsVariant::outlinedWithIcon;
    case Kind::destructive: return KestrunButtonMetricsVariant::destructive;
    default: return KestrunButtonMetricsVariant::primary;
  }
}

KestrunButtonMetrics KestrunLabelButton::metrics() const {
  return KestrunButtonMetrics::forDeviceClass(deviceClassOf(this), variant());
}

bool KestrunLabelButton::looksDisabled() const { return kind_ == Kind::primary && !isInteractive(); }

void KestrunLabelButton::refreshTooltip() {
  // Only the primary button hides its tooltip when switched off; no labelled button shows one off the desktop.
  const bool show = !tooltip_.isEmpty() && metrics().showTooltips && (kind_ != Kind::primary || interactiveFlag_);
  setToolTip(show ? tooltip_ : QString());
}

void KestrunLabelButton::applyMetrics() {
  const bool fill = kind_ == Kind::destructive || (kind_ == Kind::primary && !shrinkWrap_);
  setSizePolicy(fill ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedHeight(static_cast<int>(metrics().height));
  refreshTooltip();
  updateGeometry();
}

QColor KestrunLabelButton::labelColor() const {
  const AppTheme& t = appTheme();
  switch (kind_) {
    case Kind::primary: return foreground_.value_or(argb(t.isDark() ? 0xFF000000 : 0xFFFFFFFF));
    case Kind::destructive: return argb(0xFFFFFFFF);
    case Kind::ghost:
    case Kind::ghostWithIcon: return argb(t.text.labelSmall.color);
    case Kind::outlined:
    case Kind::outlinedIcon: return argb(t.scheme.onSurface);
  }
  return argb(t.scheme.onSurface);
}

QSize KestrunLabelButton::sizeHint() const {
  const KestrunButtonMetrics m = metrics();
  const QFont f = appTheme().text.labelSmall.withSize(m.fontSize).withWeight(600).font();
  const QMarginsF pad = padding_.value_or(QMarginsF(m.paddingHorizontal, m.paddingVertical, m.paddingHorizontal, m.paddingVertical));
  double w = QFontMetricsF(f).horizontalAdvance(label_) + pad.left() + pad.right();
  if (glyph_) w += m.iconSize + (label_.isEmpty() ? 0 : 8);
  return {static_cast<int>(std::ceil(w)), static_cast<int>(m.height)};
}

QSize KestrunLabelButton::minimumSizeHint() const {
  return {static_cast<int>(metrics().paddingHorizontal * 2 + 8), static_cast<int>(metrics().height)};
}

void KestrunLabelButton::paintEvent(QPaintEvent*) {
  const AppTheme& t = appTheme();
  const KitTheme& kit = kitTheme();
  const KestrunButtonMetrics m = metrics();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (looksDisabled()) p.setOpacity(0.5);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const bool pressed = isDown();
  switch (kind_) {
    case Kind::primary: {
      QColor fill = background_.value_or(argb(kit.primary));
      if (isInteractive() && (hovered_ || pressed)) fill = fill.lighter(t.isDark() ? 90 : 130);
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawRoundedRect(r, kit.radius, kit.radius);
      break;
    }
    case Kind::destructive: {
      QColor fill = argb(kit.destructive);
      if (hovered_ || pressed) fill = fill.darker(110);
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawRoundedRect(r, kit.radius, kit.radius);
      break;
    }
    case Kind::ghost:
    case Kind::ghostWithIcon:
      if (hovered_ || pressed) {
        p.setPen(Qt::NoPen);
        p.setBrush(argb(kit.accent));
        p.drawRoundedRect(r, kit.radius, kit.radius);
      }
      break;
    case Kind::outlined:
    case Kind::outlinedIcon: {
      const QColor border = border_.value_or(withOpacity(argb(t.scheme.onSurface), 0.8));
      p.setPen(QPen(border, 1));
      p.setBrush((hovered_ || pressed) && hasOnPressed() ? QBrush(argb(t.hoverColor)) : Qt::NoBrush);
      p.drawRoundedRect(r, 8, 8);
      break;
    }
  }
  const QFont f = t.text.labelSmall.withSize(m.fontSize).withWeight(600).font();
  const QMarginsF pad = padding_.value_or(QMarginsF(m.paddingHorizontal, m.paddingVertical, m.paddingHorizontal, m.paddingVertical));
  const QRectF content = QRectF(rect()).marginsRemoved(QMarginsF(pad.left(), 0, pad.right(), 0));
  const QColor fg = labelColor();
  double iconW = glyph_ ? m.iconSize + (label_.isEmpty() ? 0 : 8) : 0;
  const double textAvail = content.width() - iconW;
  const QString text = elidedButtonLabel(label_, f, static_cast<int>(textAvail));
  const double textW = QFontMetricsF(f).horizontalAdvance(text);
  double x = content.left() + (content.width() - (iconW + textW)) / 2;
  if (glyph_) {
    const QColor iconColor = kind_ == Kind::ghostWithIcon ? argb(kit.foreground) : (kind_ == Kind::destructive ? argb(kit.destructiveForeground) : fg);
    p.setFont(iconFont(m.iconSize));
    p.setPen(iconColor);
    p.drawText(QRectF(x, 0, m.iconSize, height()), Qt::AlignCenter, glyphText(*glyph_));
    x += iconW;
  }
  p.setFont(f);
  p.setPen(fg);
  p.drawText(QRectF(x, 0, textW + 1, height()), Qt::AlignVCenter | Qt::AlignLeft, text);
}

// ---- icon button

KestrunIconButton::KestrunIconButton(char32_t glyph, Callback onPressed, Options options, QWidget* parent)
    : KestrunButtonBase(std::move(onPressed), parent), glyph_(glyph), options_(std::move(options)) {
  interactiveFlag_ = options_.enabled;
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  applyMetrics();
}

void KestrunIconButton::setGlyph(char32_t glyph) {
  glyph_ = glyph;
  update();
}
void KestrunIconButton::setIconEnabled(bool enabled) {
  options_.enabled = enabled;
  setInteractive(enabled);
}

KestrunIconButtonMetrics KestrunIconButton::metrics() const {
  return KestrunIconButtonMetrics::forDeviceClass(deviceClassOf(this), options_.size);
}

QColor KestrunIconButton::iconColor() const {
  const ColorScheme& s = appTheme().scheme;
  if (!options_.enabled) return withOpacity(argb(s.onSurface), 0.5);
  if (options_.color) return *options_.color;
  return argb(options_.destructive ? s.error : s.onSurface);
}

QString KestrunIconButton::effectiveTooltip() const {
  return options_.enabled && !isMobileSize(this) ? options_.tooltip : QString();
}

void KestrunIconButton::applyMetrics() {
  setToolTip(effectiveTooltip());
  const QString semantics = options_.semanticsLabel.isEmpty() ? options_.tooltip : options_.semanticsLabel;
  setAccessibleName(semantics);
  if (!options_.borderless && !options_.enabled) setCursor(Qt::ArrowCursor);
  else setCursor(Qt::PointingHandCursor);
  const QSize s = sizeHint();
  setFixedSize(s);
}

QSize KestrunIconButton::sizeHint() const {
  const auto m = metrics();
  if (!options_.borderless) return {static_cast<int>(m.boxSize), static_cast<int>(m.boxSize)};
  const int side = static_cast<int>(std::ceil(qMax(m.iconSize + 2 * m.padding, m.boxSize)));
  return {side, side};
}

void KestrunIconButton::paintEvent(QPaintEvent*) {
  const auto m = metrics();
  const AppTheme& t = appTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const QColor color = iconColor();
  if (options_.enabled && (hovered_ || isDown())) {
    p.setPen(Qt::NoPen);
    p.setBrush(options_.destructive ? withOpacity(argb(t.scheme.error), 0.1) : argb(t.focusColor));
    p.drawRoundedRect(r, 6, 6);
  }
  if (!options_.borderless) {
    p.setPen(QPen(withOpacity(color, 0.2 * color.alphaF()), 1));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(r, 6, 6);
  }
  p.setFont(iconFont(m.iconSize));
  p.setPen(color);
  p.drawText(rect(), Qt::AlignCenter, glyphText(glyph_));
}

// ---- adaptive icon button

KestrunAdaptiveIconButton::KestrunAdaptiveIconButton(char32_t glyph, Callback onPressed, const QString& tooltip,
                                                     std::optional<QColor> color, double iconSize, QWidget* parent)
    : KestrunButtonBase(std::move(onPressed), parent), glyph_(glyph), color_(color), iconSize_(iconSize) {
  if (!tooltip.isEmpty()) {
    setToolTip(tooltip);
    setAccessibleName(tooltip);
  }
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize KestrunAdaptiveIconButton::sizeHint() const {
  const int side = qMax(44, static_cast<int>(std::ceil(iconSize_)));
  return {side, side};
}

void KestrunAdaptiveIconButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (hovered_ || isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(argb(appTheme().hoverColor));
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  }
  p.setFont(iconFont(iconSize_));
  p.setPen(color_.value_or(argb(appTheme().iconColor)));
  p.drawText(rect(), Qt::AlignCenter, glyphText(glyph_));
}

// ---- material text button

MaterialTextButton::MaterialTextButton(const QString& label, Callback onPressed, std::optional<QColor> textColor,
                                       QWidget* parent)
    : KestrunButtonBase(std::move(onPressed), parent), label_(label), textColor_(textColor) {
  setText(label);
  setAccessibleName(label);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize MaterialTextButton::sizeHint() const {
  const QFont f = appTheme().text.labelLarge.font();
  return {static_cast<int>(std::ceil(QFontMetricsF(f).horizontalAdvance(label_))) + 24, 36};
}

void MaterialTextButton::paintEvent(QPaintEvent*) {
  const AppTheme& t = appTheme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (hovered_ || isDown()) {
    p.setPen(Qt::NoPen);
    p.setBrush(argb(t.hoverColor));
    p.drawPath(bevelledRect(QRectF(rect()), 2));
  }
  p.setFont(t.text.labelLarge.font());
  p.setPen(textColor_.value_or(argb(t.isDark() ? 0xFFFFFFFF : 0xFF000000)));
  p.drawText(rect(), Qt::AlignCenter, label_);
}

}  // namespace kestrun
