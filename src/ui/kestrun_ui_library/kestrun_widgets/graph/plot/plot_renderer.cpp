#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/plot_renderer.h"

#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "core/graph/plot/axis/chart_axis_places.h"
#include "core/graph/plot/chart_data_utils.h"
#include "core/graph/plot/chart_hover_controller.h"
#include "core/graph/plot/chart_line_geometry.h"
#include "core/graph/plot/plot_composition.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/qt_text_measurer.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

QColor qcolor(Argb c) { return QColor::fromRgba(c); }
bool invisible(Argb c) { return (c >> 24) == 0; }

QPen dashedPen(const QColor& color, double width, const std::optional<DashPattern>& dash) {
  QPen pen(color, width);
  pen.setCapStyle(Qt::FlatCap);
  pen.setJoinStyle(Qt::RoundJoin);
  if (dash && dash->on > 0 && width > 0) pen.setDashPattern({dash->on / width, std::max(dash->off, 0.01) / width});
  return pen;
}

QPainterPath roundedRodPath(const QRectF& r, const BarCornerRadii& radii) {
  QPainterPath path;
  const double limit = std::min(r.width(), r.height()) / 2;
  const double tl = std::min(radii.topLeft, limit), tr = std::min(radii.topRight, limit);
  const double bl = std::min(radii.bottomLeft, limit), br = std::min(radii.bottomRight, limit);
  if (tl <= 0 && tr <= 0 && bl <= 0 && br <= 0) {
    path.addRect(r);
    return path;
  }
  path.moveTo(r.left() + tl, r.top());
  path.lineTo(r.right() - tr, r.top());
  if (tr > 0) path.arcTo(QRectF(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr), 90, -90);
  path.lineTo(r.right(), r.bottom() - br);
  if (br > 0) path.arcTo(QRectF(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
  path.lineTo(r.left() + bl, r.bottom());
  if (bl > 0) path.arcTo(QRectF(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
  path.lineTo(r.left(), r.top() + tl);
  if (tl > 0) path.arcTo(QRectF(r.left(), r.top(), 2 * tl, 2 * tl), 180, -90);
  path.closeSubpath();
  return path;
}

double sideSize(const ChartAxisTitle& t) { return t.show ? std::max(t.reservedSize, 0.0) : 0; }

// The values a side asks labels for: its places and, when included, the ends.
std::vector<double> labelValues(double min, double max, double interval, ChartAxisPlaces kind, bool minIncluded,
                                bool maxIncluded) {
  std::vector<double> values = chartAxisPlaces(min, max, interval, kind);
  const double eps = std::fabs(interval) * 1e-9;
  auto has = [&](double v) {
    return std::any_of(values.begin(), values.end(), [&](double w) { return std::fabs(w - v) <= eps; });
  };
  if (minIncluded && !has(min)) values.insert(values.begin(), min);
  if (maxIncluded && !has(max)) values.push_back(max);
  return values;
}

void paintValueLabel(QPainter& p, const PlotValueLabelDot& label, QPointF centre, const QRectF& clip) {
  const double r = label.dotRadius();
  if (label.highlighted) {
    p.setPen(QPen(qcolor(label.dotColor), PlotValueLabelDot::kRingWidth));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(centre, PlotValueLabelDot::kRingRadius, PlotValueLabelDot::kRingRadius);
  }
  if (label.drawsDot()) {
    p.setPen(Qt::NoPen);
    p.setBrush(qcolor(label.dotColor));
    p.drawEllipse(centre, r, r);
  }
  if (label.text.empty()) return;
  const QFont font = chartFont({PlotValueLabelDot::kFontFamily, label.fontSize(), label.fontWeight()});
  const QFontMetricsF metrics(font);
  const QString text = QString::fromStdString(label.text);
  const double tw = metrics.horizontalAdvance(text), th = metrics.height();
  const ChartRect box = label.box(centre.x(), centre.y(), tw, th,
                                  ChartRect{clip.left(), clip.top(), clip.width(), clip.height()});
  p.setPen(Qt::NoPen);
  p.setBrush(qcolor(label.backgroundColor));
  p.drawRoundedRect(QRectF(box.left, box.top, box.width, box.height), 4, 4);
  p.setFont(font);
  p.setPen(qcolor(label.textColor));
  p.drawText(QRectF(box.left + 3, box.top + 1.5, tw + 1, th), Qt::AlignLeft | Qt::AlignTop, text);
}

// Large polygons rasterise slowly when antialiased in one piece: above this many corners they are filled
// without antialiasing (their edges lie under the line that bounds them) in pieces that share their edges
// exactly, so no seam shows.
constexpr int kSmoothFillCorners = 600;
constexpr int kFillPiece = 64;
constexpr size_t kStrokePiece = 64;

// `poly` is a band when `upper` is set: its first `upper` corners run along the top edge and the rest, as
// many, back along the bottom edge; only a band is filled in pieces.
void fillPolygon(QPainter& p, const QPolygonF& poly, const QBrush& brush, qsizetype upper = -1) {
  p.setPen(Qt::NoPen);
  p.setBrush(brush);
  if (poly.size() <= kSmoothFillCorners) {
    p.drawPolygon(poly);
    return;
  }
  const bool aa = p.testRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::Antialiasing, false);
  // A closed outline of an upper edge (the first half) and a lower edge run backwards: pieces of both.
  const qsizetype n = poly.size();
  if (upper > 1 && upper * 2 == n) {
    for (qsizetype s = 0; s + 1 < upper; s += kFillPiece) {
      const qsizetype e = std::min(upper - 1, s + kFillPiece);
      QPolygonF piece;
      for (qsizetype i = s; i <= e; ++i) piece << poly[i];
      for (qsizetype i = e; i >= s; --i) piece << poly[n - 1 - i];
      p.drawPolygon(piece);
    }
  } else {
    p.drawPolygon(poly);
  }
  p.setRenderHint(QPainter::Antialiasing, aa);
}

// The area under a reduced line, column by column: from the lowest point of the line in each pixel column
// down to the floor. The line itself covers the rest of the column.
void paintColumnArea(QPainter& p, const std::vector<std::vector<QPointF>>& runs, double floor, const QColor& color) {
  const bool aa = p.testRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (const auto& run : runs) {
    if (run.size() < 2) continue;
    const auto first = static_cast<int64_t>(std::floor(run.front().x()));
    const auto last = static_cast<int64_t>(std::floor(run.back().x()));
    if (last < first) continue;
    std::vector<double> lowest(static_cast<size_t>(last - first + 1), -INFINITY);
    for (size_t i = 0; i + 1 < run.size(); ++i) {
      const QPointF a = run[i], b = run[i + 1];
      const double x0 = std::min(a.x(), b.x()), x1 = std::max(a.x(), b.x());
      auto yAt = [&](double x) { return x1 > x0 ? a.y() + (b.y() - a.y()) * (x - a.x()) / (b.x() - a.x()) : std::max(a.y(), b.y()); };
      for (auto c = static_cast<int64_t>(std::floor(x0)); c <= static_cast<int64_t>(std::floor(x1)); ++c) {
        if (c < first || c > last) continue;
        const double l = std::max(x0, static_cast<double>(c)), r = std::min(x1, static_cast<double>(c + 1));
        auto& slot = lowest[static_cast<size_t>(c - first)];
        slot = std::max({slot, yAt(l), yAt(r)});
      }
    }
    // One-pixel lines down each column: the fastest fill Qt's raster engine has for many thin pieces.
    QList<QLineF> columns;
    columns.reserve(static_cast<qsizetype>(lowest.size()));
    for (int64_t c = first; c <= last; ++c) {
      const double top = lowest[static_cast<size_t>(c - first)];
      if (!std::isfinite(top) || top >= floor) continue;
      const double x = static_cast<double>(c) + 0.5;
      columns.append(QLineF(x, std::round(top) + 0.5, x, floor - 0.5));
    }
    p.setPen(QPen(color, 0));
    p.drawLines(columns);
  }
  p.setRenderHint(QPainter::Antialiasing, aa);
}

std::optional<size_t> nearestPointIndex(const ChartLineSeries& line, double x) {
  const auto& pts = line.points;
  if (pts.empty()) return std::nullopt;
  if (line.xAscending) {
    auto it = std::lower_bound(pts.begin(), pts.end(), x, [](const PlotPoint& p, double t) { return p.x < t; });
    if (it == pts.end()) return pts.size() - 1;
    if (it == pts.begin()) return 0;
    const auto i = static_cast<size_t>(it - pts.begin());
    return std::fabs(pts[i - 1].x - x) <= std::fabs(pts[i].x - x) ? i - 1 : i;
  }
  std::optional<size_t> best;
  double bestDistance = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    if (std::isnan(pts[i].x) || std::isnan(pts[i].y)) continue;
    const double d = std::fabs(pts[i].x - x);
    if (!best || d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

}  // namespace

PlotRenderColors PlotRenderColors::fromTheme() { return {QColor::fromRgba(appTheme().scheme.onSurfaceVariant)}; }

void PlotRenderer::setSpec(PlotSpec spec) {
  spec_ = std::move(spec);
  relayout();
}

void PlotRenderer::setSize(QSizeF size) {
  if (size == size_) return;
  size_ = size;
  relayout();
}

void PlotRenderer::relayout() {
  double left = 0, right = 0, top = 0, bottom = 0;
  for (const auto& l : spec_.layers) {
    left = std::max(left, sideSize(l.titles.left));
    right = std::max(right, sideSize(l.titles.right));
    top = std::max(top, sideSize(l.titles.top));
    bottom = std::max(bottom, sideSize(l.titles.bottom));
  }
  plot_ = QRectF(left, top, std::max(size_.width() - left - right, 0.0), std::max(size_.height() - top - bottom, 0.0));
  groups_.clear();
  for (const auto& l : spec_.layers)
    groups_.push_back(l.scaleBarsToSlots ? scaleBarGroupWidths(l.groups, plot_.width()) : l.groups);
}

double PlotRenderer::xToPixel(size_t layer, double x) const {
  const auto& l = spec_.layers[layer];
  if (l.kind == ChartBundleKind::bar) {
    const auto n = static_cast<double>(groups_[layer].size());
    return n > 0 ? plot_.left() + (x + 0.5) / n * plot_.width() : plot_.center().x();
  }
  const double span = l.maxX - l.minX;
  return span > 0 ? plot_.left() + (x - l.minX) / span * plot_.width() : plot_.center().x();
}

double PlotRenderer::yToPixel(size_t layer, double y) const {
  const auto& l = spec_.layers[layer];
  const double span = l.maxY - l.minY;
  return span > 0 ? plot_.bottom() - (y - l.minY) / span * plot_.height() : plot_.center().y();
}

void PlotRenderer::paintStatic(QPainter& p) const {
  if (spec_.layers.empty() || plot_.width() <= 0 || plot_.height() <= 0) return;
  paintGrid(p);
  p.save();
  if (spec_.clip) p.setClipRect(plot_);
  paintBands(p);
  paintExtraLines(p, false);
  for (size_t i = 0; i < spec_.layers.size(); ++i) {
    if (spec_.layers[i].kind == ChartBundleKind::bar) paintBars(p, i);
    else paintLines(p, i);
  }
  paintExtraLines(p, true);
  p.restore();
  for (size_t i = 0; i < spec_.layers.size(); ++i) paintAxisLabels(p, i);
}

void PlotRenderer::paintGrid(QPainter& p) const {
  for (size_t i = 0; i < spec_.layers.size(); ++i) {
    const auto& l = spec_.layers[i];
    const auto& g = l.grid;
    if (!g.horizontal && !g.vertical) continue;
    p.save();
    p.setPen(dashedPen(qcolor(g.color), g.lineWidth, g.dash));
    if (g.horizontal) {
      const double interval = g.horizontalInterval ? *g.horizontalInterval
                              : l.titles.left.interval ? *l.titles.left.interval
                                                        : defaultChartAxisInterval(l.minY, l.maxY, plot_.height());
      for (double v : chartAxisPlaces(l.minY, l.maxY, interval, ChartAxisPlaces::interval)) {
        const double y = yToPixel(i, v);
        p.drawLine(QPointF(plot_.left(), y), QPointF(plot_.right(), y));
      }
    }
    if (g.vertical) {
      const bool bars = l.kind == ChartBundleKind::bar;
      const double lo = bars ? 0 : l.minX, hi = bars ? static_cast<double>(groups_[i].size()) - 1 : l.maxX;
      const double interval = g.verticalInterval ? *g.verticalInterval
                              : l.titles.bottom.interval ? *l.titles.bottom.interval
                                                          : (bars ? 1 : defaultChartAxisInterval(lo, hi, plot_.width()));
      for (double v : chartAxisPlaces(lo, hi, interval, bars ? ChartAxisPlaces::interval : l.titles.bottom.places)) {
        const double x = xToPixel(i, v);
        p.drawLine(QPointF(x, plot_.top()), QPointF(x, plot_.bottom()));
      }
    }
    p.restore();
    return;  // layers share one grid
  }
}

void PlotRenderer::paintBands(QPainter& p) const {
  for (const auto& band : spec_.bands) {
    QRectF r;
    if (band.orientation == PlotLineOrientation::horizontal) {
      const double a = yToPixel(0, band.from), b = yToPixel(0, band.to);
      r = QRectF(QPointF(plot_.left(), std::min(a, b)), QPointF(plot_.right(), std::max(a, b)));
    } else {
      const double a = xToPixel(0, band.from), b = xToPixel(0, band.to);
      r = QRectF(QPointF(std::min(a, b), plot_.top()), QPointF(std::max(a, b), plot_.bottom()));
    }
    p.fillRect(r, qcolor(band.color));
  }
}

void PlotRenderer::paintExtraLines(QPainter& p, bool above) const {
  for (const auto& line : spec_.extraLines) {
    if (line.aboveSeries != above) continue;
    p.setPen(dashedPen(qcolor(line.color), line.width, line.dash));
    QPointF a, b;
    if (line.orientation == PlotLineOrientation::horizontal) {
      const double y = yToPixel(0, line.value);
      a = {plot_.left(), y};
      b = {plot_.right(), y};
    } else {
      const double x = xToPixel(0, line.value);
      a = {x, plot_.top()};
      b = {x, plot_.bottom()};
    }
    p.drawLine(a, b);
    if (!line.label.empty()) {
      p.setFont(chartFont({line.labelFontFamily, 10, 500}));
      p.setPen(qcolor(line.color));
      const QString text = QString::fromStdString(line.label);
      const QFontMetricsF m(p.font());
      if (line.orientation == PlotLineOrientation::horizontal)
        p.drawText(QPointF(b.x() - m.horizontalAdvance(text) - 4, b.y() - 3), text);
      else
        p.drawText(QPointF(a.x() + 3, a.y() + m.ascent() + 2), text);
    }
  }
}

QRectF PlotRenderer::rodRect(size_t layer, size_t group, size_t rodIndex) const {
  const auto& g = groups_[layer][group];
  double total = g.barsSpace * static_cast<double>(g.rods.empty() ? 0 : g.rods.size() - 1);
  for (const auto& r : g.rods) total += r.width;
  double x = xToPixel(layer, static_cast<double>(group)) - total / 2;
  for (size_t k = 0; k < rodIndex; ++k) x += g.rods[k].width + g.barsSpace;
  const auto& rod = g.rods[rodIndex];
  const double a = yToPixel(layer, rod.fromY), b = yToPixel(layer, rod.toY);
  return QRectF(QPointF(x, std::min(a, b)), QPointF(x + rod.width, std::max(a, b)));
}

void PlotRenderer::paintRod(QPainter& p, const QRectF& rect, const BarRod& rod, size_t layer) const {
  const bool border = rod.borderWidth > 0 && !invisible(rod.borderColor);
  if (invisible(rod.color) && rod.stackItems.empty() && !border) return;  // a placeholder slot
  const auto& r = rod.radius;
  const bool square = r.topLeft <= 0 && r.topRight <= 0 && r.bottomLeft <= 0 && r.bottomRight <= 0;
  if (square && rod.stackItems.empty() && !border) {
    p.fillRect(rect, qcolor(rod.color));
    return;
  }
  const QPainterPath path = roundedRodPath(rect, r);
  p.setPen(Qt::NoPen);
  if (!invisible(rod.color)) p.fillPath(path, qcolor(rod.color));
  if (!rod.stackItems.empty()) {
    p.save();
    p.setClipPath(path, Qt::IntersectClip);
    for (const auto& item : rod.stackItems) {
      const double a = yToPixel(layer, item.fromY), b = yToPixel(layer, item.toY);
      p.fillRect(QRectF(QPointF(rect.left(), std::min(a, b)), QPointF(rect.right(), std::max(a, b))), qcolor(item.color));
    }
    p.restore();
  }
  if (border) {
    p.setPen(QPen(qcolor(rod.borderColor), rod.borderWidth));
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  }
}

void PlotRenderer::paintBars(QPainter& p, size_t layer) const {
  const auto& groups = groups_[layer];
  // Hair-thin plain bars (years of days) become one-pixel lines down their pixel column, batched by colour:
  // thousands of antialiased rectangles would dominate the paint.
  std::map<Argb, QList<QLineF>> thin;
  for (size_t g = 0; g < groups.size(); ++g)
    for (size_t r = 0; r < groups[g].rods.size(); ++r) {
      const BarRod& rod = groups[g].rods[r];
      const QRectF rect = rodRect(layer, g, r);
      const auto& rr = rod.radius;
      const bool plain = rod.stackItems.empty() && !(rod.borderWidth > 0 && !invisible(rod.borderColor)) &&
                         std::max({rr.topLeft, rr.topRight, rr.bottomLeft, rr.bottomRight}) < 0.5;
      if (plain && rect.width() < 1.5) {
        if (invisible(rod.color)) continue;
        const double x = std::floor(rect.center().x()) + 0.5;
        thin[rod.color].append(QLineF(x, std::round(rect.top()) + 0.5, x, std::max(std::round(rect.bottom()) - 0.5, std::round(rect.top()) + 0.5)));
        continue;
      }
      paintRod(p, rect, rod, layer);
    }
  if (thin.empty()) return;
  const bool aa = p.testRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::Antialiasing, false);
  for (const auto& [color, lines] : thin) {
    p.setPen(QPen(qcolor(color), 0));
    p.drawLines(lines);
  }
  p.setRenderHint(QPainter::Antialiasing, aa);
}

bool PlotRenderer::decimated(size_t layer, const ChartLineSeries& line) const {
  const auto& l = spec_.layers[layer];
  return decimate_ && l.maxX > l.minX && lineNeedsDecimation(line.points.size(), plot_.width());
}

std::vector<std::vector<PlotPoint>> PlotRenderer::drawnRuns(size_t layer, const ChartLineSeries& line) const {
  const auto& l = spec_.layers[layer];
  const double span = l.maxX - l.minX;
  if (decimated(layer, line)) {
    const double ppu = plot_.width() / span;
    return splitPlotPointsByNulls(decimateLineForColumns(line.points, plot_.left() - l.minX * ppu, ppu));
  }
  return splitPlotPointsByNulls(line.points);
}

void PlotRenderer::addRunToPath(QPainterPath& path, const std::vector<QPointF>& px, const ChartLineSeries& line) const {
  path.moveTo(px.front());
  if (line.curved && px.size() > 2) {
    std::vector<PlotPoint> pts;
    pts.reserve(px.size());
    for (const auto& q : px) pts.push_back({q.x(), q.y()});
    for (const auto& s : monotoneCubicSegments(pts, line.curveSmoothness))
      path.cubicTo(QPointF(s.control1.x, s.control1.y), QPointF(s.control2.x, s.control2.y), QPointF(s.end.x, s.end.y));
    return;
  }
  for (size_t i = 1; i < px.size(); ++i) path.lineTo(px[i]);
}

void PlotRenderer::paintLines(QPainter& p, size_t layer) const {
  const auto& lines = spec_.layers[layer].lineList();
  std::vector<std::vector<std::vector<QPointF>>> pixelRuns(lines.size());
  for (size_t s = 0; s < lines.size(); ++s)
    for (const auto& run : drawnRuns(layer, lines[s])) {
      std::vector<QPointF> px;
      px.reserve(run.size());
      for (const auto& pt : run) px.emplace_back(xToPixel(layer, pt.x), yToPixel(layer, pt.y));
      pixelRuns[s].push_back(std::move(px));
    }

  // Fills between two lines, run by run.
  for (const auto& fill : spec_.layers[layer].fills) {
    if (fill.from < 0 || fill.to < 0 || static_cast<size_t>(fill.from) >= lines.size() ||
        static_cast<size_t>(fill.to) >= lines.size())
      continue;
    const auto& a = pixelRuns[static_cast<size_t>(fill.from)];
    const auto& b = pixelRuns[static_cast<size_t>(fill.to)];
    double lo = plot_.right(), hi = plot_.left();
    for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
      if (a[k].empty() || b[k].empty()) continue;
      lo = std::min({lo, a[k].front().x(), b[k].front().x()});
      hi = std::max({hi, a[k].back().x(), b[k].back().x()});
    }
    QBrush brush;
    if (fill.gradient && fill.gradient->colors.size() == fill.gradient->stops.size() && hi > lo) {
      // Qt keeps one colour per stop position: the second of two equal stops (a hard edge at a crossing)
      // moves a hair to the right so both colours stay.
      QLinearGradient gradient(QPointF(lo, 0), QPointF(hi, 0));
      double previous = -1;
      for (size_t k = 0; k < fill.gradient->colors.size(); ++k) {
        const double at = std::clamp(std::max(fill.gradient->stops[k], previous + 1e-6), 0.0, 1.0);
        gradient.setColorAt(at, qcolor(fill.gradient->colors[k]));
        previous = at;
      }
      brush = QBrush(gradient);
    } else if (fill.color) {
      brush = QBrush(qcolor(*fill.color));
    } else {
      continue;
    }
    for (size_t k = 0; k < std::min(a.size(), b.size()); ++k) {
      if (a[k].empty() || b[k].empty()) continue;
      QPolygonF poly;
      for (const auto& q : a[k]) poly << q;
      for (auto it = b[k].rbegin(); it != b[k].rend(); ++it) poly << *it;
      fillPolygon(p, poly, brush, a[k].size() == b[k].size() ? static_cast<qsizetype>(a[k].size()) : -1);
    }
  }

  // Areas below, then the lines, then dots and value labels.
  const double floor = plot_.bottom();
  for (size_t s = 0; s < lines.size(); ++s) {
    if (!lines[s].areaBelowColor || invisible(*lines[s].areaBelowColor)) continue;
    const QColor color = qcolor(*lines[s].areaBelowColor);
    if (decimated(layer, lines[s])) {
      paintColumnArea(p, pixelRuns[s], floor, color);
      continue;
    }
    for (const auto& px : pixelRuns[s]) {
      QPolygonF edge;
      if (lines[s].curved && px.size() > 2) {
        QPainterPath run;
        addRunToPath(run, px, lines[s]);
        edge = run.toSubpathPolygons().value(0);
      } else {
        edge = QPolygonF(QList<QPointF>(px.begin(), px.end()));
      }
      // The band from the line down to the floor.
      const qsizetype upper = edge.size();
      for (qsizetype i = upper; i-- > 0;) edge << QPointF(edge[i].x(), floor);
      fillPolygon(p, edge, color, upper);
    }
  }
  p.setBrush(Qt::NoBrush);
  for (size_t s = 0; s < lines.size(); ++s) {
    const auto& line = lines[s];
    if (line.width <= 0 || invisible(line.color)) continue;
    QPen pen = dashedPen(qcolor(line.color), line.width, line.dash);
    for (const auto& px : pixelRuns[s]) {
      // A long solid straight line is stroked in pieces: one outline of thousands of corners rasterises
      // slowly. Round ends join the pieces without a notch (and without a visible overlap when opaque).
      if (!line.curved && !line.dash && px.size() > kStrokePiece && (line.color >> 24) == 0xFF) {
        pen.setCapStyle(Qt::RoundCap);
        // A dense line has several corners per pixel column, where a round join is invisible but
        // computing its arc is most of the stroke's cost.
        if (lineNeedsDecimation(line.points.size(), plot_.width())) pen.setJoinStyle(Qt::BevelJoin);
        p.setPen(pen);
        for (size_t start = 0; start + 1 < px.size(); start += kStrokePiece) {
          const size_t end = std::min(px.size() - 1, start + kStrokePiece);
          p.drawPolyline(px.data() + start, static_cast<int>(end - start + 1));
        }
        continue;
      }
      p.setPen(pen);
      QPainterPath path;
      addRunToPath(path, px, line);
      p.drawPath(path);
    }
  }
  for (size_t s = 0; s < lines.size(); ++s) {
    const auto& line = lines[s];
    if (!line.dots.show) continue;
    for (size_t i = 0; i < line.points.size(); ++i) {
      const auto& pt = line.points[i];
      if (std::isnan(pt.x) || std::isnan(pt.y)) continue;
      const QPointF c(xToPixel(layer, pt.x), yToPixel(layer, pt.y));
      if (const auto* label = line.dots.labelAt(i)) {
        paintValueLabel(p, *label, c, plot_);
      } else if (line.dots.plain.radius > 0 && !invisible(line.dots.plain.color)) {
        p.setPen(Qt::NoPen);
        p.setBrush(qcolor(line.dots.plain.color));
        p.drawEllipse(c, line.dots.plain.radius, line.dots.plain.radius);
      }
    }
  }
}

void PlotRenderer::paintAxisLabels(QPainter& p, size_t layer) const {
  const auto& l = spec_.layers[layer];
  const bool bars = l.kind == ChartBundleKind::bar;
  struct Side {
    const ChartAxisTitle* title;
    bool vertical;  // left/right: values are y
    int edge;       // 0 left, 1 right, 2 bottom, 3 top
  };
  const Side sides[] = {{&l.titles.left, true, 0}, {&l.titles.right, true, 1}, {&l.titles.bottom, false, 2},
                        {&l.titles.top, false, 3}};
  for (const auto& side : sides) {
    const ChartAxisTitle& t = *side.title;
    if (!t.show || !t.label) continue;
    double min, max, interval;
    ChartAxisPlaces places = t.places;
    if (side.vertical) {
      min = l.minY;
      max = l.maxY;
      // The right axis labels the left axis's places, where its aligned values sit on the grid.
      const ChartAxisTitle& source = side.edge == 1 && l.titles.left.interval ? l.titles.left : t;
      interval = source.interval ? *source.interval : defaultChartAxisInterval(min, max, plot_.height());
      places = ChartAxisPlaces::interval;
    } else if (bars) {
      // Bar plots ask every group for its label, by the group's x, and place it on the group's slot.
      min = 0;
      max = static_cast<double>(groups_[layer].size()) - 1;
      interval = t.interval ? *t.interval : 1;
      places = ChartAxisPlaces::interval;
    } else {
      min = l.minX;
      max = l.maxX;
      interval = t.interval ? *t.interval : defaultChartAxisInterval(min, max, plot_.width());
    }
    if (!(max >= min) || !std::isfinite(interval) || interval <= 0) continue;
    std::vector<double> values;
    if (bars && !side.vertical) {
      for (const auto& g : groups_[layer]) values.push_back(static_cast<double>(g.x));
    } else {
      values = labelValues(min, max, interval, places, t.minIncluded, t.maxIncluded);
    }
    AxisTitlePosition position{min, max, side.vertical ? plot_.height() : plot_.width(), interval, {}, {}};
    if (places != ChartAxisPlaces::interval) {
      const auto inner = chartAxisPlaces(min, max, interval, places);
      if (!inner.empty()) {
        position.firstPlace = inner.front();
        position.lastPlace = inner.back();
      }
    }
    const QFont font = chartFont(t.style);
    const QFontMetricsF metrics(font);
    p.setFont(font);
    p.setPen(colors_.label);
    for (size_t k = 0; k < values.size(); ++k) {
      const double v = values[k];
      const double at = bars && !side.vertical ? static_cast<double>(k) : v;
      const auto label = t.label(v, position);
      if (!label || label->text.empty()) continue;
      const QString text = QString::fromStdString(label->text);
      const double w = metrics.horizontalAdvance(text), h = metrics.height();
      QPointF centre;
      if (side.vertical) {
        double y = yToPixel(layer, v);
        if (label->fitInside) y = std::clamp(y, plot_.top() + h / 2, std::max(plot_.top() + h / 2, plot_.bottom() - h / 2));
        // A label wider than its reserved room stays inside the widget.
        const double x = side.edge == 0 ? std::max(plot_.left() - 4 - w, 0.0) + w / 2
                                        : std::min(plot_.right() + 4 + w, size_.width()) - w / 2;
        centre = {x, y + label->offsetDown};
      } else {
        double x = xToPixel(layer, at);
        if (label->fitInside) x = std::clamp(x, plot_.left() + w / 2, std::max(plot_.left() + w / 2, plot_.right() - w / 2));
        const double y = side.edge == 2 ? plot_.bottom() + 4 + h / 2 : plot_.top() - 4 - h / 2;
        centre = {x, y + label->offsetDown};
      }
      p.save();
      p.translate(centre);
      if (label->angle != 0) p.rotate(label->angle * 180 / std::numbers::pi);
      p.drawText(QRectF(-w / 2 - 1, -h / 2, w + 2, h), Qt::AlignCenter, text);
      p.restore();
    }
  }
}

void PlotRenderer::paintHighlights(QPainter& p) const {
  for (size_t i = 0; i < spec_.layers.size(); ++i) {
    const auto& l = spec_.layers[i];
    if (!l.hover || !l.hover->highlightX()) continue;
    if (l.kind == ChartBundleKind::bar) {
      const auto g = emphasizedBarGroupIndex(groups_[i], l.hover->highlightX());
      if (!g) continue;
      const auto& rods = groups_[i][*g].rods;
      for (size_t r = 0; r < rods.size(); ++r) paintRod(p, rodRect(i, *g, r), emphasizeBarRod(rods[r]), i);
      continue;
    }
    const auto& lines = l.lineList();
    const auto& style = l.touch.indicator;
    for (const auto& [series, spot] : l.hover->resolveIndicatorsForBars(lines)) {
      const auto& line = lines[static_cast<size_t>(series)];
      const auto& pt = line.points[static_cast<size_t>(spot)];
      if (std::isnan(pt.x) || std::isnan(pt.y)) continue;
      const QPointF c(xToPixel(i, pt.x), yToPixel(i, pt.y));
      p.setPen(QPen(qcolor(style.dotStroke), style.dotStrokeWidth));
      p.setBrush(qcolor(ChartSpotIndicatorStyle::dotFill(line.color)));
      p.drawEllipse(c, style.dotRadius, style.dotRadius);
    }
  }
}

std::optional<size_t> PlotRenderer::touchLayer() const {
  for (size_t i = spec_.layers.size(); i-- > 0;)
    if (spec_.layers[i].touch.enabled && spec_.layers[i].touch.onEvent) return i;
  return std::nullopt;
}

ChartTouchResponse PlotRenderer::hitTest(size_t layer, QPointF pos) const {
  ChartTouchResponse response;
  const auto& l = spec_.layers[layer];
  const double threshold = l.touch.touchSpotThreshold;
  if (l.kind == ChartBundleKind::bar) {
    const auto& groups = groups_[layer];
    if (groups.empty() || plot_.width() <= 0) return response;
    const double slot = plot_.width() / static_cast<double>(groups.size());
    const auto centre = static_cast<int64_t>(std::floor((pos.x() - plot_.left()) / slot));
    const auto reach = static_cast<int64_t>(std::ceil(threshold / slot)) + 1;
    const auto n = static_cast<int64_t>(groups.size());
    // The nearest rod within the threshold (bars can be narrower than the threshold, or overlap): by the
    // distance to the rod, then to its middle.
    std::pair<double, double> best{INFINITY, INFINITY};
    for (int64_t g = std::max<int64_t>(0, centre - reach); g <= std::min(n - 1, centre + reach); ++g) {
      const auto& rods = groups[static_cast<size_t>(g)].rods;
      for (size_t r = 0; r < rods.size(); ++r) {
        QRectF rect = rodRect(layer, static_cast<size_t>(g), r);
        if (l.touch.touchesBarBackground) rect = QRectF(rect.left(), plot_.top(), rect.width(), plot_.height());
        const double dx = std::max({rect.left() - pos.x(), 0.0, pos.x() - rect.right()});
        const double dy = std::max({rect.top() - pos.y(), 0.0, pos.y() - rect.bottom()});
        const std::pair<double, double> distance{std::hypot(dx, dy), std::fabs(rect.center().x() - pos.x())};
        if (dx > threshold || dy > threshold || !(distance < best)) continue;
        best = distance;
        response.touchedGroupX = groups[static_cast<size_t>(g)].x;
        response.touchedGroupIndex = static_cast<size_t>(g);
        response.touchedRodToY = rods[r].toY;
      }
    }
    return response;
  }
  const double span = l.maxX - l.minX;
  if (!(span > 0) || plot_.width() <= 0) return response;
  const double x = l.minX + (pos.x() - plot_.left()) / plot_.width() * span;
  for (const auto& line : l.lineList()) {
    const auto i = nearestPointIndex(line, x);
    if (!i) continue;
    const auto& pt = line.points[*i];
    if (std::isnan(pt.x) || std::isnan(pt.y)) continue;
    const double dx = xToPixel(layer, pt.x) - pos.x();
    const double dy = yToPixel(layer, pt.y) - pos.y();
    const double distance = l.touch.distanceAlongXOnly ? std::fabs(dx) : std::hypot(dx, dy);
    if (distance > threshold) continue;
    response.firstSpotX = pt.x;
    response.firstSpotY = pt.y;
    return response;
  }
  return response;
}

}  // namespace kestrun
