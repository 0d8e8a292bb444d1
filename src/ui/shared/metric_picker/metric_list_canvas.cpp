#include "ui/shared/metric_picker/metric_list_canvas.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

#include "core/ui_rules/color_utils.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/small_widgets/small_widgets.h"

namespace kestrun {
namespace {

constexpr double kTilePadding = 12;
constexpr double kInfoIconSize = 16;
constexpr int kDescriptionLines = 4;

QColor onSurface(double opacity) { return withOpacity(argb(appTheme().scheme.onSurface), opacity); }

// The text broken into at most `maxLines` lines of `width`, the last one elided when more would follow.
QStringList wrappedLines(const QString& text, const QFont& font, double width, int maxLines) {
  QStringList lines;
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    if (lines.size() == maxLines - 1) {
      lines << QFontMetricsF(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width);
      break;
    }
    lines << text.mid(line.textStart(), line.textLength()).trimmed();
  }
  layout.endLayout();
  return lines;
}

QFont titleFont(const MetricListStyle& s) {
  return (s.largeTitle ? appTheme().text.bodyMedium : appTheme().text.bodySmall).font();
}

}  // namespace

MetricListCanvas::MetricListCanvas(MetricListStyle style, QWidget* parent) : QWidget(parent), style_(style) {
  setMouseTracking(true);
  setAttribute(Qt::WA_Hover);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, [this] {
    laidOutWidth_ = -1;
    relayout();
    update();
  });
}

void MetricListCanvas::setEntries(std::vector<MetricListEntry> entries) {
  entries_ = std::move(entries);
  hoverEntry_ = -1;
  laidOutWidth_ = -1;
  relayout();
  update();
}

void MetricListCanvas::setHighlight(int metricRow) {
  if (highlight_ == metricRow) return;
  highlight_ = metricRow;
  update();
}

double MetricListCanvas::entryHeight(const MetricListEntry& e, double width) const {
  const auto& text = appTheme().text;
  switch (e.kind) {
    case MetricListEntry::Kind::header: {
      double h = 16 + QFontMetricsF(text.labelSmall.font()).height();
      if (!e.subtitle.isEmpty()) h += 4 + QFontMetricsF(text.bodySmall.withSize(11).font()).height();
      return h + (e.dividerAbove ? 1 : 0);
    }
    case MetricListEntry::Kind::caption: return 12 + QFontMetricsF(text.labelSmall.font()).height();
    case MetricListEntry::Kind::divider: return 8;
    case MetricListEntry::Kind::metric: {
      if (!e.showDescription || e.metric.description.empty()) return style_.metricRowHeight;
      const double textWidth = width - 2 * style_.horizontalInset - 2 * kTilePadding - (e.showCheck ? 24 : 0);
      const QFont body = text.bodySmall.font();
      const auto lines = wrappedLines(QString::fromStdString(e.metric.description), body, std::max(40.0, textWidth),
                                      kDescriptionLines);
      const double h = 16 + QFontMetricsF(titleFont(style_)).height() + 2 + lines.size() * QFontMetricsF(body).height();
      return std::max(style_.metricRowHeight, h);
    }
  }
  return 0;
}

void MetricListCanvas::relayout() {
  const int w = std::max(1, width());
  laidOutWidth_ = w;
  tops_.assign(1, 0);
  double y = 0;
  for (size_t i = 0; i < entries_.size(); ++i) {
    if (i > 0 && entries_[i].kind == MetricListEntry::Kind::metric &&
        entries_[i - 1].kind == MetricListEntry::Kind::metric)
      y += style_.spacing;
    tops_.back() = y;
    y += entryHeight(entries_[i], w);
    tops_.push_back(y);
  }
  setMinimumHeight(contentHeight());
  updateGeometry();
}

int MetricListCanvas::contentHeight() const { return tops_.empty() ? 0 : static_cast<int>(std::ceil(tops_.back())); }

QSize MetricListCanvas::sizeHint() const { return {200, contentHeight()}; }
QSize MetricListCanvas::minimumSizeHint() const { return {0, contentHeight()}; }

void MetricListCanvas::resizeEvent(QResizeEvent*) {
  if (width() != laidOutWidth_) relayout();
}

QRect MetricListCanvas::metricRowRect(int metricRow) const {
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].kind == MetricListEntry::Kind::metric && entries_[i].metricRow == metricRow && metricRow >= 0)
      return QRectF(0, tops_[i], width(), tops_[i + 1] - tops_[i]).toAlignedRect();
  return {};
}

int MetricListCanvas::entryAt(const QPoint& pos) const {
  if (entries_.empty() || pos.y() < 0) return -1;
  const auto it = std::upper_bound(tops_.begin(), tops_.end() - 1, static_cast<double>(pos.y()));
  const int index = static_cast<int>(it - tops_.begin()) - 1;
  if (index < 0 || index >= static_cast<int>(entries_.size()) || pos.y() >= tops_[static_cast<size_t>(index) + 1])
    return -1;
  return index;
}

QRectF MetricListCanvas::infoIconRect(int index) const {
  const double top = tops_[static_cast<size_t>(index)], bottom = tops_[static_cast<size_t>(index) + 1];
  const double right = width() - style_.horizontalInset - kTilePadding;
  return {right - kInfoIconSize, (top + bottom - kInfoIconSize) / 2, kInfoIconSize, kInfoIconSize};
}

void MetricListCanvas::paintMetric(QPainter& p, const MetricListEntry& e, const QRectF& r, bool hovered) const {
  const QRectF tile = r.adjusted(style_.horizontalInset, 0, -style_.horizontalInset, 0);
  QColor fill = Qt::transparent;
  if (e.metricRow >= 0 && e.metricRow == highlight_) fill = argb(appTheme().hoverColor);
  else if (e.selected) fill = withOpacity(argb(appTheme().scheme.primary), style_.selectedOpacity);
  else if (hovered && style_.hoverFollowsMouse) fill = argb(appTheme().hoverColor);
  if (fill.alpha() > 0) {
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawRoundedRect(tile, 8, 8);
  }
  const bool withDescription = e.showDescription && !e.metric.description.empty();
  const QFont title = titleFont(style_);
  const QFontMetricsF fm(title);
  double right = tile.right() - kTilePadding;
  if (e.showCheck && e.selected) {
    p.drawPixmap(QPointF(right - 18, tile.center().y() - 9), glyphPixmap(glyph::check, 18, argb(appTheme().scheme.primary), p.device()->devicePixelRatioF()));
    right -= 24;
  }
  if (e.showInfo && !e.metric.description.empty()) {
    p.drawPixmap(QPointF(right - kInfoIconSize, tile.center().y() - kInfoIconSize / 2),
                 glyphPixmap(glyph::info, kInfoIconSize, argb(appTheme().scheme.primary), p.device()->devicePixelRatioF()));
    right -= kInfoIconSize + 6;
  }
  const double left = tile.left() + kTilePadding;
  const QSizeF badge = e.showBadge && e.metric.producedByKestrun ? KestrunProducedBadge::iconFormSize() : QSizeF();
  const double titleTop = withDescription ? tile.top() + 8 : tile.center().y() - fm.height() / 2;
  const double titleRoom = std::max(0.0, right - left - (badge.isEmpty() ? 0 : badge.width() + 6));
  const QString key = fm.elidedText(QString::fromStdString(e.metric.variable), Qt::ElideRight, titleRoom);
  p.setFont(title);
  p.setPen(argb(getColorForVariable(e.metric.variable, appTheme().brightness)));
  p.drawText(QRectF(left, titleTop, titleRoom, fm.height()), Qt::AlignLeft | Qt::AlignVCenter, key);
  if (!badge.isEmpty())
    KestrunProducedBadge::paintIconForm(p, QRectF(QPointF(left + fm.horizontalAdvance(key) + 6,
                                                          titleTop + (fm.height() - badge.height()) / 2), badge));
  if (withDescription) {
    const QFont body = appTheme().text.bodySmall.font();
    const QFontMetricsF bm(body);
    p.setFont(body);
    p.setPen(onSurface(0.6));
    double y = titleTop + fm.height() + 2;
    for (const QString& line : wrappedLines(QString::fromStdString(e.metric.description), body,
                                            std::max(40.0, right - left), kDescriptionLines)) {
      p.drawText(QRectF(left, y, right - left, bm.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
      y += bm.height();
    }
  }
}

void MetricListCanvas::paintEvent(QPaintEvent* event) {
  if (width() != laidOutWidth_) relayout();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  const auto& text = appTheme().text;
  const QRect visible = event->rect();
  for (size_t i = 0; i < entries_.size(); ++i) {
    const QRectF r(0, tops_[i], width(), tops_[i + 1] - tops_[i]);
    if (r.bottom() < visible.top()) continue;
    if (r.top() > visible.bottom()) break;
    const auto& e = entries_[i];
    switch (e.kind) {
      case MetricListEntry::Kind::header: {
        double y = r.top();
        if (e.dividerAbove) {
          p.fillRect(QRectF(0, y, width(), 1), onSurface(0.1));
          y += 1;
        }
        y += 8;
        const QFont titleFont = text.labelSmall.font();
        p.setFont(titleFont);
        p.setPen(onSurface(0.6));
        const double th = QFontMetricsF(titleFont).height();
        p.drawText(QRectF(12, y, width() - 24, th), Qt::AlignLeft | Qt::AlignVCenter, e.title);
        if (!e.subtitle.isEmpty()) {
          const QFont sub = text.bodySmall.withSize(11).font();
          p.setFont(sub);
          p.setPen(onSurface(0.5));
          p.drawText(QRectF(12, y + th + 4, width() - 24, QFontMetricsF(sub).height()), Qt::AlignLeft | Qt::AlignVCenter,
                     e.subtitle);
        }
        break;
      }
      case MetricListEntry::Kind::caption:
        p.setFont(text.labelSmall.font());
        p.setPen(onSurface(0.6));
        p.drawText(r.adjusted(12, 6, -12, -6), Qt::AlignLeft | Qt::AlignVCenter, e.title);
        break;
      case MetricListEntry::Kind::divider:
        p.fillRect(QRectF(r.left(), r.center().y(), r.width(), 1), onSurface(0.1));
        break;
      case MetricListEntry::Kind::metric: paintMetric(p, e, r, static_cast<int>(i) == hoverEntry_); break;
    }
  }
}

void MetricListCanvas::mouseMoveEvent(QMouseEvent* e) {
  const int index = entryAt(e->position().toPoint());
  const bool isMetric = index >= 0 && entries_[static_cast<size_t>(index)].kind == MetricListEntry::Kind::metric;
  const int hover = isMetric ? index : -1;
  if (hover != hoverEntry_) {
    hoverEntry_ = hover;
    setCursor(isMetric ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
  }
  if (isMetric && entries_[static_cast<size_t>(index)].metricRow >= 0)
    emit metricHovered(entries_[static_cast<size_t>(index)].metricRow);
}

void MetricListCanvas::leaveEvent(QEvent*) {
  hoverEntry_ = -1;
  update();
}

void MetricListCanvas::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  const QPoint pos = e->position().toPoint();
  const int index = entryAt(pos);
  if (index < 0 || entries_[static_cast<size_t>(index)].kind != MetricListEntry::Kind::metric) return;
  const auto& entry = entries_[static_cast<size_t>(index)];
  if (entry.showInfo && !entry.metric.description.empty() && infoIconRect(index).adjusted(-4, -4, 4, 4).contains(pos)) {
    // The description below the icon for three seconds.
    const QRect icon = infoIconRect(index).toAlignedRect();
    QToolTip::showText(mapToGlobal(icon.bottomLeft() + QPoint(0, 4)), QString::fromStdString(entry.metric.description),
                       this, icon, 3000);
    return;
  }
  emit entryActivated(index);
}

bool MetricListCanvas::event(QEvent* e) {
  // Rows carry no hover tooltips: the side panel (desktop) and the info icon (phone) show descriptions.
  if (e->type() == QEvent::ToolTip) return true;
  return QWidget::event(e);
}

QScrollArea* bareScrollAreaFor(MetricListCanvas* canvas) {
  auto* scroll = new QScrollArea();
  scroll->setWidget(canvas);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
  scroll->viewport()->setAutoFillBackground(false);
  canvas->setAutoFillBackground(false);
  return scroll;
}

}  // namespace kestrun
