#include "ui/kestrun_ui_library/dashboard_lanes/lane_arrow_buttons.h"

#include <QHBoxLayout>
#include <QPainter>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"

namespace kestrun {

LaneArrowButtons::LaneArrowButtons(Options options, const LaneDashboardBuilders& builders, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), onUpdateWidget_(builders.onUpdateWidget), onAddLane_(builders.onAddLane) {
  setObjectName(QStringLiteral("laneArrowButtons"));
  if (!o_.isEditing) {
    setFixedSize(0, 0);
    hide();
    return;
  }
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(4, 4, 4, 4);
  row->setSpacing(2);
  // Light icons: the toolbar is dark in both themes.
  const auto add = [&](char32_t glyph, const QString& tooltip, void (LaneArrowButtons::*action)(), double size) {
    KestrunIconButton::Options o;
    o.tooltip = tooltip;
    o.size = size;
    o.color = QColor(Qt::white);
    row->addWidget(new KestrunIconButton(glyph, [this, action] { (this->*action)(); }, o));
  };
  if (o_.isMobile) {
    add(lane_glyph::moveUp, QStringLiteral("Move up"), &LaneArrowButtons::moveUp, 16);
    add(lane_glyph::moveDown, QStringLiteral("Move down"), &LaneArrowButtons::moveDown, 16);
    const bool full = o_.widget.layout().width > 2;
    add(full ? lane_glyph::makeHalf : lane_glyph::makeFull, full ? QStringLiteral("Make half-width") : QStringLiteral("Make full-width"),
        &LaneArrowButtons::toggleWidth, 16);
  } else {
    add(lane_glyph::moveLeft, QStringLiteral("Move left"), &LaneArrowButtons::moveLeft, 14);
    add(lane_glyph::moveUp, QStringLiteral("Move up"), &LaneArrowButtons::moveUp, 14);
    add(lane_glyph::moveDown, QStringLiteral("Move down"), &LaneArrowButtons::moveDown, 14);
    add(lane_glyph::moveRight, QStringLiteral("Move right"), &LaneArrowButtons::moveRight, 14);
  }
}

LaneMoves LaneArrowButtons::moves() const {
  return LaneMoves(o_.widget, o_.sectionWidget.size, o_.widgets, o_.laneIndex, o_.sectionIndex);
}

void LaneArrowButtons::moveLeft() {
  if (!o_.isMobile) apply(moves().moveLeft());
}

void LaneArrowButtons::moveRight() {
  if (!o_.isMobile) apply(moves().moveRight());
}

void LaneArrowButtons::apply(const LaneMovePlan& plan) const {
  if (plan.addLaneAt && onAddLane_) onAddLane_(plan.addLaneAt);
  if (!onUpdateWidget_) return;
  for (const auto& w : plan.updates) onUpdateWidget_(w);
}

void LaneArrowButtons::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0, 0, 0, 140));
  p.drawRoundedRect(rect(), 8, 8);
}

}  // namespace kestrun
