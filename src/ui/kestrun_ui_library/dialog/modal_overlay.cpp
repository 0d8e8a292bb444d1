#include "ui/kestrun_ui_library/dialog/modal_overlay.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

namespace kestrun {

QWidget* hostWindowOf(QWidget* context) {
  if (context) return context->window();
  if (QWidget* w = QApplication::activeWindow()) return w;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !qobject_cast<ModalOverlay*>(w)) return w;
  return nullptr;
}

ModalOverlay::ModalOverlay(QWidget* context, QColor barrier, bool barrierDismissible)
    : QWidget(hostWindowOf(context)),
      barrier_(barrier),
      dismissible_(barrierDismissible),
      promise_(std::make_shared<QPromise<std::optional<int>>>()) {
  promise_->start();
  setAttribute(Qt::WA_DeleteOnClose, false);
  setFocusPolicy(Qt::StrongFocus);
  if (QWidget* w = parentWidget()) {
    setGeometry(w->rect());
    w->installEventFilter(this);
  }
  raise();
  show();
  setFocus();
}

ModalOverlay::~ModalOverlay() {
  if (!finished_) {
    finished_ = true;
    promise_->addResult(std::optional<int>());
    promise_->finish();
  }
}

QList<ModalOverlay*> ModalOverlay::openOverlays(QWidget* window) {
  QList<ModalOverlay*> out;
  const auto collect = [&](QWidget* w) {
    for (auto* o : w->findChildren<ModalOverlay*>(Qt::FindDirectChildrenOnly))
      if (!o->finished_) out.push_back(o);
  };
  if (window) collect(window);
  else
    for (QWidget* w : QApplication::topLevelWidgets()) collect(w);
  return out;
}

void ModalOverlay::setPanel(QWidget* panel, Placement placement, double maxWidth, double maxHeight, double fixedHeight) {
  panel_ = panel;
  placement_ = placement;
  maxWidth_ = maxWidth;
  maxHeight_ = maxHeight;
  fixedHeight_ = fixedHeight;
  panel->setParent(this);
  panel->installEventFilter(this);
  panel->show();
  layoutPanel();
}

void ModalOverlay::layoutPanel() {
  if (!panel_) return;
  const QRect area = rect();
  int w = placement_ == Placement::bottom ? area.width() : qMin(area.width() - 32, panel_->sizeHint().width());
  // Wrapped text makes a narrow size hint; a bounded centred surface takes a readable width.
  if (placement_ == Placement::center && maxWidth_ >= 0)
    w = qMin(area.width() - 32, qMax(w, static_cast<int>(qMin(maxWidth_, 420.0))));
  if (maxWidth_ >= 0) w = qMin(w, static_cast<int>(maxWidth_));
  w = qMax(w, qMin(area.width(), panel_->minimumSizeHint().width()));
  int h = panel_->hasHeightForWidth() ? panel_->heightForWidth(w) : panel_->sizeHint().height();
  if (fixedHeight_ >= 0) h = static_cast<int>(fixedHeight_);
  if (maxHeight_ >= 0) h = qMin(h, static_cast<int>(maxHeight_));
  h = qMin(h, area.height());
  if (placement_ == Placement::bottom) panel_->setGeometry((area.width() - w) / 2, area.height() - h, w, h);
  else panel_->setGeometry((area.width() - w) / 2, (area.height() - h) / 2, w, h);
}

void ModalOverlay::finish(std::optional<int> result) {
  if (finished_) return;
  finished_ = true;
  hide();
  promise_->addResult(result);
  promise_->finish();
  emit closed();
  deleteLater();
}

void ModalOverlay::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), barrier_);
}

void ModalOverlay::mousePressEvent(QMouseEvent* e) {
  if (panel_ && panel_->geometry().contains(e->position().toPoint())) return;
  if (dismissible_) finish(std::nullopt);
}

void ModalOverlay::keyPressEvent(QKeyEvent* e) {
  if (e->key() == Qt::Key_Escape && dismissible_) {
    finish(std::nullopt);
    return;
  }
  QWidget::keyPressEvent(e);
}

bool ModalOverlay::eventFilter(QObject* watched, QEvent* event) {
  if (watched == parentWidget() && event->type() == QEvent::Resize) {
    setGeometry(parentWidget()->rect());
    layoutPanel();
  }
  if (watched == panel_ && event->type() == QEvent::LayoutRequest) layoutPanel();
  return false;
}

}  // namespace kestrun
