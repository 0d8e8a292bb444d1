#include "ui/kestrun_ui_library/common/components/dashboard/chart_inspect_scope.h"

#include <QWidget>

namespace kestrun {

const ChartInspectScope* ChartInspectScope::maybeOf(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget())
    if (auto* scope = dynamic_cast<const ChartInspectScope*>(w)) return scope;
  return nullptr;
}

bool ChartInspectScope::isInspectingWithin(const QWidget* tile) {
  if (!tile) return false;
  if (auto* around = maybeOf(tile); around && around->isInspectActive()) return true;
  for (const QWidget* child : tile->findChildren<QWidget*>())
    if (auto* scope = dynamic_cast<const ChartInspectScope*>(child); scope && scope->isInspectActive()) return true;
  return false;
}

}  // namespace kestrun
