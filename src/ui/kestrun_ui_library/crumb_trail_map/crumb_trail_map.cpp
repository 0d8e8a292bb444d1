#include "ui/kestrun_ui_library/crumb_trail_map/crumb_trail_map.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <limits>

#include "core/ui_rules/overlay_geometry.h"
#include "ui/kestrun_ui_library/card/kestrun_card.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

CrumbTrailMap::CrumbTrailMap(std::vector<CrumbTrailLocation> locations, QColor color, double strokeWidth, QWidget* parent)
    : QWidget(parent), locations_(std::move(locations)), color_(color), stroke_(strokeWidth) {
  if (locations_.empty()) setFixedSize(0, 0);
}

QSize CrumbTrailMap::sizeHint() const { return locations_.empty() ? QSize(0, 0) : QSize(100, 50); }

void CrumbTrailMap::paintEvent(QPaintEvent*) {
  if (locations_.empty()) return;
  std::vector<GeoPoint> geo;
  geo.reserve(locations_.size());
  for (const auto& l : locations_) geo.push_back({l.latitude, l.longitude});
  const auto pts = projectCrumbTrail(geo, width(), height());
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath path;
  for (size_t i = 0; i < pts.size(); ++i) {
    if (i == 0) path.moveTo(pts[i].x, pts[i].y);
    else path.lineTo(pts[i].x, pts[i].y);
  }
  p.strokePath(path, QPen(color_, stroke_, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor::fromRgba(0xFF4CAF50));
  p.drawEllipse(QPointF(pts.front().x, pts.front().y), 6, 6);
  p.setBrush(QColor::fromRgba(0xFFF44336));
  p.drawEllipse(QPointF(pts.back().x, pts.back().y), 6, 6);
}

QString recentSummaryStatCaption(const RecentSummaryStat& stat) {
  return stat.average.isEmpty() ? stat.label : stat.label + QStringLiteral(" · avg ") + stat.average;
}

RecentSummaryCard::RecentSummaryCard(RecentSummaryCardData data, QWidget* parent) : QWidget(parent), d_(std::move(data)) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  if (d_.onTap) setCursor(Qt::PointingHandCursor);
  rebuild();
}

void RecentSummaryCard::setUnboundedHeight(bool unbounded) {
  unbounded_ = unbounded;
  rebuild();
}

void RecentSummaryCard::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  rebuild();
}

void RecentSummaryCard::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && d_.onTap && rect().contains(e->position().toPoint())) d_.onTap();
}

void RecentSummaryCard::rebuild() {
  const double inf = std::numeric_limits<double>::infinity();
  const double w = qMax(0, width() - 34), h = unbounded_ ? inf : qMax(0, height() - 34);
  const SummaryCardLayout lay = summaryCardLayout(w, h, d_.stats.size(), !d_.trailing.isEmpty());
  if (lay.showStats == (shownStats_ > 0) && static_cast<int>(lay.showStats ? lay.statCells : 0) == shownStats_ &&
      lay.showValueLabel == showsValueLabel_ && lay.showTrailing == showsTrailing_ && body_)
    return;
  shownStats_ = lay.showStats ? static_cast<int>(lay.statCells) : 0;
  showsValueLabel_ = lay.showValueLabel;
  showsTrailing_ = lay.showTrailing;
  if (body_) body_->deleteLater();
  auto* content = new QWidget();
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* titleRow = new QHBoxLayout();
  titleRow->setSpacing(8);
  if (d_.icon) titleRow->addWidget(new GlyphLabel(d_.icon, 18));
  auto* title = new ThemedLabel(d_.title, [] { return appTheme().text.titleMedium; });
  titleRow->addWidget(title);
  titleRow->addWidget(new ThemedLabel(d_.subtitle, [] { return appTheme().text.bodyMedium.withColor(appTheme().scheme.onSurfaceVariant); }));
  titleRow->addStretch(1);
  if (lay.showTrailing) {
    auto* t = new ThemedLabel(d_.trailing, [] { return appTheme().text.bodySmall.withColor(appTheme().scheme.onSurfaceVariant); });
    t->setObjectName(QStringLiteral("summaryTrailing"));
    titleRow->addWidget(t);
  }
  col->addLayout(titleRow);
  if (!lay.bounded) col->addSpacing(16);
  else col->addStretch(1);
  auto* value = new ThemedLabel(d_.value, [] {
    TextStyle s = appTheme().text.displaySmall.withWeight(700);
    s.size = 30;
    return s;
  });
  value->setAlignment(Qt::AlignHCenter);
  col->addWidget(value);
  if (lay.showValueLabel) {
    auto* vl = new ThemedLabel(d_.valueLabel, [] { return appTheme().text.bodySmall.withColor(appTheme().scheme.onSurfaceVariant); });
    vl->setObjectName(QStringLiteral("summaryValueLabel"));
    vl->setAlignment(Qt::AlignHCenter);
    col->addWidget(vl);
  }
  if (!lay.bounded) col->addSpacing(16);
  else col->addStretch(1);
  if (lay.showStats) {
    auto* stats = new QHBoxLayout();
    stats->setSpacing(0);
    for (size_t i = 0; i < lay.statCells; ++i) {
      auto* cell = new QWidget();
      cell->setObjectName(QStringLiteral("summaryStatCell"));
      auto* cl = new QVBoxLayout(cell);
      cl->setContentsMargins(2, 0, 2, 0);
      cl->setSpacing(0);
      auto* v = new ThemedLabel(d_.stats[i].value, [] { return TextStyle{18, 700, 0, 0, appTheme().scheme.onSurface}; });
      v->setAlignment(Qt::AlignHCenter);
      cl->addWidget(v);
      auto* c = new ThemedLabel(recentSummaryStatCaption(d_.stats[i]),
                                [] { return appTheme().text.bodySmall.withColor(appTheme().scheme.onSurfaceVariant); });
      c->setAlignment(Qt::AlignHCenter);
      cl->addWidget(c);
      stats->addWidget(cell, 1);
    }
    col->addLayout(stats);
  }
  KestrunCardOptions o;
  o.padding = 16;
  body_ = new KestrunCard(content, o);
  layout()->addWidget(body_);
}

}  // namespace kestrun
