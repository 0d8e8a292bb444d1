#include "ui/kestrun_ui_library/common/surface_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

SurfaceStyle bottomSheetSurfaceStyle(double radius) {
  SurfaceStyle s;
  s.fill = argb(appTheme().scheme.surface);
  s.radius = radius;
  s.topCornersOnly = true;
  return s;
}

QPainterPath roundedSurfacePath(const QRectF& r, double radius, bool topCornersOnly) {
  QPainterPath path;
  if (!topCornersOnly) {
    path.addRoundedRect(r, radius, radius);
    return path;
  }
  path.moveTo(r.left(), r.bottom());
  path.lineTo(r.left(), r.top() + radius);
  path.arcTo(QRectF(r.left(), r.top(), 2 * radius, 2 * radius), 180, -90);
  path.lineTo(r.right() - radius, r.top());
  path.arcTo(QRectF(r.right() - 2 * radius, r.top(), 2 * radius, 2 * radius), 90, -90);
  path.lineTo(r.right(), r.bottom());
  path.closeSubpath();
  return path;
}

SurfaceFrame::SurfaceFrame(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground, false);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void SurfaceFrame::setStyleResolver(std::function<SurfaceStyle()> resolver) {
  resolver_ = std::move(resolver);
  update();
}
void SurfaceFrame::setSurfaceStyle(const SurfaceStyle& style) {
  resolver_ = nullptr;
  style_ = style;
  update();
}
SurfaceStyle SurfaceFrame::surfaceStyle() const { return resolver_ ? resolver_() : style_; }

void SurfaceFrame::paintEvent(QPaintEvent*) {
  const SurfaceStyle s = surfaceStyle();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const double inset = s.borderWidth / 2;
  const QPainterPath path =
      roundedSurfacePath(QRectF(rect()).adjusted(inset, inset, -inset, -inset), s.radius, s.topCornersOnly);
  if (s.elevation > 0) {
    for (int i = 1; i <= 3; ++i) {
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 0, 0, 10));
      p.drawPath(path.translated(0, i * s.elevation / 3.0));
    }
  }
  p.setPen(s.borderWidth > 0 ? QPen(s.border, s.borderWidth) : Qt::NoPen);
  p.setBrush(s.fill);
  p.drawPath(path);
}

SurfaceFrame* kestrunDivider(std::function<QColor()> color) {
  auto* d = new SurfaceFrame();
  d->setFixedHeight(1);
  d->setStyleResolver([color = std::move(color)] {
    SurfaceStyle s;
    s.fill = color ? color() : argb(appTheme().dividerColor);
    return s;
  });
  return d;
}

ThemedLabel::ThemedLabel(const QString& text, std::function<TextStyle()> style, QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)), style_(std::move(style)), text_(text) {
  auto* l = new QHBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(label_);
  label_->setTextFormat(Qt::PlainText);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, &ThemedLabel::refresh);
  refresh();
}

QString ThemedLabel::text() const { return text_; }
void ThemedLabel::setText(const QString& text) {
  text_ = text;
  refresh();
}
void ThemedLabel::setAlignment(Qt::Alignment a) { label_->setAlignment(a); }
void ThemedLabel::setWordWrap(bool wrap) { label_->setWordWrap(wrap); }

void ThemedLabel::refresh() {
  const TextStyle s = style_();
  label_->setFont(s.font());
  QPalette pal = label_->palette();
  pal.setColor(QPalette::WindowText, argb(s.color));
  label_->setPalette(pal);
  if (elide_) {
    label_->setText(QFontMetrics(s.font()).elidedText(text_, Qt::ElideRight, qMax(0, width())));
    label_->setToolTip(text_);
    label_->setMinimumWidth(1);
    label_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  } else {
    label_->setText(text_);
  }
}

void ThemedLabel::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (elide_) refresh();
}

}  // namespace kestrun
