#include "ui/kestrun_ui_library/common/scroll_controller.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace kestrun {

void ScrollController::attach(QAbstractScrollArea* area) {
  if (!area || std::find(areas_.begin(), areas_.end(), area) != areas_.end()) return;
  areas_.emplace_back(area);
  connect(area, &QObject::destroyed, this, [this] { std::erase_if(areas_, [](const auto& a) { return !a; }); });
}

void ScrollController::detach(QAbstractScrollArea* area) {
  std::erase_if(areas_, [area](const auto& a) { return !a || a == area; });
}

int ScrollController::clientCount() const {
  return static_cast<int>(std::count_if(areas_.begin(), areas_.end(), [](const auto& a) { return !a.isNull(); }));
}

QAbstractScrollArea* ScrollController::position() const {
  QAbstractScrollArea* found = nullptr;
  for (const auto& a : areas_) {
    if (!a) continue;
    if (found) return nullptr;
    found = a;
  }
  return found;
}

double ScrollController::offset() const {
  auto* area = position();
  return area ? area->verticalScrollBar()->value() : 0;
}

double ScrollController::minScrollExtent() const {
  auto* area = position();
  return area ? area->verticalScrollBar()->minimum() : 0;
}

double ScrollController::maxScrollExtent() const {
  auto* area = position();
  return area ? area->verticalScrollBar()->maximum() : 0;
}

double ScrollController::viewportExtent() const {
  auto* area = position();
  return area ? area->viewport()->height() : 0;
}

void ScrollController::jumpTo(double offset) {
  auto* area = position();
  if (!area || !std::isfinite(offset)) return;
  QScrollBar* bar = area->verticalScrollBar();
  bar->setValue(std::clamp(static_cast<int>(std::lround(offset)), bar->minimum(), bar->maximum()));
}

}  // namespace kestrun
