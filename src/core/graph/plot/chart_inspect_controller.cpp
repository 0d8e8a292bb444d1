#include "core/graph/plot/chart_inspect_controller.h"

#include <algorithm>
#include <cmath>

#include "core/graph/plot/chart_hover_controller.h"

namespace kestrun {

void ChartInspectController::activate() {
  if (mode_ == ChartInspectMode::active) return;
  mode_ = ChartInspectMode::active;
  emit changed();
}

void ChartInspectController::deactivate() {
  if (mode_ == ChartInspectMode::idle) return;
  mode_ = ChartInspectMode::idle;
  emit changed();
}

std::optional<double> ChartInspectGeometry::domainXFromLocal(double localX) const {
  const double plotWidth = std::max(1.0, width - leftInset - rightInset);
  const double d = std::clamp(localX - leftInset, 0.0, plotWidth);
  if (!(maxX - minX > 0)) return std::nullopt;
  return minX + d / plotWidth * (maxX - minX);
}

bool ChartInspectGeometry::isSameSlot(double previous, double current) const {
  const double range = std::abs(maxX - minX);
  const double tolerance = range > 0 ? range * 1e-6 : 1e-9;
  return std::abs(previous - current) <= tolerance;
}

ChartInspectGestures::ChartInspectGestures(ChartInspectController& controller, ChartHoverController& hover,
                                           ChartInspectGeometry geometry, std::function<void(double)> onInspectX,
                                           std::function<void(QPointF)> onContextMenu)
    : controller_(controller),
      hover_(hover),
      geometry_(geometry),
      onInspectX_(std::move(onInspectX)),
      onContextMenu_(std::move(onContextMenu)) {}

std::optional<double> ChartInspectGestures::applyLocal(double localX) {
  auto x = geometry_.domainXFromLocal(localX);
  if (!x) return std::nullopt;
  if (auto snapped = hover_.nearestXValue(*x)) x = snapped;
  hover_.showAtX(*x);
  if (onInspectX_) onInspectX_(*x);
  return x;
}

void ChartInspectGestures::tapDown(QPointF localPos, QPointF globalPos) {
  tapLocal_ = localPos;
  tapGlobal_ = globalPos;
}

ChartInspectGestures::TapOutcome ChartInspectGestures::tap() {
  if (!tapLocal_ || !geometry_.domainXFromLocal(tapLocal_->x())) return TapOutcome::none;
  const bool wasActive = controller_.isActive();
  const auto previous = hover_.highlightX();
  controller_.activate();
  const auto applied = applyLocal(tapLocal_->x());
  if (wasActive && previous && applied && geometry_.isSameSlot(*previous, *applied) && onContextMenu_ && tapGlobal_) {
    onContextMenu_(*tapGlobal_);
    return TapOutcome::openedMenu;
  }
  return TapOutcome::placed;
}

bool ChartInspectGestures::longPress(QPointF localPos, QPointF globalPos) {
  if (geometry_.domainXFromLocal(localPos.x())) {
    controller_.activate();
    applyLocal(localPos.x());
  }
  if (!hover_.highlightX() || !onContextMenu_) return false;
  onContextMenu_(globalPos);
  return true;
}

bool ChartInspectGestures::drag(QPointF localPos) {
  if (!controller_.isActive()) return false;
  return applyLocal(localPos.x()).has_value();
}

}  // namespace kestrun
