#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"

#include <QPainter>

#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

QFont iconFont(double size) {
  QFont f(iconFontFamily());
  f.setPixelSize(qMax(1, qRound(size)));
  f.setStyleStrategy(QFont::NoFontMerging);
  return f;
}

QString glyphText(char32_t codePoint) {
  const char32_t cp[1] = {codePoint};
  return QString::fromUcs4(cp, 1);
}

QPixmap glyphPixmap(char32_t codePoint, double size, const QColor& color, qreal dpr) {
  const int side = qMax(1, qRound(size));
  QPixmap pm(QSize(side, side) * dpr);
  pm.setDevicePixelRatio(dpr);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setFont(iconFont(size));
  p.setPen(color);
  p.drawText(QRectF(0, 0, side, side), Qt::AlignCenter, glyphText(codePoint));
  return pm;
}

QIcon glyphIcon(char32_t codePoint, double size, const QColor& color) {
  QIcon icon;
  icon.addPixmap(glyphPixmap(codePoint, size, color, 1.0));
  icon.addPixmap(glyphPixmap(codePoint, size, color, 2.0));
  return icon;
}

GlyphLabel::GlyphLabel(char32_t codePoint, double size, std::optional<QColor> color, QWidget* parent)
    : QWidget(parent), glyph_(codePoint), size_(size), color_(color) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(sizeHint());
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void GlyphLabel::setGlyph(char32_t codePoint) {
  glyph_ = codePoint;
  update();
}
void GlyphLabel::setColor(std::optional<QColor> color) {
  color_ = color;
  update();
}
void GlyphLabel::setGlyphSize(double size) {
  size_ = size;
  setFixedSize(sizeHint());
  update();
}
void GlyphLabel::setRotation(double radians) {
  rotation_ = radians;
  update();
}

QColor GlyphLabel::effectiveColor() const { return color_.value_or(argb(appTheme().iconColor)); }

QSize GlyphLabel::sizeHint() const {
  const int s = qMax(1, qRound(size_));
  return {s, s};
}

void GlyphLabel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  if (rotation_ != 0) {
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(rotation_ * 180.0 / M_PI);
    p.translate(-width() / 2.0, -height() / 2.0);
  }
  p.setFont(iconFont(size_));
  p.setPen(effectiveColor());
  p.drawText(rect(), Qt::AlignCenter, glyphText(glyph_));
}

}  // namespace kestrun
