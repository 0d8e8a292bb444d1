#include "ui/navigation/windows/kestrun_window_manager_widget.h"

#include <QEasingCurve>
#include <QPropertyAnimation>
#include <algorithm>

#include "ui/kestrun_ui_library/utils/device_class.h"
#include "ui/navigation/windows/kestrun_resizable_window.h"
#include "ui/navigation/windows/kestrun_window_manager_controller.h"

namespace kestrun {
namespace {

constexpr int kGlideMs = 200;

QRect pixelRect(const QRectF& r) {
  const int left = qRound(r.left()), top = qRound(r.top());
  return {left, top, qRound(r.right()) - left, qRound(r.bottom()) - top};
}

}  // namespace

KestrunWindowManagerWidget::KestrunWindowManagerWidget(QWidget* scaffold, QWidget* parent)
    : KestrunWindowManagerWidget(scaffold, KestrunWindowManagerController::ensureRegistered(), parent) {}

KestrunWindowManagerWidget::KestrunWindowManagerWidget(QWidget* scaffold,
                                                       std::shared_ptr<KestrunWindowManagerController> controller,
                                                       QWidget* parent)
    : QWidget(parent), scaffold_(scaffold), controller_(controller.get()) {
  setObjectName(QStringLiteral("windowLayer"));
  scaffold_->setParent(this);
  scaffold_->show();
  if (controller_) {
    connect(controller_, &KestrunWindowManagerController::windowsChanged, this, &KestrunWindowManagerWidget::sync);
    // A soft restart deletes the controller and its windows with it.
    connect(controller_, &QObject::destroyed, this, &KestrunWindowManagerWidget::sync, Qt::QueuedConnection);
  }
  sync();
}

KestrunResizableWindow* KestrunWindowManagerWidget::windowWidget(const QString& id) const {
  const auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second.chrome.data();
}

std::vector<KestrunResizableWindow*> KestrunWindowManagerWidget::windowWidgets() const {
  std::vector<KestrunResizableWindow*> out;
  for (const QString& id : order_)
    if (auto* chrome = windowWidget(id)) out.push_back(chrome);
  return out;
}

void KestrunWindowManagerWidget::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  scaffold_->setGeometry(rect());
}

KestrunResizableWindow* KestrunWindowManagerWidget::createChrome(const QString& id, QWidget* content) {
  QPointer<KestrunWindowManagerWidget> self(this);
  KestrunResizableWindow::Callbacks callbacks;
  callbacks.onClose = [self, id] {
    if (self && self->controller_) self->controller_->removeDetailViewWindowById(id);
  };
  callbacks.onHideToTab = [self, id] {
    if (self && self->controller_) self->controller_->hideDetailViewWindowById(id);
  };
  callbacks.onFocus = [self, id] {
    if (self && self->controller_) self->controller_->focusWindow(id);
  };
  callbacks.onSnap = [self, id](SnapPosition position) {
    if (self) self->snap(id, position);
  };
  callbacks.onMove = [self, id](double dx, double dy) {
    if (self) self->move(id, dx, dy);
  };
  callbacks.onResize = [self, id](double dx, double dy, ResizeDirection direction) {
    if (self) self->resizeWindow(id, dx, dy, direction);
  };
  auto* chrome = new KestrunResizableWindow(QString(), {content}, std::move(callbacks), /*showFrame=*/true);
  chrome->setObjectName(QStringLiteral("window_") + id);
  chrome->setParent(this);
  return chrome;
}

void KestrunWindowManagerWidget::sync() {
  std::vector<KestrunDetailViewWindow> windows;
  if (controller_) windows = controller_->windows();
  std::vector<QString> order;
  order.reserve(windows.size());
  for (size_t i = 0; i < windows.size(); ++i) {
    const KestrunDetailViewWindow& w = windows[i];
    const int index = static_cast<int>(i);
    order.push_back(w.id);
    Entry& entry = entries_[w.id];
    if (!entry.chrome) entry = Entry{createChrome(w.id, w.content), nullptr, QRect(), false};
    entry.chrome->setTitle(controller_->getUniqueWindowTitle(index));
    entry.chrome->setActive(controller_->isWindowActive(index));
    if (!w.isVisible) {
      // Off stage: neither painted nor hit, its content alive with its state.
      if (entry.glide) entry.glide->stop();
      entry.chrome->hide();
      entry.shown = false;
      continue;
    }
    const QRect target = pixelRect(w.position);
    if (!entry.shown) {
      place(entry, target, false);
      entry.chrome->show();
      entry.shown = true;
    } else if (target != entry.target) {
      place(entry, target, w.animate);
    }
  }
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (std::find(order.begin(), order.end(), it->first) != order.end()) {
      ++it;
      continue;
    }
    // Closed: the chrome may be inside its own button's click, so it goes once the event is done.
    if (it->second.chrome) {
      it->second.chrome->hide();
      it->second.chrome->deleteLater();
    }
    it = entries_.erase(it);
  }
  if (order != order_) {
    for (const QString& id : order) {
      KestrunResizableWindow* chrome = entries_[id].chrome;
      if (QWidget* shadow = chrome->shadow()) shadow->raise();
      chrome->raise();
    }
    order_ = std::move(order);
  }
}

void KestrunWindowManagerWidget::place(Entry& entry, const QRect& target, bool animate) {
  if (entry.glide) entry.glide->stop();
  entry.target = target;
  if (!animate || shouldReduceMotion(this)) {
    entry.chrome->setGeometry(target);
    return;
  }
  if (!entry.glide) {
    entry.glide = new QPropertyAnimation(entry.chrome, "geometry", entry.chrome);
    entry.glide->setDuration(kGlideMs);
    entry.glide->setEasingCurve(QEasingCurve::InOutCubic);
  }
  entry.glide->setStartValue(entry.chrome->geometry());
  entry.glide->setEndValue(target);
  entry.glide->start();
}

void KestrunWindowManagerWidget::move(const QString& id, double dx, double dy) {
  if (!controller_) return;
  const auto rect = controller_->getDetailViewPositionById(id);
  if (!rect) return;
  if (const auto moved = movedWindowRect(*rect, dx, dy, QSizeF(size())))
    controller_->updateDetailViewPositionById(id, *moved, false);
}

void KestrunWindowManagerWidget::resizeWindow(const QString& id, double dx, double dy, ResizeDirection direction) {
  if (!controller_) return;
  const auto rect = controller_->getDetailViewPositionById(id);
  if (!rect) return;
  // No room left for a moved edge: the window stays as it is.
  if (const auto resized = resizedWindowRect(*rect, dx, dy, direction, QSizeF(size())))
    controller_->updateDetailViewPositionById(id, *resized, false);
}

void KestrunWindowManagerWidget::snap(const QString& id, SnapPosition position) {
  if (!controller_ || !controller_->getDetailViewPositionById(id)) return;
  controller_->updateDetailViewPositionById(id, snappedWindowRect(position, QSizeF(size())), true);
}

}  // namespace kestrun
