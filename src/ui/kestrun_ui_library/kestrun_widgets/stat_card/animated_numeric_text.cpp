#include "ui/kestrun_ui_library/kestrun_widgets/stat_card/animated_numeric_text.h"

#include <QEasingCurve>
#include <QFontMetricsF>
#include <QPainter>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

AnimatedNumericText::AnimatedNumericText(const QString& text, std::function<TextStyle()> style, QWidget* parent)
    : QWidget(parent), text_(text), previous_(text), style_(std::move(style)), animation_(new QVariantAnimation(this)) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  animation_->setStartValue(0.0);
  animation_->setEndValue(1.0);
  animation_->setEasingCurve(QEasingCurve::OutCubic);
  connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) { setProgress(v.toDouble()); });
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
    updateGeometry();
    update();
  });
  setAccessibleName(text);
}

QFont AnimatedNumericText::font() const { return style_().font(); }

// Digits all take the widest digit's advance, so a changing number keeps its width and its places.
double AnimatedNumericText::advanceOf(QChar c) const {
  const QFontMetricsF fm(font());
  if (!c.isDigit()) return fm.horizontalAdvance(c);
  double widest = 0;
  for (char d = '0'; d <= '9'; ++d) widest = std::max(widest, fm.horizontalAdvance(QChar(d)));
  return widest;
}

void AnimatedNumericText::setText(const QString& text) {
  if (text == text_) return;
  previous_ = progress_ < 1 ? previous_ : text_;
  text_ = text;
  setAccessibleName(text);
  updateGeometry();
  animation_->stop();
  animation_->setDuration(shouldReduceMotion(this) ? 0 : kDurationMs);
  progress_ = 0;
  animation_->start();
  update();
}

void AnimatedNumericText::setMaxTextHeight(double height) {
  maxTextHeight_ = height;
  updateGeometry();
  update();
}

bool AnimatedNumericText::isAnimating() const { return animation_->state() == QAbstractAnimation::Running; }

void AnimatedNumericText::setProgress(double t) {
  progress_ = std::clamp(t, 0.0, 1.0);
  update();
}

QSizeF AnimatedNumericText::naturalSize(const QString& text) const {
  double width = 0;
  for (QChar c : text) width += advanceOf(c);
  return {width, QFontMetricsF(font()).height()};
}

double AnimatedNumericText::fitScale() const {
  const QSizeF n = naturalSize(text_);
  if (n.width() <= 0 || n.height() <= 0) return 1;
  return std::min({1.0, width() / n.width(), std::min<double>(height(), maxTextHeight_) / n.height()});
}

QSize AnimatedNumericText::sizeHint() const {
  const QSizeF n = naturalSize(text_);
  const double scale = n.height() > 0 ? std::min(1.0, maxTextHeight_ / n.height()) : 1;
  return {static_cast<int>(std::ceil(n.width() * scale)), static_cast<int>(std::ceil(n.height() * scale))};
}

void AnimatedNumericText::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont f = font();
  const QColor color = argb(style_().color);
  p.setFont(f);
  const QSizeF n = naturalSize(text_);
  const double scale = fitScale();
  p.translate((width() - n.width() * scale) / 2, (height() - n.height() * scale) / 2);
  p.scale(scale, scale);
  p.setClipRect(QRectF(-n.width(), 0, n.width() * 3, n.height()));
  // Characters matched from the right end; each keeps its own advance in the new text.
  double x = n.width();
  const qsizetype count = std::max(text_.size(), previous_.size());
  for (qsizetype k = 1; k <= count; ++k) {
    const QChar now = k <= text_.size() ? text_[text_.size() - k] : QChar();
    const QChar before = k <= previous_.size() ? previous_[previous_.size() - k] : QChar();
    const double advance = now.isNull() ? 0 : advanceOf(now);
    x -= advance;
    if (now == before || progress_ >= 1) {
      if (!now.isNull()) {
        p.setPen(color);
        p.drawText(QRectF(x, 0, advance, n.height()), Qt::AlignHCenter | Qt::AlignTop, QString(now));
      }
      continue;
    }
    const double shift = n.height() * progress_;
    if (!before.isNull()) {
      const double w = advanceOf(before);
      p.setPen(withOpacity(color, color.alphaF() * (1 - progress_)));
      p.drawText(QRectF(x + advance - w, -shift, w, n.height()), Qt::AlignHCenter | Qt::AlignTop, QString(before));
    }
    if (!now.isNull()) {
      p.setPen(withOpacity(color, color.alphaF() * progress_));
      p.drawText(QRectF(x, n.height() - shift, advance, n.height()), Qt::AlignHCenter | Qt::AlignTop, QString(now));
    }
  }
}

}  // namespace kestrun
