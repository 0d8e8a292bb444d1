#include "ui/kestrun_ui_library/dashboard_grid/dashboard_grid_canvas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QTimer>
#include <cmath>

#include "core/kestrun_widgets/dashboard_grid/dashboard_grid_rules.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

namespace {

// The canvas's content: the tiles' parent, and in edit mode the slot grid and the landing slots.
class GridCanvasContent : public QWidget {
 public:
  explicit GridCanvasContent(DashboardGridCanvas* canvas) : canvas_(canvas) {}

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (!canvas_->isEditing()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int columns = canvas_->engine().columns();
    const QRect first = canvas_->pixelRect({0, 0, 1, 1});
    const int rowPitch = canvas_->pixelRect({0, 1, 1, 1}).top() - first.top();
    const int firstRow = std::max(0, (e->rect().top() - first.top()) / std::max(1, rowPitch));
    const int lastRow = (e->rect().bottom() - first.top()) / std::max(1, rowPitch) + 1;
    QColor line(Qt::gray);
    line.setAlphaF(0.3);
    p.setPen(QPen(line, 1));
    p.setBrush(Qt::NoBrush);
    for (int row = firstRow; row <= lastRow; ++row)
      for (int col = 0; col < columns; ++col) p.drawRect(QRectF(canvas_->pixelRect({col, row, 1, 1})).adjusted(0.5, 0.5, -0.5, -0.5));
    if (const auto landing = canvas_->landingSlots()) {
      QColor fill(Qt::blue);
      fill.setAlphaF(0.3);
      p.setPen(Qt::NoPen);
      p.setBrush(fill);
      p.drawRoundedRect(canvas_->pixelRect(*landing), 8, 8);
    }
  }

 private:
  DashboardGridCanvas* canvas_;
};

}  // namespace

DashboardGridCanvas::DashboardGridCanvas(std::vector<GridLayoutItem> items, int columns, Options options,
                                         QWidget* parent)
    : QScrollArea(parent), content_(new GridCanvasContent(this)), engine_(std::move(items), columns), o_(std::move(options)) {
  setObjectName(QStringLiteral("dashboardGridCanvas"));
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidgetResizable(false);
  viewport()->setAutoFillBackground(false);
  content_->setAutoFillBackground(false);
  setWidget(content_);
  viewport()->installEventFilter(this);
  relayout(false);
}

DashboardGridCanvas::~DashboardGridCanvas() {
  for (auto& [_, animation] : animations_)
    if (animation) animation->stop();
}

void DashboardGridCanvas::setItems(std::vector<GridLayoutItem> items, int columns, const std::set<std::string>& rebuild) {
  if (gesture_) {
    engine_.cancelGesture();
    gesture_.reset();
  }
  engine_ = GridLayoutEngine(std::move(items), columns);
  for (auto it = tiles_.begin(); it != tiles_.end();) {
    if (rebuild.count(it->first) || !engine_.item(it->first)) {
      delete it->second.data();
      it = tiles_.erase(it);
    } else {
      ++it;
    }
  }
  relayout(false);
}

void DashboardGridCanvas::setSlotHeight(double slotHeight) {
  if (o_.slotHeight == slotHeight) return;
  o_.slotHeight = slotHeight;
  relayout(false);
}

void DashboardGridCanvas::setBottomPadding(int bottom) {
  if (o_.padding.bottom() == bottom) return;
  o_.padding.setBottom(bottom);
  relayout(false);
}

void DashboardGridCanvas::setEditing(bool editing) {
  if (editing_ == editing) return;
  editing_ = editing;
  if (!editing && gesture_) {
    engine_.cancelGesture();
    gesture_.reset();
    relayout(true);
  }
  content_->update();
}

double DashboardGridCanvas::slotWidth() const {
  const int columns = engine_.columns();
  const double inner = viewport()->width() - o_.padding.left() - o_.padding.right() - o_.gap * (columns - 1);
  return std::max(1.0, inner / columns);
}

QRect DashboardGridCanvas::pixelRect(const GridRect& r) const {
  const double sw = slotWidth(), sh = o_.slotHeight, g = o_.gap;
  const double left = o_.padding.left() + r.x * (sw + g), top = o_.padding.top() + r.y * (sh + g);
  const double width = r.width * sw + (r.width - 1) * g, height = r.height * sh + (r.height - 1) * g;
  return QRectF(left, top, width, height).toAlignedRect();
}

QWidget* DashboardGridCanvas::tile(const std::string& id) const {
  const auto it = tiles_.find(id);
  return it == tiles_.end() ? nullptr : it->second.data();
}

std::vector<std::string> DashboardGridCanvas::builtTileIds() const {
  std::vector<std::string> ids;
  for (const auto& [id, t] : tiles_)
    if (t) ids.push_back(id);
  return ids;
}

std::optional<GridRect> DashboardGridCanvas::landingSlots() const {
  if (!gesture_ || !gesture_->started) return std::nullopt;
  const auto* item = engine_.item(gesture_->id);
  return item ? std::optional(item->rect) : std::nullopt;
}

void DashboardGridCanvas::relayout(bool animate) {
  const int rows = engine_.rowCount();
  const int height = rows == 0 ? o_.padding.top() + o_.padding.bottom()
                               : pixelRect({0, rows - 1, 1, 1}).bottom() + 1 + o_.padding.bottom();
  content_->resize(viewport()->width(), std::max(height, viewport()->height()));
  syncBuiltTiles();
  for (auto& [id, t] : tiles_)
    if (t && !(gesture_ && gesture_->started && gesture_->id == id)) placeTile(id, t, animate);
  content_->update();
}

void DashboardGridCanvas::syncBuiltTiles() {
  const int top = verticalScrollBar()->value();
  const QRect cached(0, static_cast<int>(top - o_.cacheExtent), content_->width(),
                     static_cast<int>(viewport()->height() + 2 * o_.cacheExtent));
  for (const auto& item : engine_.items()) {
    const bool wanted = pixelRect(item.rect).intersects(cached) || (gesture_ && gesture_->id == item.id);
    auto it = tiles_.find(item.id);
    const bool built = it != tiles_.end() && it->second;
    if (wanted && !built && o_.itemBuilder) {
      QWidget* t = o_.itemBuilder(item.id, content_);
      if (!t) continue;
      t->setParent(content_);
      watch(t);
      t->setGeometry(pixelRect(item.rect));
      t->show();
      tiles_[item.id] = t;
    } else if (!wanted && built) {
      delete it->second.data();
      tiles_.erase(it);
    }
  }
}

void DashboardGridCanvas::placeTile(const std::string& id, QWidget* t, bool animate) {
  const auto* item = engine_.item(id);
  if (!item) return;
  const QRect target = pixelRect(item->rect);
  auto& running = animations_[t];
  if (running) {
    if (running->endValue().toRect() == target) return;
    running->stop();
    delete running.data();
  }
  if (!animate || shouldReduceMotion(this) || o_.animationMs <= 0 || t->geometry() == target) {
    t->setGeometry(target);
    return;
  }
  auto* a = new QPropertyAnimation(t, "geometry", t);
  a->setDuration(o_.animationMs);
  a->setEasingCurve(QEasingCurve::InOutCubic);
  a->setStartValue(t->geometry());
  a->setEndValue(target);
  running = a;
  a->start(QAbstractAnimation::DeleteWhenStopped);
}

void DashboardGridCanvas::watch(QWidget* widget) {
  widget->installEventFilter(this);
  for (auto* child : widget->findChildren<QWidget*>()) child->installEventFilter(this);
}

std::optional<std::string> DashboardGridCanvas::tileIdOf(QObject* watched) const {
  for (QObject* o = watched; o && o != content_; o = o->parent())
    for (const auto& [id, t] : tiles_)
      if (t == o) return id;
  return std::nullopt;
}

bool DashboardGridCanvas::eventFilter(QObject* watched, QEvent* event) {
  if (watched == viewport()) {
    if (event->type() == QEvent::Resize) relayout(false);
    return false;
  }
  switch (event->type()) {
    case QEvent::ChildAdded:
      if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) watch(child);
      return false;
    case QEvent::MouseButtonPress: {
      auto* e = static_cast<QMouseEvent*>(event);
      if (!editing_ || e->button() != Qt::LeftButton) return false;
      return handlePress(watched, e->globalPosition().toPoint());
    }
    case QEvent::MouseMove:
      if (!gesture_) return false;
      handleMove(static_cast<QMouseEvent*>(event)->globalPosition().toPoint());
      return true;
    case QEvent::MouseButtonRelease:
      if (!gesture_) return false;
      handleRelease();
      return true;
    default:
      return false;
  }
}

bool DashboardGridCanvas::handlePress(QObject* watched, const QPoint& global) {
  // The tile's own buttons (its actions menu) keep working in edit mode.
  for (QObject* o = watched; o && o != content_; o = o->parent())
    if (qobject_cast<QAbstractButton*>(o)) return false;
  const auto id = tileIdOf(watched);
  if (!id) return false;
  const auto* item = engine_.item(*id);
  if (!item) return false;
  Gesture g;
  g.id = *id;
  g.pressGlobal = global;
  g.startPixels = pixelRect(item->rect);
  const QPoint local = content_->mapFromGlobal(global) - g.startPixels.topLeft();
  const int edge = static_cast<int>(o_.resizeEdge);
  g.left = local.x() < edge;
  g.right = local.x() >= g.startPixels.width() - edge;
  g.top = local.y() < edge;
  g.bottom = local.y() >= g.startPixels.height() - edge;
  g.resize = g.left || g.right || g.top || g.bottom;
  gesture_ = g;
  return true;
}

GridRect DashboardGridCanvas::slotsOfPixels(const QRect& px, bool resize) const {
  const double pitchX = slotWidth() + o_.gap, pitchY = o_.slotHeight + o_.gap;
  GridRect r;
  r.x = static_cast<int>(std::lround((px.left() - o_.padding.left()) / pitchX));
  r.y = static_cast<int>(std::lround((px.top() - o_.padding.top()) / pitchY));
  if (resize) {
    const int right = static_cast<int>(std::lround((px.right() + 1 - o_.padding.left() + o_.gap) / pitchX));
    const int bottom = static_cast<int>(std::lround((px.bottom() + 1 - o_.padding.top() + o_.gap) / pitchY));
    r.width = std::max(1, right - r.x);
    r.height = std::max(1, bottom - r.y);
  } else {
    const auto* item = engine_.item(gesture_->id);
    r.width = item->rect.width;
    r.height = item->rect.height;
  }
  return r;
}

void DashboardGridCanvas::handleMove(const QPoint& global) {
  try {
    auto& g = *gesture_;
    const QPoint delta = global - g.pressGlobal;
    if (!g.started) {
      if (delta.manhattanLength() < QApplication::startDragDistance()) return;
      if (!engine_.beginGesture(g.id)) {
        gesture_.reset();
        return;
      }
      g.started = true;
    }
    QRect px = g.startPixels;
    if (g.resize) {
      if (g.left) px.setLeft(std::min(px.left() + delta.x(), px.right() - 1));
      if (g.right) px.setRight(std::max(px.right() + delta.x(), px.left() + 1));
      if (g.top) px.setTop(std::min(px.top() + delta.y(), px.bottom() - 1));
      if (g.bottom) px.setBottom(std::max(px.bottom() + delta.y(), px.top() + 1));
    } else {
      px.translate(delta);
    }
    engine_.updateGesture(slotsOfPixels(px, g.resize));
    if (QWidget* t = tile(g.id)) {
      t->setGeometry(px);
      t->raise();
    }
    relayout(true);
  } catch (const std::exception& e) {
    qWarning("Dashboard grid drag failed: %s", e.what());
    engine_.cancelGesture();
    gesture_.reset();
  }
}

void DashboardGridCanvas::handleRelease() {
  const Gesture g = *gesture_;
  gesture_.reset();
  if (!g.started) return;
  const auto changed = engine_.endGesture();
  relayout(true);
  if (QWidget* t = tile(g.id)) placeTile(g.id, t, true);
  if (changed.empty() || !o_.onPositionChanged) return;
  QTimer::singleShot(0, this, [this, changed] {
    for (const auto& item : changed) {
      try {
        o_.onPositionChanged(item);
      } catch (const std::exception& e) {
        qWarning("Dashboard grid position report failed: %s", e.what());
      }
    }
  });
}

void DashboardGridCanvas::scrollContentsBy(int dx, int dy) {
  QScrollArea::scrollContentsBy(dx, dy);
  syncBuiltTiles();
}

void DashboardGridCanvas::wheelEvent(QWheelEvent* e) {
  if (isDragging()) {
    e->accept();
    return;
  }
  QScrollArea::wheelEvent(e);
}

}  // namespace kestrun
