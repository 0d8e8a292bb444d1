#include "ui/kestrun_ui_library/common/components/dashboard/base_dashboard_widget_wrapper.h"

#include <QEvent>
#include <QGridLayout>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QTimer>

#include "core/kernel/flag_notifier.h"
#include "core/kernel/guarded_zone.h"
#include "ui/kestrun_ui_library/common/components/dashboard/chart_inspect_scope.h"

namespace kestrun {
namespace {

// A press that moves further than this is a drag, not a tap or a long press.
constexpr int kTouchSlop = 18;
constexpr int kOverlayMargin = 8;

}  // namespace

TileOverlayLayer::TileOverlayLayer(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(kOverlayMargin, kOverlayMargin, kOverlayMargin, kOverlayMargin);
  grid->setSpacing(0);
  updateHitRegion();
}

void TileOverlayLayer::addOverlay(QWidget* control, Qt::Alignment alignment) {
  static_cast<QGridLayout*>(layout())->addWidget(control, 0, 0, alignment);
  control->installEventFilter(this);
  updateHitRegion();
}

bool TileOverlayLayer::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
    case QEvent::Move:
    case QEvent::Resize: updateHitRegion(); break;
    default: break;
  }
  return QWidget::eventFilter(watched, event);
}

void TileOverlayLayer::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  updateHitRegion();
}

// Only the shown controls take presses; with none shown the layer lets everything through.
void TileOverlayLayer::updateHitRegion() {
  QRegion region;
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && w->isVisibleTo(this)) region += w->geometry();
  }
  setAttribute(Qt::WA_TransparentForMouseEvents, region.isEmpty());
  if (region.isEmpty()) {
    clearMask();
  } else {
    setMask(region);
  }
}

BaseDashboardWidgetWrapper::BaseDashboardWidgetWrapper(QWidget* child, const OverlayBuilder& overlayBuilder,
                                                       QWidget* parent)
    : QWidget(parent),
      child_(child),
      layer_(new TileOverlayLayer),
      hovered_(new FlagNotifier(false, this)),
      actionsVisible_(new FlagNotifier(false, this)),
      longPress_(new QTimer(this)) {
  setFocusPolicy(Qt::NoFocus);
  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(0, 0, 0, 0);
  if (child_) grid->addWidget(child_, 0, 0);
  grid->addWidget(layer_, 0, 0);
  layer_->raise();
  if (overlayBuilder) overlayBuilder(layer_, hovered_, actionsVisible_);

  longPress_->setSingleShot(true);
  longPress_->setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
  connect(longPress_, &QTimer::timeout, this, [this] { runGuarded([this] { onLongPress(); }); });
}

void BaseDashboardWidgetWrapper::setLongPressDelayMs(int ms) { longPress_->setInterval(ms); }

void BaseDashboardWidgetWrapper::enterEvent(QEnterEvent* e) {
  QWidget::enterEvent(e);
  hovered_->setValue(true);
}

void BaseDashboardWidgetWrapper::leaveEvent(QEvent* e) {
  QWidget::leaveEvent(e);
  hovered_->setValue(false);
}

void BaseDashboardWidgetWrapper::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  pressing_ = true;
  longPressed_ = false;
  pressPos_ = e->position().toPoint();
  // A chart inspecting on this tile keeps long presses for itself.
  if (!ChartInspectScope::isInspectingWithin(this)) longPress_->start();
  e->accept();
}

void BaseDashboardWidgetWrapper::mouseMoveEvent(QMouseEvent* e) {
  if (pressing_ && (e->position().toPoint() - pressPos_).manhattanLength() > kTouchSlop) {
    pressing_ = false;
    longPress_->stop();
  }
  QWidget::mouseMoveEvent(e);
}

void BaseDashboardWidgetWrapper::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(e);
  const bool tap = pressing_ && !longPressed_;
  pressing_ = false;
  longPress_->stop();
  if (tap && actionsVisible_->value()) actionsVisible_->setValue(false);
  e->accept();
}

// Haptic feedback has no counterpart on this platform.
void BaseDashboardWidgetWrapper::onLongPress() {
  if (!pressing_ || ChartInspectScope::isInspectingWithin(this)) return;
  longPressed_ = true;
  actionsVisible_->setValue(true);
}

bool CardHoverScope::of(const QWidget* context) {
  const FlagNotifier* hovered = notifierOf(context);
  return hovered && hovered->value();
}

FlagNotifier* CardHoverScope::notifierOf(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget())
    if (auto* wrapper = qobject_cast<const BaseDashboardWidgetWrapper*>(w)) return wrapper->isHovered();
  return nullptr;
}

}  // namespace kestrun
