#include "ui/kestrun_ui_library/kestrun_widgets/session_map/map_controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/data_display/small_data_pieces.h"

namespace kestrun {
namespace {

constexpr char32_t kZoomIn = 0xE1B6;
constexpr char32_t kZoomOut = 0xE1B7;
constexpr char32_t kFullScreen = 0xE112;  // maximize

QPainterPath roundedPath(const QRectF& r, MapCorners c, double radius) {
  QPainterPath path;
  const double tl = c.topLeft ? radius : 0, tr = c.topRight ? radius : 0;
  const double bl = c.bottomLeft ? radius : 0, br = c.bottomRight ? radius : 0;
  path.moveTo(r.left() + tl, r.top());
  path.lineTo(r.right() - tr, r.top());
  if (tr > 0) path.quadTo(r.topRight(), QPointF(r.right(), r.top() + tr));
  path.lineTo(r.right(), r.bottom() - br);
  if (br > 0) path.quadTo(r.bottomRight(), QPointF(r.right() - br, r.bottom()));
  path.lineTo(r.left() + bl, r.bottom());
  if (bl > 0) path.quadTo(r.bottomLeft(), QPointF(r.left(), r.bottom() - bl));
  path.lineTo(r.left(), r.top() + tl);
  if (tl > 0) path.quadTo(r.topLeft(), QPointF(r.left() + tl, r.top()));
  path.closeSubpath();
  return path;
}

void paintDarkFrame(QWidget* w) {
  QPainter p(w);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(w->rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  p.setPen(QPen(QColor(255, 255, 255, static_cast<int>(0.12 * 255)), 1));
  p.setBrush(QColor(0, 0, 0, static_cast<int>(0.6 * 255)));
  p.drawRoundedRect(r, 8, 8);
}

}  // namespace

MapControlContainer::MapControlContainer(QWidget* child, QWidget* parent) : MapControlContainer(std::vector<QWidget*>{child}, parent) {}

MapControlContainer::MapControlContainer(const std::vector<QWidget*>& row, QWidget* parent) : QWidget(parent) {
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  for (QWidget* w : row) layout->addWidget(w);
  setAttribute(Qt::WA_TranslucentBackground);
}

void MapControlContainer::paintEvent(QPaintEvent*) { paintDarkFrame(this); }

MapControlButton::MapControlButton(char32_t icon, std::function<void()> onTap, const QString& tooltip, MapCorners corners,
                                   QWidget* parent)
    : QWidget(parent), icon_(icon), onTap_(std::move(onTap)), corners_(corners) {
  setFixedSize(32, 32);
  setToolTip(tooltip);
  if (onTap_) setCursor(Qt::PointingHandCursor);
}

void MapControlButton::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  if (pressed_ && onTap_) {
    p.setClipPath(roundedPath(rect(), corners_, 8));
    p.fillRect(rect(), QColor(255, 255, 255, 40));
  }
  const QColor color = iconColor_ == QColor(Qt::white) ? withOpacity(Qt::white, iconOpacity()) : iconColor_;
  const QPixmap icon = glyphPixmap(icon_, iconSize_, color, devicePixelRatioF());
  p.drawPixmap(QPointF((width() - iconSize_) / 2.0, (height() - iconSize_) / 2.0), icon);
}

void MapControlButton::setIconColor(QColor color, double size) {
  iconColor_ = std::move(color);
  iconSize_ = size;
  corners_ = {};
  update();
}

void MapControlButton::mousePressEvent(QMouseEvent* e) {
  pressed_ = true;
  update();
  e->accept();
}

void MapControlButton::mouseReleaseEvent(QMouseEvent* e) {
  const bool inside = rect().contains(e->position().toPoint());
  pressed_ = false;
  update();
  e->accept();
  if (inside && onTap_) onTap_();
}

MapControlDivider::MapControlDivider(QWidget* parent) : QWidget(parent) { setFixedSize(1, 32); }

void MapControlDivider::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), QColor(255, 255, 255, static_cast<int>(0.2 * 255)));
}

session_map::MapZoomControls::MapZoomControls(std::function<void(double)> onZoomIn, std::function<void(double)> onZoomOut,
                                              double zoomStep, QWidget* parent)
    : MapControlContainer(std::vector<QWidget*>{new MapZoomButton(kZoomOut, [onZoomOut, zoomStep] { if (onZoomOut) onZoomOut(zoomStep); }, 8),
                                                new MapControlDivider,
                                                new MapZoomButton(kZoomIn, [onZoomIn, zoomStep] { if (onZoomIn) onZoomIn(zoomStep); }, 8)},
                          parent) {}

map_controls::MapZoomControls::MapZoomControls(std::function<void()> onZoomIn, std::function<void()> onZoomOut, QWidget* parent)
    : MapControlContainer(std::vector<QWidget*>{new MapControlButton(kZoomOut, std::move(onZoomOut), "Zoom out", MapCorners::left()),
                                                new MapControlDivider,
                                                new MapControlButton(kZoomIn, std::move(onZoomIn), "Zoom in", MapCorners::right())},
                          parent) {}

MapFullScreenButton::MapFullScreenButton(std::function<void()> onPress, QWidget* parent)
    : MapControlContainer(new MapControlButton(kFullScreen, std::move(onPress), "Full screen", MapCorners::all()), parent) {}

NoPositionDataOverlay::NoPositionDataOverlay(const QString& message, char32_t icon, QWidget* parent)
    : QWidget(parent), message_(message), icon_(icon) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  resize(sizeHint());
}

QSize NoPositionDataOverlay::sizeHint() const {
  QFont f = appTheme().text.bodyLarge.font();
  f.setPixelSize(16);
  f.setWeight(QFont::Medium);
  const int textWidth = QFontMetrics(f).horizontalAdvance(message_);
  return {std::max(textWidth, 48) + 48, 24 + 48 + 16 + QFontMetrics(f).height() + 24};
}

void NoPositionDataOverlay::paintEvent(QPaintEvent*) {
  paintDarkFrame(this);
  QPainter p(this);
  p.drawPixmap(QPointF((width() - 48) / 2.0, 24), glyphPixmap(icon_, 48, withOpacity(Qt::white, 0.7), devicePixelRatioF()));
  QFont f = appTheme().text.bodyLarge.font();
  f.setPixelSize(16);
  f.setWeight(QFont::Medium);
  p.setFont(f);
  p.setPen(withOpacity(Qt::white, 0.9));
  p.drawText(QRectF(0, 24 + 48 + 16, width(), QFontMetrics(f).height()), Qt::AlignCenter, message_);
}

MapInfoCard::MapInfoCard(QWidget* body, double opacity, QWidget* parent) : QWidget(parent), body_(body), opacity_(opacity) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(12, 12, 12, 12);
  if (body_) layout->addWidget(body_);
}

void MapInfoCard::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(2, 1, -2, -3);
  for (int k = 3; k >= 1; --k) {  // elevation
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 14));
    p.drawRoundedRect(r.translated(0, 1).adjusted(-k * 0.5, -k * 0.5, k * 0.5, k * 0.5), 12, 12);
  }
  p.setBrush(withOpacity(argb(appTheme().cardColor), opacity_));
  p.drawRoundedRect(r, 12, 12);
}

QRect hoverInfoOverlayGeometry(QSize map, QSize card, bool isSecondaryHover, bool similarHighlighted) {
  const int top = (isSecondaryHover || similarHighlighted) ? 180 : 52;
  const int width = std::min(card.width(), std::max(map.width() - 32, 1));
  return {16, top, width, card.height()};
}

QRect sessionInfoOverlayGeometry(QSize map, QSize card, bool similarHighlighted) {
  if (map.width() >= 600) {
    const int width = std::min(card.width(), 320);
    return {16, similarHighlighted ? 80 : 32, width, card.height()};
  }
  return {12, map.height() - 12 - card.height(), map.width() - 24, card.height()};
}

SimilarSessionsHighlightBanner::SimilarSessionsHighlightBanner(int count, std::function<void()> onClear, QWidget* parent)
    : QWidget(parent), count_(count) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(12, 6, 8, 6);
  layout->setSpacing(0);
  layout->addSpacing(15 + 8);
  auto* label = new QLabel(text());
  QFont f = appTheme().text.labelMedium.font();
  f.setWeight(QFont::Medium);
  label->setFont(f);
  label->setStyleSheet(QStringLiteral("color: %1; background: transparent;").arg(argb(appTheme().scheme.onSurface).name()));
  layout->addWidget(label);
  layout->addSpacing(6);
  auto* clear = new MapControlButton(glyph::close, std::move(onClear), "Clear highlighted routes");
  clear->setFixedSize(22, 22);
  clear->setIconColor(argb(appTheme().scheme.onSurfaceVariant), 14);
  clear->setAccessibleName("Clear highlighted routes");
  clear_ = clear;
  layout->addWidget(clear);
  if (count_ <= 0) {
    hide();
    setFixedSize(0, 0);
  }
}

QString SimilarSessionsHighlightBanner::text() const {
  return QString::number(count_) + QStringLiteral(" similar routes highlighted");
}

void SimilarSessionsHighlightBanner::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r = QRectF(rect()).adjusted(3, 1, -3, -4);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, static_cast<int>(0.14 * 255 / 3)));
  for (int k = 3; k >= 1; --k) p.drawRoundedRect(r.translated(0, 2).adjusted(-k, -k, k, k), 8, 8);
  p.setPen(QPen(withOpacity(argb(appTheme().scheme.outlineVariant), 0.7), 0.8));
  p.setBrush(withOpacity(argb(appTheme().scheme.surfaceContainerHigh), 0.94));
  p.drawRoundedRect(r, 8, 8);
  p.drawPixmap(QPointF(12, (height() - 15) / 2.0 - 1),
               glyphPixmap(0xE53E, 15, argb(appTheme().scheme.onSurface), devicePixelRatioF()));
}

}  // namespace kestrun
