#include "ui/navigation/windows/kestrun_resizable_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSplitter>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

constexpr int kTitleBarHeight = 32;
constexpr int kHandleThickness = 8;
constexpr int kGripSize = 16;
constexpr double kMinPanelShare = 0.1;

// Each handle in the order of ResizeDirection, with its pointer.
constexpr std::array<Qt::CursorShape, 8> kHandleCursors = {
    Qt::SizeHorCursor, Qt::SizeHorCursor,   Qt::SizeVerCursor,   Qt::SizeVerCursor,
    Qt::SizeFDiagCursor, Qt::SizeBDiagCursor, Qt::SizeBDiagCursor, Qt::SizeFDiagCursor};

// Reports the pointer's movement between consecutive events of one press.
class PointerDrag {
 public:
  void press(const QPointF& global) {
    last_ = global;
    pressed_ = true;
  }
  // The movement since the last event; none without a press.
  std::optional<QPointF> move(const QPointF& global) {
    if (!pressed_) return std::nullopt;
    const QPointF delta = global - last_;
    last_ = global;
    return delta;
  }
  bool release() {
    const bool was = pressed_;
    pressed_ = false;
    return was;
  }

 private:
  QPointF last_;
  bool pressed_ = false;
};

class WindowTitleBar : public QWidget {
 public:
  WindowTitleBar(KestrunResizableWindow* window, const QString& title) : QWidget(window), window_(window) {
    setObjectName(QStringLiteral("windowTitleBar"));
    setFixedHeight(kTitleBarHeight);
    setCursor(Qt::OpenHandCursor);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(8);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("windowTitle"));
    title_->setTextFormat(Qt::PlainText);
    title_->setMinimumWidth(0);
    title_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    title_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title_, 1);
    grip_ = new GlyphLabel(glyph::gripHorizontal, 16, std::nullopt, this);
    grip_->setObjectName(QStringLiteral("windowTitleGrip"));
    grip_->setAttribute(Qt::WA_TransparentForMouseEvents);
    grip_->hide();
    buttons_ = new QHBoxLayout;
    buttons_->setSpacing(8);
    row->addLayout(buttons_);
    refreshTheme();
  }

  void addButton(KestrunIconButton* button) { buttons_->addWidget(button); }
  void setTitle(const QString& title) { title_->setText(title); }
  QLabel* titleLabel() const { return title_; }

  void refreshTheme() {
    const TextStyle style = appTheme().text.titleSmall;
    title_->setFont(style.font());
    QPalette p = title_->palette();
    p.setColor(QPalette::WindowText, argb(style.color));
    title_->setPalette(p);
    grip_->setColor(withOpacity(argb(kitTheme().foreground), 0.5));
    refreshState();
  }

  void refreshState() {
    grip_->setVisible(window_->isHovering() || window_->isDragging());
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const KitTheme& k = kitTheme();
    const bool lit = window_->isHovering() || window_->isDragging();
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(argb(k.secondary), lit ? 0.6 : 0.3));
    p.drawPath(roundedSurfacePath(QRectF(rect()), k.radius, true));
  }
  void resizeEvent(QResizeEvent*) override {
    grip_->adjustSize();
    grip_->move((width() - grip_->width()) / 2, (height() - grip_->height()) / 2);
  }
  void enterEvent(QEnterEvent*) override { window_->setHovering(true); }
  void leaveEvent(QEvent*) override { window_->setHovering(false); }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton) drag_.press(e->globalPosition());
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const auto delta = drag_.move(e->globalPosition());
    if (!delta) return;
    window_->setDragging(true);
    if (window_->callbacks().onMove) window_->callbacks().onMove(delta->x(), delta->y());
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    if (drag_.release()) window_->setDragging(false);
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (e->button() == Qt::LeftButton && window_->callbacks().onSnap) window_->callbacks().onSnap(SnapPosition::fullScreen);
  }

 private:
  KestrunResizableWindow* window_;
  QLabel* title_;
  GlyphLabel* grip_;
  QHBoxLayout* buttons_;
  PointerDrag drag_;
};

class ResizeHandle : public QWidget {
 public:
  ResizeHandle(KestrunResizableWindow* window, ResizeDirection direction, Qt::CursorShape cursor, bool grip)
      : QWidget(window), window_(window), direction_(direction), grip_(grip) {
    setCursor(cursor);
    setObjectName(grip ? QStringLiteral("windowResizeGrip") : QStringLiteral("windowResizeHandle"));
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (!grip_) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(iconFont(kGripSize));
    p.setPen(withOpacity(argb(kitTheme().foreground), 0.5));
    p.drawText(QRectF(rect()), Qt::AlignCenter, glyphText(glyph::moveDiagonal));
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (e->button() != Qt::LeftButton) return;
    drag_.press(e->globalPosition());
    window_->setResizing(true);
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const auto delta = drag_.move(e->globalPosition());
    if (!delta || !window_->callbacks().onResize) return;
    const bool horizontal = direction_ != ResizeDirection::top && direction_ != ResizeDirection::bottom;
    const bool vertical = direction_ != ResizeDirection::left && direction_ != ResizeDirection::right;
    window_->callbacks().onResize(horizontal ? delta->x() : 0, vertical ? delta->y() : 0, direction_);
  }
  void mouseReleaseEvent(QMouseEvent*) override {
    if (drag_.release()) window_->setResizing(false);
  }

 private:
  KestrunResizableWindow* window_;
  ResizeDirection direction_;
  bool grip_;
  PointerDrag drag_;
};

// The border, drawn over the content so that the content's corners stay inside it.
class FrameOverlay : public QWidget {
 public:
  explicit FrameOverlay(KestrunResizableWindow* window) : QWidget(window), window_(window) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto style = window_->frameStyle();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(style.border, style.borderWidth));
    p.setBrush(Qt::NoBrush);
    const double inset = style.borderWidth / 2;
    const double radius = kitTheme().radius;
    p.drawRoundedRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset), radius, radius);
  }

 private:
  KestrunResizableWindow* window_;
};

// The window's soft shadow: a sibling just below it, following its geometry, never hit.
class WindowShadow : public QWidget {
 public:
  WindowShadow(KestrunResizableWindow* window, QWidget* parent) : QWidget(parent), window_(window) {
    setObjectName(QStringLiteral("windowShadow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    follow();
  }
  void follow() {
    const auto style = window_->frameStyle();
    const int margin = static_cast<int>(std::ceil(style.shadowBlur + style.shadowSpread));
    setGeometry(window_->geometry().adjusted(-margin, -margin, margin, margin));
    setVisible(window_->isVisible());
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto style = window_->frameStyle();
    const QRectF body = QRectF(window_->geometry().translated(-pos()));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // Rings from the outer edge of the blur inwards; overlapping, they fade from about half the shadow
    // colour at the body's edge to nothing, as a blurred shadow does.
    const int rings = std::max(1, static_cast<int>(style.shadowBlur));
    QColor ring = style.shadow;
    ring.setAlphaF(style.shadow.alphaF() * 0.6f / static_cast<float>(rings));
    p.setBrush(ring);
    const double radius = kitTheme().radius;
    for (int i = rings; i >= 1; --i) {
      const double grow = style.shadowSpread + i * style.shadowBlur / rings;
      QPainterPath outer;
      outer.addRoundedRect(body.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
      QPainterPath inner;
      inner.addRoundedRect(body, radius, radius);
      p.drawPath(outer.subtracted(inner));
    }
  }

 private:
  KestrunResizableWindow* window_;
};

// Panels side by side with equal default shares; none narrower than a tenth of the width.
class SharedSplitter : public QSplitter {
 public:
  SharedSplitter() : QSplitter(Qt::Horizontal) {
    setChildrenCollapsible(false);
    setHandleWidth(1);
  }

 protected:
  void resizeEvent(QResizeEvent* e) override {
    const int minimum = static_cast<int>(width() * kMinPanelShare);
    for (int i = 0; i < count(); ++i) widget(i)->setMinimumWidth(minimum);
    QSplitter::resizeEvent(e);
    if (!shared_ && width() > 0) {
      shared_ = true;
      setSizes(QList<int>(count(), width() / std::max(1, count())));
    }
  }

 private:
  bool shared_ = false;
};

}  // namespace

KestrunResizableWindow::KestrunResizableWindow(const QString& title, QList<QWidget*> children, Callbacks callbacks,
                                               bool showFrame, bool isActive, QWidget* parent)
    : QWidget(parent), title_(title), callbacks_(std::move(callbacks)), showFrame_(showFrame), active_(isActive) {
  setObjectName(QStringLiteral("resizableWindow"));
  children.removeAll(nullptr);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  if (children.isEmpty()) return;  // nothing to show: an empty box

  auto* bar = new WindowTitleBar(this, title);
  titleBar_ = bar;
  KestrunIconButton::Options snapOptions;
  snapOptions.tooltip = tr("Snap");
  snapButton_ = new KestrunIconButton(glyph::layoutGrid, [this] { toggleSnapMenu(); }, snapOptions);
  snapButton_->setObjectName(QStringLiteral("windowSnapButton"));
  bar->addButton(snapButton_);
  if (callbacks_.onHideToTab) {
    KestrunIconButton::Options o;
    o.tooltip = QStringLiteral("Hide to tab");
    hideButton_ = new KestrunIconButton(glyph::minus, callbacks_.onHideToTab, o);
    hideButton_->setObjectName(QStringLiteral("windowHideButton"));
    bar->addButton(hideButton_);
  }
  if (callbacks_.onClose) {
    KestrunIconButton::Options o;
    // The hot key as this platform writes it.
#ifdef Q_OS_MACOS
    o.tooltip = QStringLiteral("Close ⌘ + w");
#else
    o.tooltip = QStringLiteral("Close Ctrl + w");
#endif
    closeButton_ = new KestrunIconButton(glyph::close, callbacks_.onClose, o);
    closeButton_->setObjectName(QStringLiteral("windowCloseButton"));
    bar->addButton(closeButton_);
  }
  column->addWidget(bar);

  if (children.size() == 1) {
    body_ = children.front();
  } else {
    auto* splitter = new SharedSplitter;
    for (QWidget* child : children) splitter->addWidget(child);
    body_ = splitter;
  }
  column->addWidget(body_, 1);

  if (showFrame_) {
    frameOverlay_ = new FrameOverlay(this);
    for (size_t i = 0; i < handles_.size(); ++i)
      handles_[i] = new ResizeHandle(this, static_cast<ResizeDirection>(i), kHandleCursors[i], false);
    grip_ = new ResizeHandle(this, ResizeDirection::bottomRight, Qt::SizeFDiagCursor, true);
  }
  if (callbacks_.onFocus) qApp->installEventFilter(this);
  if (showFrame_ && parentWidget()) shadow_ = new WindowShadow(this, parentWidget());
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this, bar] {
    bar->refreshTheme();
    if (auto* splitter = qobject_cast<QSplitter*>(body_))
      splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(argb(kitTheme().border).name()));
    update();
  });
  if (auto* splitter = qobject_cast<QSplitter*>(body_))
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(argb(kitTheme().border).name()));
}

KestrunResizableWindow::~KestrunResizableWindow() {
  delete shadow_;
  if (snapMenu_) snapMenu_->close();
}

void KestrunResizableWindow::setTitle(const QString& title) {
  if (title == title_) return;
  title_ = title;
  if (titleBar_) static_cast<WindowTitleBar*>(titleBar_)->setTitle(title);
}

void KestrunResizableWindow::setActive(bool active) {
  if (active == active_) return;
  active_ = active;
  emit interactionChanged();
  update();
  if (frameOverlay_) frameOverlay_->update();
  if (shadow_) static_cast<WindowShadow*>(shadow_.data())->follow();
}

KestrunResizableWindow::FrameStyle KestrunResizableWindow::frameStyle() const {
  const KitTheme& k = kitTheme();
  const QColor primary = argb(k.primary);
  const bool interacting = dragging_ || resizing_;
  FrameStyle style;
  style.borderWidth = interacting ? 2 : active_ ? 1.5 : 1;
  style.border = interacting ? withOpacity(primary, 0.8) : active_ ? withOpacity(primary, 0.4) : argb(k.border);
  style.shadow = interacting ? withOpacity(primary, 0.2) : active_ ? withOpacity(primary, 0.1) : QColor::fromRgbF(0, 0, 0, 0.1f);
  style.shadowSpread = active_ ? 2 : 1;
  style.shadowBlur = active_ ? 10 : 8;
  return style;
}

QWidget* KestrunResizableWindow::resizeHandle(ResizeDirection direction) const {
  return handles_[static_cast<size_t>(direction)];
}

KitContextMenu* KestrunResizableWindow::snapMenu() const { return snapMenu_; }

void KestrunResizableWindow::toggleSnapMenu() {
  if (snapMenu_ && snapMenu_->isVisible()) {
    snapMenu_->close();
    return;
  }
  std::vector<KestrunMenuItem> items;
  QPointer<KestrunResizableWindow> self(this);
  for (SnapPosition position : kSnapPositions) {
    KestrunMenuItem item;
    item.icon = glyph::layoutGrid;
    item.label = QString::fromLatin1(snapPositionName(position));
    item.onTap = [self, position] {
      if (self && self->callbacks_.onSnap) self->callbacks_.onSnap(position);
    };
    items.push_back(std::move(item));
  }
  snapMenu_ = new KitContextMenu(std::move(items), this);
  snapMenu_->setObjectName(QStringLiteral("windowSnapMenu"));
  snapMenu_->installEventFilter(this);
  const QPoint anchor = snapButton_->mapToGlobal(QPoint(snapButton_->width(), snapButton_->height() + 4));
  snapMenu_->popupAt(QPoint(anchor.x() - snapMenu_->width(), anchor.y()));
}

void KestrunResizableWindow::setHovering(bool hovering) {
  if (hovering == hovering_) return;
  hovering_ = hovering;
  if (titleBar_) static_cast<WindowTitleBar*>(titleBar_)->refreshState();
  emit interactionChanged();
}

void KestrunResizableWindow::setDragging(bool dragging) {
  if (dragging == dragging_) return;
  dragging_ = dragging;
  if (titleBar_) static_cast<WindowTitleBar*>(titleBar_)->refreshState();
  if (frameOverlay_) frameOverlay_->update();
  if (shadow_) static_cast<WindowShadow*>(shadow_.data())->follow();
  emit interactionChanged();
}

void KestrunResizableWindow::setResizing(bool resizing) {
  if (resizing == resizing_) return;
  resizing_ = resizing;
  if (frameOverlay_) frameOverlay_->update();
  if (shadow_) static_cast<WindowShadow*>(shadow_.data())->follow();
  emit interactionChanged();
}

void KestrunResizableWindow::paintEvent(QPaintEvent*) {
  if (!showFrame_ || !titleBar_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(argb(kitTheme().background));
  const double radius = kitTheme().radius;
  p.drawRoundedRect(QRectF(rect()), radius, radius);
}

void KestrunResizableWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeHandles();
  updateMask();
}

void KestrunResizableWindow::placeHandles() {
  if (!frameOverlay_) return;
  const int w = width(), h = height(), t = kHandleThickness;
  frameOverlay_->setGeometry(rect());
  frameOverlay_->raise();
  const std::array<QRect, 8> places = {
      QRect(0, 0, t, h),               QRect(w - t, 0, t, h),          QRect(t, 0, w - 2 * t, t),
      QRect(t, h - t, w - 2 * t, t),   QRect(0, 0, t, t),              QRect(w - t, 0, t, t),
      QRect(0, h - t, t, t),           QRect(w - t, h - t, t, t)};
  for (size_t i = 0; i < handles_.size(); ++i) {
    handles_[i]->setGeometry(places[i]);
    handles_[i]->raise();
  }
  grip_->setGeometry(w - kGripSize, h - kGripSize, kGripSize, kGripSize);
  grip_->raise();
}

void KestrunResizableWindow::updateMask() {
  if (!showFrame_ || !titleBar_) return;
  // Keeps the content inside the rounded corners.
  const double radius = kitTheme().radius;
  setMask(QRegion(roundedSurfacePath(QRectF(rect()), radius, false).toFillPolygon().toPolygon()));
}

bool KestrunResizableWindow::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange:
      if (showFrame_ && titleBar_ && parentWidget()) {
        if (shadow_) shadow_->setParent(parentWidget());
        else shadow_ = new WindowShadow(this, parentWidget());
        static_cast<WindowShadow*>(shadow_.data())->follow();
      }
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      if (shadow_) static_cast<WindowShadow*>(shadow_.data())->follow();
      break;
    default: break;
  }
  return QWidget::event(event);
}

bool KestrunResizableWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonPress) return false;
  const auto* press = static_cast<QMouseEvent*>(event);
  if (watched == snapMenu_) {
    // A press on the snap button while the menu is open only closes it, instead of opening it again.
    const QRect button(snapButton_->mapToGlobal(QPoint(0, 0)), snapButton_->size());
    snapMenu_->setAttribute(Qt::WA_NoMouseReplay, button.contains(press->globalPosition().toPoint()));
    return false;
  }
  if (callbacks_.onFocus && watched->isWidgetType()) {
    auto* target = static_cast<QWidget*>(watched);
    // A press that nothing accepts travels up the parents as copies of one event: focus once.
    if ((target == this || isAncestorOf(target)) && press->timestamp() != lastFocusPress_) {
      lastFocusPress_ = press->timestamp();
      callbacks_.onFocus();
    }
  }
  return false;
}

}  // namespace kestrun
