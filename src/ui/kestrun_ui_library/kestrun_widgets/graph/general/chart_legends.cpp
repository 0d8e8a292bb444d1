#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_legends.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <nlohmann/json.hpp>

#include "core/graph/plot/series_builders/chart_series_factory.h"
#include "core/graph/graph_tag_lookup.h"
#include "core/ui_rules/kestrun_theme_notifier.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/utils/date_format_helper.h"

namespace kestrun {

StaticChartThemeColors activeChartThemeColors(const QWidget* context) {
  std::shared_ptr<const KestrunTheme> theme;
  if (auto* notifier = kestrunThemeProviderOf(context))
    if (notifier->activeTheme()) theme = std::make_shared<const KestrunTheme>(*notifier->activeTheme());
  const auto& app = appTheme();
  return StaticChartThemeColors(ThemeManager::instance().brightness(), std::move(theme), app.scheme.surface,
                                app.scheme.onSurface);
}

QColor legendRowColor(const KestrunVariable& variable) {
  return QColor::fromRgba(resolveSeriesColor(variable, activeChartThemeColors()));
}

void paintLegendGlyph(QPainter& p, const QRectF& box, LegendGlyph glyph, const QColor& color) {
  p.save();
  p.setRenderHint(QPainter::Antialiasing, true);
  p.translate(box.topLeft());
  const double w = box.width(), h = box.height();
  QPen stroke(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
  QColor band = color;
  band.setAlphaF(0.35);
  switch (glyph) {
    case LegendGlyph::line: {
      p.setPen(stroke);
      const QPointF pts[] = {{1, 0.7 * h}, {0.4 * w, 0.35 * h}, {0.65 * w, 0.6 * h}, {w - 1, 0.25 * h}};
      p.drawPolyline(pts, 4);
      break;
    }
    case LegendGlyph::smoothLine: {
      QPainterPath path(QPointF(1, 0.7 * h));
      path.cubicTo(0.3 * w, 0.1 * h, 0.55 * w, 0.95 * h, w - 1, 0.3 * h);
      p.setPen(stroke);
      p.drawPath(path);
      break;
    }
    case LegendGlyph::bar:
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawRoundedRect(QRectF(QPointF(0.12 * w, 0.4 * h), QPointF(0.42 * w, h)), 1.5, 1.5);
      p.drawRoundedRect(QRectF(QPointF(0.58 * w, 0.1 * h), QPointF(0.88 * w, h)), 1.5, 1.5);
      break;
    case LegendGlyph::area: {
      const QPointF poly[] = {{1, 0.6 * h}, {0.45 * w, 0.25 * h}, {w - 1, 0.45 * h}, {w - 1, h}, {1, h}};
      p.setPen(Qt::NoPen);
      p.setBrush(band);
      p.drawPolygon(poly, 5);
      p.setPen(stroke);
      p.drawPolyline(poly, 3);
      break;
    }
    case LegendGlyph::point:
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawEllipse(QPointF(w / 2, 0.5 * h), 0.3 * h, 0.3 * h);
      break;
    case LegendGlyph::range:
      p.setPen(Qt::NoPen);
      p.setBrush(band);
      p.drawRoundedRect(QRectF(QPointF(1, 0.25 * h), QPointF(w - 1, 0.75 * h)), 2, 2);
      p.setPen(stroke);
      p.drawLine(QPointF(1, 0.5 * h), QPointF(w - 1, 0.5 * h));
      break;
  }
  p.restore();
}

namespace {

QColor faded(Argb argb, double opacity) {
  QColor c = QColor::fromRgba(argb);
  c.setAlphaF(c.alphaF() * opacity);
  return c;
}

QFont statFont(int weight) {
  return appTheme().text.labelSmall.withSize(GraphLabelTheme::pillFontSize).withWeight(weight).font();
}
QFont nameFont() { return appTheme().text.labelMedium.withWeight(600).font(); }
QFont valueFont() { return appTheme().text.labelMedium.font(); }

}  // namespace

// ---- RichLegendWidget ------------------------------------------------------------------------------------

RichLegendWidget::RichLegendWidget(std::vector<KestrunVariableWithData> series, GraphLegendStyle style,
                                   std::optional<size_t> maxRows, QWidget* parent)
    : QWidget(parent), series_(std::move(series)), style_(style), maxRows_(maxRows) {
  rows_ = flattenLegendRows(series_);
  for (const auto& r : rows_) stats_.push_back(legendRowStatistics(r));
  setObjectName(QStringLiteral("graph-rich-legend"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

std::vector<KestrunVariable> RichLegendWidget::variablesOf(const std::vector<KestrunVariableWithData>& series) {
  std::vector<KestrunVariable> out;
  out.reserve(series.size());
  for (const auto& s : series) out.push_back(s.variable);
  return out;
}

std::string RichLegendWidget::averageText(const LegendRow& row) {
  return legendValueText(row.variable.metric, legendRowStatistics(row).average);
}

int RichLegendWidget::preferredHeight() const {
  if (rows_.empty()) return 0;
  const auto shown = legendRowsShown(rows_.size(), maxRows_);
  return static_cast<int>(4 + 18 + 24 * (shown.seriesRows + (shown.moreCount > 0 ? 1 : 0)) + 8);
}

QSize RichLegendWidget::sizeHint() const { return {rows_.empty() ? 0 : 300, preferredHeight()}; }

std::vector<std::string> RichLegendWidget::shownNames() const {
  std::vector<std::string> out;
  const auto shown = legendRowsShown(rows_.size(), maxRows_);
  for (size_t i = 0; i < shown.seriesRows; ++i) out.push_back(legendDisplayName(rows_[i].variable));
  return out;
}

std::optional<std::string> RichLegendWidget::moreText() const {
  const auto shown = legendRowsShown(rows_.size(), maxRows_);
  if (shown.moreCount == 0) return std::nullopt;
  return legendMoreText(shown.moreCount);
}

std::string RichLegendWidget::valueText(size_t row, const std::string& column) const {
  if (row >= rows_.size()) return {};
  const auto& s = stats_[row];
  const auto& value = column == "min" ? s.min : column == "max" ? s.max : s.average;
  return legendValueText(rows_[row].variable.metric, value);
}

QString RichLegendWidget::rowKey(size_t row) const {
  return QStringLiteral("legend-item-%1-%2").arg(QString::fromStdString(std::string(toName(style_)))).arg(row);
}

void RichLegendWidget::paintEvent(QPaintEvent*) {
  if (rows_.empty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const auto& theme = appTheme();
  const auto columns = legendStatColumns(width());
  const double colWidth = legendStatColumnWidth(width(), columns.size());
  const double w = width() - 4;  // glyph overhang of the last column's digits
  double y = 4;
  // Header: the column names right-aligned at the end of the row.
  p.setFont(statFont(400));
  p.setPen(faded(theme.scheme.onSurface, 0.6));
  for (size_t c = 0; c < columns.size(); ++c) {
    const double right = w - colWidth * static_cast<double>(columns.size() - 1 - c);
    p.drawText(QRectF(right - colWidth, y, colWidth, 18), Qt::AlignRight | Qt::AlignVCenter,
               QString::fromStdString(columns[c]));
  }
  y += 18;
  const auto shown = legendRowsShown(rows_.size(), maxRows_);
  const double nameRight = w - colWidth * static_cast<double>(columns.size());
  for (size_t i = 0; i < shown.seriesRows; ++i) {
    const auto& row = rows_[i];
    paintLegendGlyph(p, QRectF(0, y + 6, 16, 12), legendGlyphFor(row.variable.type), legendRowColor(row.variable));
    p.setFont(nameFont());
    p.setPen(QColor::fromRgba(theme.scheme.onSurface));
    const QRectF nameBox(22, y, std::max(0.0, nameRight - 22 - 4), 24);
    p.drawText(nameBox, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(QString::fromStdString(legendDisplayName(row.variable)),
                                                  Qt::ElideRight, nameBox.width()));
    p.setFont(statFont(600));
    for (size_t c = 0; c < columns.size(); ++c) {
      const double right = w - colWidth * static_cast<double>(columns.size() - 1 - c);
      const QRectF cell(right - colWidth, y, colWidth, 24);
      p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter,
                 QFontMetricsF(p.font()).elidedText(QString::fromStdString(valueText(i, columns[c])), Qt::ElideRight,
                                                    cell.width()));
    }
    y += 24;
  }
  if (shown.moreCount > 0) {
    p.setFont(theme.text.labelMedium.font());
    p.setPen(faded(theme.scheme.onSurface, 0.6));
    p.drawText(QRectF(22, y, w - 22, 24), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromStdString(legendMoreText(shown.moreCount)));
  }
}

// ---- InlineGraphLegend -----------------------------------------------------------------------------------

InlineGraphLegend::InlineGraphLegend(std::vector<KestrunVariableWithData> series, bool valueOnly, QWidget* parent)
    : QWidget(parent), series_(std::move(series)), valueOnly_(valueOnly) {
  rows_ = flattenLegendRows(series_);
  setObjectName(QStringLiteral("graph-inline-legend"));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

QString InlineGraphLegend::averageText() const {
  if (rows_.size() != 1) return {};
  return QStringLiteral("avg ") + QString::fromStdString(RichLegendWidget::averageText(rows_.front()));
}

QSize InlineGraphLegend::sizeHint() const {
  if (rows_.empty()) return {0, 0};
  if (rows_.size() == 1) {
    const double value = QFontMetricsF(valueFont()).horizontalAdvance(averageText());
    if (valueOnly_) return {static_cast<int>(std::ceil(value)) + 1, 20};
    const double name =
        QFontMetricsF(nameFont()).horizontalAdvance(QString::fromStdString(legendDisplayName(rows_[0].variable)));
    return {static_cast<int>(std::ceil(14 + 4 + name + 6 + value)) + 1, 20};
  }
  return {width(), 20};
}

size_t InlineGraphLegend::shownEntries() const {
  if (rows_.size() <= 1) return rows_.size();
  const QFontMetricsF names(nameFont()), values(valueFont());
  std::vector<double> widths;
  for (const auto& r : rows_) widths.push_back(names.horizontalAdvance(QString::fromStdString(legendDisplayName(r.variable))));
  return inlineLegendEntriesThatFit(widths, width(), [&values](size_t remaining) {
    return values.horizontalAdvance(QStringLiteral("+%1").arg(remaining));
  });
}

void InlineGraphLegend::paintEvent(QPaintEvent*) {
  if (rows_.empty()) return;
  QPainter p(this);
  p.setRenderHint(QPainter::TextAntialiasing, true);
  const auto& theme = appTheme();
  const QColor nameColor = QColor::fromRgba(theme.scheme.onSurface);
  const QColor valueColor = faded(theme.scheme.onSurface, 0.6);
  const double h = height();
  const double top = (h - 20) / 2;
  if (rows_.size() == 1) {
    const QString avg = averageText();
    p.setFont(valueFont());
    p.setPen(valueColor);
    if (valueOnly_) {
      p.drawText(QRectF(0, top, width(), 20), Qt::AlignLeft | Qt::AlignVCenter,
                 QFontMetricsF(p.font()).elidedText(avg, Qt::ElideRight, width()));
      return;
    }
    const auto& row = rows_.front();
    paintLegendGlyph(p, QRectF(0, top + 5, 14, 10), legendGlyphFor(row.variable.type), legendRowColor(row.variable));
    const double valueWidth = std::min<double>(QFontMetricsF(valueFont()).horizontalAdvance(avg), width() * 0.5);
    const double nameWidth = std::max(0.0, width() - 18 - 6 - valueWidth);
    p.setFont(nameFont());
    p.setPen(nameColor);
    const QString name = QFontMetricsF(p.font()).elidedText(QString::fromStdString(legendDisplayName(row.variable)),
                                                             Qt::ElideRight, nameWidth);
    p.drawText(QRectF(18, top, nameWidth, 20), Qt::AlignLeft | Qt::AlignVCenter, name);
    const double nameUsed = QFontMetricsF(p.font()).horizontalAdvance(name);
    p.setFont(valueFont());
    p.setPen(valueColor);
    p.drawText(QRectF(18 + nameUsed + 6, top, valueWidth, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(p.font()).elidedText(avg, Qt::ElideRight, valueWidth));
    return;
  }
  const size_t shown = shownEntries();
  double x = 0;
  p.setFont(nameFont());
  const QFontMetricsF names(p.font());
  for (size_t i = 0; i < shown; ++i) {
    if (i > 0) x += 10;
    const auto& row = rows_[i];
    paintLegendGlyph(p, QRectF(x, top + 5, 14, 10), legendGlyphFor(row.variable.type), legendRowColor(row.variable));
    x += 18;
    const QString name = QString::fromStdString(legendDisplayName(row.variable));
    p.setPen(nameColor);
    p.drawText(QRectF(x, top, names.horizontalAdvance(name) + 1, 20), Qt::AlignLeft | Qt::AlignVCenter, name);
    x += names.horizontalAdvance(name);
  }
  if (shown < rows_.size()) {
    if (shown > 0) x += 10;
    p.setFont(valueFont());
    p.setPen(valueColor);
    p.drawText(QRectF(x, top, std::max(0.0, width() - x), 20), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("+%1").arg(rows_.size() - shown));
  }
}

}  // namespace kestrun
