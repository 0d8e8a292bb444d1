#include "ui/features/home/dashboard_widget/scroll_handoff_to_primary.h"

#include <QAbstractScrollArea>
#include <QChildEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <cmath>

#include "ui/kestrun_ui_library/common/scroll_controller.h"

namespace kestrun {

namespace {
constexpr const char* kWatched = "kestrunHandoffWatched";
constexpr const char* kLastValue = "kestrunHandoffLastValue";

// The nearest vertical scroll area above `w` (not `w` itself).
QAbstractScrollArea* enclosingScrollArea(const QWidget* w) {
  for (QWidget* p = w ? w->parentWidget() : nullptr; p; p = p->parentWidget())
    if (auto* area = qobject_cast<QAbstractScrollArea*>(p)) return area;
  return nullptr;
}
}  // namespace

ScrollHandoffToPrimary::ScrollHandoffToPrimary(QWidget* child, ScrollController* outer, bool handleWheel, QWidget* parent)
    : QWidget(parent), child_(child), controller_(outer), wheel_(handleWheel) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(child_);
  watchTree(child_);
}

std::optional<ScrollMetrics> ScrollHandoffToPrimary::outerMetrics() const {
  if (controller_) {
    if (!controller_->position()) return std::nullopt;  // none or several attached
    return ScrollMetrics{controller_->offset(), controller_->minScrollExtent(), controller_->maxScrollExtent()};
  }
  if (auto* area = enclosingScrollArea(this)) {
    const QScrollBar* bar = area->verticalScrollBar();
    return ScrollMetrics{double(bar->value()), double(bar->minimum()), double(bar->maximum())};
  }
  return std::nullopt;
}

void ScrollHandoffToPrimary::jumpOuter(double target) {
  if (controller_) {
    controller_->jumpTo(target);
  } else if (auto* area = enclosingScrollArea(this)) {
    area->verticalScrollBar()->setValue(static_cast<int>(std::lround(target)));
  }
}

void ScrollHandoffToPrimary::handleInnerScrollUpdate(const ScrollMetrics& metrics, std::optional<double> delta) {
  inner_ = metrics;
  if (auto target = handoffForInnerUpdate(metrics, delta, outerMetrics())) jumpOuter(*target);
}

bool ScrollHandoffToPrimary::handleWheel(double delta) {
  if (!wheel_) return false;
  const auto target = handoffForWheel(inner_, delta, outerMetrics());
  if (!target) return false;
  jumpOuter(*target);
  return true;
}

void ScrollHandoffToPrimary::watchScrollArea(QAbstractScrollArea* area) {
  if (area->property(kWatched).toBool()) return;
  area->setProperty(kWatched, true);
  QScrollBar* bar = area->verticalScrollBar();
  bar->setProperty(kLastValue, bar->value());
  connect(bar, &QScrollBar::valueChanged, this, [this, bar](int value) {
    const int last = bar->property(kLastValue).toInt();
    bar->setProperty(kLastValue, value);
    handleInnerScrollUpdate({double(value), double(bar->minimum()), double(bar->maximum())}, double(value - last));
  });
  if (wheel_) area->viewport()->installEventFilter(this);
}

void ScrollHandoffToPrimary::watchTree(QObject* root) {
  if (!root) return;
  root->installEventFilter(this);
  if (auto* area = qobject_cast<QAbstractScrollArea*>(root)) watchScrollArea(area);
  for (QObject* c : root->children())
    if (c->isWidgetType()) watchTree(c);
}

bool ScrollHandoffToPrimary::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ChildAdded) {
    // Contents build their views late (after loading): watch what arrives.
    auto* added = static_cast<QChildEvent*>(event)->child();
    if (added && added->isWidgetType()) watchTree(added);
  } else if (wheel_ && event->type() == QEvent::Wheel) {
    auto* wheel = static_cast<QWheelEvent*>(event);
    const QPoint pixels = wheel->pixelDelta();
    const double delta = !pixels.isNull() ? -pixels.y() : -wheel->angleDelta().y() / 2.0;
    if (delta != 0 && wheel->angleDelta().x() == 0 && handleWheel(delta)) {
      wheel->accept();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

}  // namespace kestrun
