#include "ui/kestrun_ui_library/kestrun_widgets/graph/training_load/training_load_chart_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "core/common/date_format.h"
#include "core/features/training/power_curve/power_curve_chart_model.h"
#include "core/kernel/guarded_zone.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/general/chart_legends.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

// Title, date row and legend take 46 beside the plot (26 when compact), the room the load widget's layout
// leaves them.
constexpr double kDateRowHeight = 12;
constexpr double kLegendGap = 2;
constexpr double kLegendRowHeight = 12;
constexpr double kLegendSpacing = 12;
constexpr double kLegendRunSpacing = 4;
constexpr double kDateLabelWidth = 56;

QColor mix(const QColor& a, const QColor& b, double t) {
  return QColor::fromRgbF(static_cast<float>(a.redF() + (b.redF() - a.redF()) * t),
                          static_cast<float>(a.greenF() + (b.greenF() - a.greenF()) * t),
                          static_cast<float>(a.blueF() + (b.blueF() - a.blueF()) * t),
                          static_cast<float>(a.alphaF() + (b.alphaF() - a.alphaF()) * t));
}

QColor pastelAccent(Argb base) {
  const auto& theme = appTheme();
  const bool dark = theme.isDark();
  const QColor towardSurface = mix(argb(base), argb(theme.scheme.surface), dark ? 0.2 : 0.32);
  return mix(towardSurface, argb(theme.scheme.onSurface), dark ? 0.16 : 0.14);
}

QColor secondaryText() {
  const auto& s = appTheme().scheme;
  return argb(s.onSurfaceVariant ? s.onSurfaceVariant : s.onSurface);
}

// A circle outline whose inside hides the lines beneath it.
void drawRing(QPainter& p, QPointF centre, double radius, const QColor& color, const QColor& background) {
  p.setPen(QPen(color, 1.6));
  p.setBrush(background);
  p.drawEllipse(centre, radius, radius);
}

struct LegendChip {
  LegendGlyph glyph;
  QColor color;
  QString label;
};

}  // namespace

TrainingLoadChartCard::TrainingLoadChartCard(std::vector<TrainingLoadChartPoint> points,
                                             TrainingLoadChartCardOptions options, QWidget* parent)
    : QWidget(parent),
      points_(std::make_shared<const std::vector<TrainingLoadChartPoint>>(std::move(points))),
      options_(std::move(options)) {
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void TrainingLoadChartCard::setPoints(std::vector<TrainingLoadChartPoint> points) {
  points_ = std::make_shared<const std::vector<TrainingLoadChartPoint>>(std::move(points));
  updateGeometry();
  update();
}

double TrainingLoadChartCard::padding() const { return options_.frameless ? 0 : (options_.compact ? 8 : 12); }

double TrainingLoadChartCard::titleHeight() const { return options_.compact ? 14 : 16; }

double TrainingLoadChartCard::titleGap() const { return options_.compact ? 0 : 2; }

double TrainingLoadChartCard::dateGap() const { return options_.compact ? 0 : 2; }

QColor TrainingLoadChartCard::loadColor() const { return options_.loadColor.value_or(pastelAccent(0xFF2196F3u)); }

QColor TrainingLoadChartCard::shortTermColor() const { return options_.shortTermColor.value_or(secondaryText()); }

QColor TrainingLoadChartCard::longTermColor() const {
  if (options_.longTermColor) return *options_.longTermColor;
  return withOpacity(pastelAccent(0xFF9C27B0u), appTheme().isDark() ? 0.85 : 0.9);
}

QString TrainingLoadChartCard::localeName() const { return isFinnish(this) ? QStringLiteral("fi") : QStringLiteral("en"); }

double TrainingLoadChartCard::legendHeight(double width) const {
  if (options_.compact) return 0;
  const QFontMetricsF fm(appTheme().text.labelSmall.font());
  double x = 0, rows = 1;
  for (const auto* label : {&options_.loadLabel, &options_.shortTermLabel, &options_.longTermLabel}) {
    const double chip = 14 + 4 + fm.horizontalAdvance(*label);
    if (x > 0 && x + chip > width) {
      rows += 1;
      x = 0;
    }
    x += chip + kLegendSpacing;
  }
  return kLegendGap + rows * kLegendRowHeight + (rows - 1) * kLegendRunSpacing;
}

QSize TrainingLoadChartCard::sizeHint() const {
  const double w = width() > 0 ? width() : 320;
  const double h = 2 * padding() + titleHeight() + titleGap() + options_.chartHeight + dateGap() + kDateRowHeight +
                   legendHeight(w - 2 * padding());
  return {320, static_cast<int>(std::ceil(h))};
}

QSize TrainingLoadChartCard::minimumSizeHint() const { return {120, sizeHint().height()}; }

QRectF TrainingLoadChartCard::plotRect() const {
  const double pad = padding();
  return {pad, pad + titleHeight() + titleGap(), std::max(0.0, width() - 2 * pad), options_.chartHeight};
}

QStringList TrainingLoadChartCard::dateLabels() const {
  QStringList labels;
  const auto& pts = *points_;
  const DateFormat format(monthDayPattern(localeName().toStdString()), localeName().toStdString());
  for (int i : trainingLoadLabelledTicks(static_cast<int>(pts.size()), plotRect().width()))
    labels << QString::fromStdString(format.format(pts[static_cast<size_t>(i)].date.toLocal()));
  return labels;
}

void TrainingLoadChartCard::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  updateGeometry();
}

void TrainingLoadChartCard::setHovered(std::optional<int> index) {
  if (hovered_ == index) return;
  hovered_ = index;
  update();
}

void TrainingLoadChartCard::mouseMoveEvent(QMouseEvent* event) {
  runGuarded([&] {
    const QRectF plot = plotRect();
    if (points_->size() < 2 || !plot.contains(event->position())) {
      setHovered(std::nullopt);
      return;
    }
    setHovered(TrainingLoadPlotGeometry(*points_, plot.width(), plot.height()).hoveredIndex(event->position().x() - plot.left()));
  });
}

void TrainingLoadChartCard::leaveEvent(QEvent* event) {
  setHovered(std::nullopt);
  QWidget::leaveEvent(event);
}

void TrainingLoadChartCard::paintEvent(QPaintEvent*) {
  runGuarded([&] {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& theme = appTheme();
    if (!options_.frameless) {
      p.setPen(QPen(argb(theme.scheme.outlineVariant), 1));
      p.setBrush(argb(theme.cardColor));
      p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 12, 12);
    }
    const double pad = padding();
    if (points_->size() < 2) {
      p.setPen(secondaryText());
      p.setFont(theme.text.bodySmall.font());
      p.drawText(rect(), Qt::AlignCenter, QStringLiteral("No training load data"));
      return;
    }
    // Title.
    p.setPen(argb(theme.scheme.onSurface));
    const QFont titleFont = theme.text.labelLarge.withWeight(600).font();
    p.setFont(titleFont);
    const QRectF titleRect(pad, pad, width() - 2 * pad, titleHeight());
    p.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(titleFont).elidedText(options_.title, Qt::ElideRight, titleRect.width()));

    const QRectF plot = plotRect();
    paintPlot(p, plot);
    paintHover(p, plot);

    // Date labels.
    const QFont small = theme.text.labelSmall.font();
    p.setFont(small);
    p.setPen(secondaryText());
    const auto ticks = trainingLoadLabelledTicks(static_cast<int>(points_->size()), plot.width());
    const auto labels = dateLabels();
    const TrainingLoadPlotGeometry geometry(*points_, plot.width(), plot.height());
    const double rowTop = plot.bottom() + dateGap();
    for (size_t k = 0; k < ticks.size() && k < static_cast<size_t>(labels.size()); ++k) {
      const double centre = plot.left() + geometry.x(ticks[k]);
      Qt::Alignment align = Qt::AlignHCenter;
      double left = centre - kDateLabelWidth / 2;
      if (k == 0) {
        align = Qt::AlignLeft;
        left = plot.left();
      } else if (k + 1 == ticks.size()) {
        align = Qt::AlignRight;
        left = plot.right() - kDateLabelWidth;
      }
      p.drawText(QRectF(left, rowTop, kDateLabelWidth, kDateRowHeight), align | Qt::AlignVCenter, labels[static_cast<int>(k)]);
    }
    if (!options_.compact) paintLegend(p, QRectF(pad, rowTop + kDateRowHeight + kLegendGap, plot.width(), legendHeight(plot.width())));
    paintTooltip(p, plot);
  });
}

void TrainingLoadChartCard::paintPlot(QPainter& painter, const QRectF& plot) {
  const auto& theme = appTheme();
  const QColor background = argb(theme.cardColor);
  const CacheKey key{points_.get(),          loadColor().rgba(), shortTermColor().rgba(), longTermColor().rgba(),
                     background.rgba(),      theme.scheme.outline, theme.dividerColor,
                     plot.size().toSize()};
  if (!(key == cacheKey_) || plotCache_.isNull()) {
    cacheKey_ = key;
    ++plotPaints_;
    const qreal dpr = devicePixelRatioF();
    plotCache_ = QPixmap((plot.size() * dpr).toSize());
    plotCache_.setDevicePixelRatio(dpr);
    plotCache_.fill(Qt::transparent);
    QPainter p(&plotCache_);
    p.setRenderHint(QPainter::Antialiasing);
    const auto& pts = *points_;
    const TrainingLoadPlotGeometry g(pts, plot.width(), plot.height());
    if (g.drawable()) {
      p.setPen(QPen(argb(theme.dividerColor), 0.5));
      p.drawLine(QPointF(4, g.baseline()), QPointF(g.plotWidth() + 4, g.baseline()));
      auto line = [&](double TrainingLoadChartPoint::*member, const QColor& color, double width) {
        QPainterPath path;
        for (size_t i = 0; i < pts.size(); ++i) {
          const QPointF at(g.x(static_cast<int>(i)), g.y(pts[i].*member));
          if (i == 0) path.moveTo(at);
          else path.lineTo(at);
        }
        p.setPen(QPen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
      };
      line(&TrainingLoadChartPoint::longTerm, longTermColor(), 1.6);
      line(&TrainingLoadChartPoint::shortTerm, shortTermColor(), 1.5);
      const double barWidth = g.barWidth();
      const QColor load = loadColor();
      p.setPen(QPen(load, 1));
      p.setBrush(withOpacity(load, 0.55 * load.alphaF()));
      for (size_t i = 0; i < pts.size(); ++i) {
        const double top = g.y(pts[i].load);
        if (g.baseline() - top <= 0) continue;
        p.drawRoundedRect(QRectF(g.x(static_cast<int>(i)) - barWidth / 2, top, barWidth, g.baseline() - top), 1.5, 1.5);
      }
      const QPointF last(g.x(static_cast<int>(pts.size()) - 1), g.y(pts.back().load));
      p.setPen(Qt::NoPen);
      p.setBrush(withOpacity(load, 0.18));
      p.drawEllipse(last, 7, 7);
      drawRing(p, last, 3.5, load, background);
    }
  }
  painter.drawPixmap(plot.topLeft(), plotCache_);
}

void TrainingLoadChartCard::paintHover(QPainter& p, const QRectF& plot) {
  const auto& pts = *points_;
  if (!hovered_ || *hovered_ < 0 || *hovered_ >= static_cast<int>(pts.size())) return;
  const TrainingLoadPlotGeometry g(pts, plot.width(), plot.height());
  if (!g.drawable()) return;
  const auto& point = pts[static_cast<size_t>(*hovered_)];
  const QColor background = argb(appTheme().cardColor);
  const double x = plot.left() + g.x(*hovered_);
  p.setPen(QPen(argb(appTheme().scheme.outline), 1));
  p.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
  p.setPen(Qt::NoPen);
  p.setBrush(withOpacity(loadColor(), 0.25));
  p.drawEllipse(QPointF(x, plot.top() + g.baseline()), 4, 4);
  drawRing(p, QPointF(x, plot.top() + g.y(point.shortTerm)), 3, shortTermColor(), background);
  drawRing(p, QPointF(x, plot.top() + g.y(point.longTerm)), 3, longTermColor(), background);
  drawRing(p, QPointF(x, plot.top() + g.y(point.load)), 4, loadColor(), background);
}

void TrainingLoadChartCard::paintTooltip(QPainter& p, const QRectF& plot) {
  const auto& pts = *points_;
  if (!hovered_ || *hovered_ < 0 || *hovered_ >= static_cast<int>(pts.size())) return;
  const TrainingLoadPlotGeometry g(pts, plot.width(), plot.height());
  if (g.plotWidth() <= 0) return;
  const auto& theme = appTheme();
  const auto& point = pts[static_cast<size_t>(*hovered_)];
  const QRectF box(plot.left() + g.tooltipLeft(*hovered_), plot.top() + 6, kTrainingLoadTooltipWidth, 82);
  p.setPen(QPen(argb(theme.scheme.outlineVariant), 1));
  p.setBrush(withOpacity(argb(theme.scheme.surfaceContainerHighest), 0.97));
  p.drawRoundedRect(box, 8, 8);
  const QFont header = theme.text.labelMedium.withWeight(600).font();
  const QFont body = theme.text.labelSmall.font();
  const QFont bold = theme.text.labelSmall.withWeight(700).font();
  p.setPen(argb(theme.scheme.onSurface));
  p.setFont(header);
  p.drawText(QRectF(box.left() + 10, box.top() + 6, box.width() - 20, 16), Qt::AlignLeft | Qt::AlignVCenter,
             QString::fromStdString(formatDateTimePattern(point.date.toLocal(), "EEE d MMM", localeName().toStdString())));
  const struct {
    QColor color;
    QString label;
    double value;
  } rows[] = {{loadColor(), options_.loadLabel, point.load},
              {shortTermColor(), options_.shortTermLabel, point.shortTerm},
              {longTermColor(), options_.longTermLabel, point.longTerm}};
  double y = box.top() + 26;
  for (const auto& row : rows) {
    p.setPen(Qt::NoPen);
    p.setBrush(row.color);
    p.drawEllipse(QPointF(box.left() + 13, y + 8), 3, 3);
    const QString value = QString::number(std::llround(row.value));
    p.setFont(bold);
    p.setPen(argb(theme.scheme.onSurface));
    const double valueWidth = QFontMetricsF(bold).horizontalAdvance(value);
    p.drawText(QRectF(box.right() - 10 - valueWidth, y, valueWidth, 16), Qt::AlignRight | Qt::AlignVCenter, value);
    p.setFont(body);
    p.setPen(secondaryText());
    const double labelWidth = box.width() - 20 - 10 - valueWidth - 6;
    p.drawText(QRectF(box.left() + 22, y, labelWidth, 16), Qt::AlignLeft | Qt::AlignVCenter,
               QFontMetricsF(body).elidedText(row.label, Qt::ElideRight, labelWidth));
    y += 17;
  }
}

void TrainingLoadChartCard::paintLegend(QPainter& p, const QRectF& area) {
  const QFont font = appTheme().text.labelSmall.font();
  const QFontMetricsF fm(font);
  p.setFont(font);
  const LegendChip chips[] = {{LegendGlyph::bar, loadColor(), options_.loadLabel},
                              {LegendGlyph::smoothLine, shortTermColor(), options_.shortTermLabel},
                              {LegendGlyph::smoothLine, longTermColor(), options_.longTermLabel}};
  double x = area.left(), y = area.top();
  for (const auto& chip : chips) {
    const double labelWidth = std::min(fm.horizontalAdvance(chip.label), area.width() - 18);
    const double chipWidth = 14 + 4 + labelWidth;
    if (x > area.left() && x + chipWidth > area.right()) {
      x = area.left();
      y += kLegendRowHeight + kLegendRunSpacing;
    }
    paintLegendGlyph(p, QRectF(x, y + 3, 14, 10), chip.glyph, chip.color);
    p.setPen(secondaryText());
    p.drawText(QRectF(x + 18, y, labelWidth, kLegendRowHeight), Qt::AlignLeft | Qt::AlignVCenter,
               fm.elidedText(chip.label, Qt::ElideRight, labelWidth));
    x += chipWidth + kLegendSpacing;
  }
}

}  // namespace kestrun
