#include "ui/features/home/dashboard_widget/performance/load_projection_metric_tile.h"

#include <QPainter>
#include <cmath>

#include "core/kernel/guarded_zone.h"
#include "ui/features/home/dashboard_widget/performance/performance_pieces.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

constexpr double kLabelHeight = 14;
constexpr double kValueHeight = 22;

}  // namespace

LoadProjectionMetricTile::LoadProjectionMetricTile(QString label, QString value, QColor color, QWidget* parent)
    : QWidget(parent), label_(std::move(label)), value_(std::move(value)), color_(color) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor LoadProjectionMetricTile::tileColor() const {
  const QColor surface = argb(appTheme().scheme.surface);
  const double t = 0.22;
  return QColor::fromRgbF(static_cast<float>(color_.redF() + (surface.redF() - color_.redF()) * t),
                          static_cast<float>(color_.greenF() + (surface.greenF() - color_.greenF()) * t),
                          static_cast<float>(color_.blueF() + (surface.blueF() - color_.blueF()) * t),
                          static_cast<float>(color_.alphaF() + (surface.alphaF() - color_.alphaF()) * t));
}

QSize LoadProjectionMetricTile::sizeHint() const {
  return {120, static_cast<int>(8 + kLabelHeight + 2 + kValueHeight + 8)};
}

QSize LoadProjectionMetricTile::minimumSizeHint() const { return {40, sizeHint().height()}; }

void LoadProjectionMetricTile::paintEvent(QPaintEvent*) {
  runGuarded([&] {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor tile = tileColor();
    p.setPen(QPen(withOpacity(tile, 0.22), 1));
    p.setBrush(withOpacity(tile, 0.12));
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    const auto& text = appTheme().text;
    const double inner = std::max(0.0, width() - 20.0);
    const QFont labelFont = text.labelSmall.font();
    p.setFont(labelFont);
    p.setPen(performanceSecondaryText());
    p.drawText(QRectF(10, 8, inner, kLabelHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(labelFont).elidedText(label_, Qt::ElideRight, inner));
    const QFont valueFont = text.titleMedium.withWeight(800).font();
    p.setFont(valueFont);
    p.setPen(tile);
    p.drawText(QRectF(10, 8 + kLabelHeight + 2, inner, kValueHeight), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(valueFont).elidedText(value_, Qt::ElideRight, inner));
  });
}

}  // namespace kestrun
