#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_trackball_overlay.h"

#include <QPainter>

#include "core/graph/plot/chart_trackball_layout.h"
#include "core/kernel/guarded_zone.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_tooltip_card.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

ChartTrackballOverlay::ChartTrackballOverlay(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setAttribute(Qt::WA_NoSystemBackground);
}

void ChartTrackballOverlay::setConfig(ChartTrackballOverlayConfig config) {
  config_ = std::move(config);
  if (watched_ != config_.controller) {
    disconnect(connection_);
    watched_ = config_.controller;
    if (watched_) connection_ = connect(watched_, &ChartHoverController::changed, this, [this] { update(); });
  }
  update();
}

void ChartTrackballOverlay::paintEvent(QPaintEvent*) {
  lastLineX_.reset();
  lastCard_.reset();
  lastContent_.reset();
  if (!watched_) return;
  runGuarded([&] {
    const auto highlight = watched_->highlightX();
    if (!highlight) return;
    const TrackballInsets insets{config_.leftInset, config_.rightInset, config_.bottomInset};
    const double x = config_.toPlotX ? config_.toPlotX(*highlight) : *highlight;
    const auto lineX = trackballLineX(x, config_.minX, config_.maxX, width(), insets);
    if (!lineX) return;
    lastLineX_ = lineX;
    QPainter p(this);
    p.fillRect(QRectF(*lineX, 0, 1, std::max(height() - config_.bottomInset, 0.0)),
               QColor::fromRgba(appTheme().scheme.primary));
    if (watched_->isClamped()) return;
    std::optional<ChartTooltipData> content = config_.tooltipBuilder ? config_.tooltipBuilder() : config_.tooltipData;
    if (!content || content->isEmpty()) return;
    const double maxWidth = trackballCardMaxWidth(width(), insets);
    const QSizeF size = ChartTooltipCard::size(*content, maxWidth);
    const auto place = trackballCardPosition(*lineX, width(), height(), size.width(), size.height(), insets);
    ChartTooltipCard::paint(p, QPointF(place.x, place.y), *content, maxWidth);
    lastCard_ = QRectF(QPointF(place.x, place.y), size);
    lastContent_ = std::move(content);
  });
}

}  // namespace kestrun
