#include "ui/kestrun_ui_library/dashboard_lanes/lane_builders.h"

#include <QPainter>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

QWidget* LaneDashboardBuilders::iconButton(QWidget* context, char32_t icon, std::function<void()> onPressed,
                                           const QString& tooltip, double size) const {
  if (iconButtonBuilder) return iconButtonBuilder(context, icon, std::move(onPressed), tooltip, size);
  KestrunIconButton::Options o;
  o.tooltip = tooltip;
  o.size = size;
  return new KestrunIconButton(icon, std::move(onPressed), o);
}

namespace {
QPen dashPen(const QColor& color) {
  QPen pen(color, 2);
  pen.setDashPattern({2, 2});  // in pen widths: 4 drawn, 4 empty
  pen.setCapStyle(Qt::FlatCap);
  return pen;
}
}  // namespace

void DottedSideBorderPainter::paint(QPainter& p, const QSize& size) const {
  p.setPen(dashPen(color_));
  p.drawLine(QPointF(1, 0), QPointF(1, size.height()));
  p.drawLine(QPointF(size.width() - 1, 0), QPointF(size.width() - 1, size.height()));
}

void DottedHorizontalBorderPainter::paint(QPainter& p, const QSize& size) const {
  p.setPen(dashPen(color_));
  p.drawLine(QPointF(0, 1), QPointF(size.width(), 1));
  p.drawLine(QPointF(0, size.height() - 1), QPointF(size.width(), size.height() - 1));
}

QColor laneOutlineColor() {
  QColor c = argb(appTheme().scheme.outline);
  c.setAlphaF(0.3);
  return c;
}

}  // namespace kestrun
