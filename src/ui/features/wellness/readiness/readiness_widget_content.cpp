#include "ui/features/wellness/readiness/readiness_widget_content.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <cmath>
#include <exception>
#include <limits>

#include "core/features/wellness/readiness/calculate_readiness.h"
#include "core/kernel/clock.h"
#include "core/kernel/error_text.h"
#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"
#include "ui/shared/l10n/app_language.h"

namespace kestrun {
namespace {

constexpr int kFactorSection = 97;  // 8 + divider 1 + 8 + four rows of 20
constexpr int kNoteSection = 22;
constexpr int kInsightSection = 40;
constexpr int kFactorRowHeight = 20;

QString text(const QWidget* context, const char* english, const char* finnish) {
  return QString::fromUtf8(isFinnish(context) ? finnish : english);
}

QColor muted() { return argb(appTheme().scheme.onSurfaceVariant); }

// `text` in at most `maxLines` lines of `width`, the last one elided when the text goes on.
int drawLines(QPainter& p, const QRectF& box, const QString& value, const QFont& font, const QColor& color,
              int maxLines, Qt::Alignment align = Qt::AlignLeft) {
  const QFontMetricsF metrics(font);
  p.setFont(font);
  p.setPen(color);
  QTextLayout layout(value, font);
  layout.beginLayout();
  double y = box.top();
  int lines = 0;
  while (lines < maxLines) {
    QTextLine line = layout.createLine();
    if (!line.isValid()) break;
    line.setLineWidth(box.width());
    QString shown = value.mid(line.textStart(), line.textLength()).trimmed();
    const bool last = lines == maxLines - 1;
    if (last && line.textStart() + line.textLength() < value.size())
      shown = metrics.elidedText(value.mid(line.textStart()).trimmed(), Qt::ElideRight, box.width());
    p.drawText(QRectF(box.left(), y, box.width(), metrics.height()), align | Qt::AlignVCenter, shown);
    y += metrics.height();
    ++lines;
  }
  layout.endLayout();
  return static_cast<int>(std::ceil(y - box.top()));
}

}  // namespace

ReadinessWidgetLayout readinessWidgetLayout(const ReadinessScore& score, int width, std::optional<int> height) {
  ReadinessWidgetLayout l;
  l.compact = width < 220;
  l.ringSize = l.compact ? 48 : 60;
  l.recommendationLines = l.compact ? 1 : 2;
  double remaining = height ? *height - 8 : std::numeric_limits<double>::infinity();
  if (l.ringSize <= remaining) remaining -= l.ringSize;
  if (remaining >= kFactorSection) {
    l.factors = true;
    remaining -= kFactorSection;
  }
  if (score.confidence < 0.5 && remaining >= kNoteSection) {
    l.limitedDataNote = true;
    remaining -= kNoteSection;
  }
  if (!score.insights.empty() && remaining >= kInsightSection) l.insight = true;
  l.centred = !(l.factors || l.limitedDataNote || l.insight);
  return l;
}

QColor readinessLevelColor(ReadinessLevel level, bool dark) {
  switch (level) {
    case ReadinessLevel::optimal:
      return QColor(dark ? 0x4ADE80 : 0x15803D);
    case ReadinessLevel::good:
      return QColor(dark ? 0xFACC15 : 0xA16207);
    case ReadinessLevel::reduced:
      return QColor(dark ? 0xFB923C : 0xC2410C);
    case ReadinessLevel::poor:
      return QColor(dark ? 0xF87171 : 0xDC2626);
  }
  return muted();
}

QString readinessLevelLabel(ReadinessLevel level, const QWidget* context) {
  switch (level) {
    case ReadinessLevel::optimal:
      return text(context, "Optimal", "Optimaalinen");
    case ReadinessLevel::good:
      return text(context, "Good", "Hyv\u00e4");
    case ReadinessLevel::reduced:
      return text(context, "Reduced", "Alentunut");
    case ReadinessLevel::poor:
      return text(context, "Poor", "Huono");
  }
  return {};
}

ReadinessWidgetContent::ReadinessWidgetContent(QWidget* parent)
    : ReadinessWidgetContent(
          [now = clock().now()] { return calculateReadiness(now); }, parent) {}

ReadinessWidgetContent::ReadinessWidgetContent(Loader loader, QWidget* parent)
    : QWidget(parent), loader_(std::move(loader)) {
  spinner_ = new KestrunIconSvgAnimated(KestrunSvgVariant::bike, 120, this);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
  load();
}

ReadinessWidgetContent::~ReadinessWidgetContent() = default;

void ReadinessWidgetContent::load() {
  loading_ = true;
  failed_ = false;
  spinner_->show();
  watcher_ = new QFutureWatcher<ReadinessScore>(this);
  connect(watcher_, &QFutureWatcher<ReadinessScore>::finished, this, &ReadinessWidgetContent::finishLoad);
  watcher_->setFuture(QtConcurrent::run(loader_));
  update();
}

void ReadinessWidgetContent::finishLoad() {
  try {
    score_ = watcher_->result();
  } catch (...) {
    getLogger().error("ReadinessWidget: failed to load", errorTextForm(std::current_exception()));
    failed_ = true;
  }
  loading_ = false;
  spinner_->hide();
  watcher_->deleteLater();
  watcher_ = nullptr;
  update();
  emit loadFinished();
}

ReadinessWidgetLayout ReadinessWidgetContent::currentLayout() const {
  return score_ ? readinessWidgetLayout(*score_, width(), height()) : ReadinessWidgetLayout();
}

void ReadinessWidgetContent::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QSize s = spinner_->sizeHint().isValid() ? spinner_->sizeHint() : QSize(120, 120);
  spinner_->setGeometry((width() - s.width()) / 2, (height() - s.height()) / 2, s.width(), s.height());
}

void ReadinessWidgetContent::paintEvent(QPaintEvent*) {
  if (loading_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  try {
    if (score_ && !failed_)
      paintScore(p, *score_);
    else
      paintNoData(p);
  } catch (const std::exception& e) {
    getLogger().error("ReadinessWidget: failed to paint", e.what());
  }
}

void ReadinessWidgetContent::paintNoData(QPainter& p) {
  const auto& t = appTheme();
  const QFont title = t.text.bodySmall.withWeight(500).font();
  const QFont hint = t.text.bodySmall.font();
  const double titleHeight = QFontMetricsF(title).height();
  const double hintHeight = QFontMetricsF(hint).height() * 2;
  const double total = 28 + 8 + titleHeight + 4 + hintHeight;
  double y = std::max(0.0, (height() - total) / 2);
  // A resting pulse line in a circle.
  const QRectF icon(width() / 2.0 - 14, y, 28, 28);
  p.setPen(QPen(muted(), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(icon.adjusted(1, 1, -1, -1));
  QPainterPath pulse;
  pulse.moveTo(icon.left() + 6, icon.center().y());
  pulse.lineTo(icon.left() + 11, icon.center().y());
  pulse.lineTo(icon.left() + 13, icon.top() + 9);
  pulse.lineTo(icon.left() + 16, icon.bottom() - 9);
  pulse.lineTo(icon.left() + 18, icon.center().y());
  pulse.lineTo(icon.right() - 6, icon.center().y());
  p.drawPath(pulse);
  y += 28 + 8;
  const QRectF row(8, y, std::max(0, width() - 16), titleHeight);
  drawLines(p, row, text(this, "No readiness data", "Ei valmiustietoja"), title, argb(t.scheme.onSurface), 1,
            Qt::AlignHCenter);
  y += titleHeight + 4;
  drawLines(p, QRectF(8, y, std::max(0, width() - 16), hintHeight),
            text(this, "Sync sleep data to see your score", "Synkronoi untietosi n\u00e4hd\u00e4ksesi pisteesi"), hint,
            muted(), 2, Qt::AlignHCenter);
}

void ReadinessWidgetContent::paintScore(QPainter& p, const ReadinessScore& score) {
  const auto& t = appTheme();
  const bool dark = t.isDark();
  const auto layout = readinessWidgetLayout(score, width(), height());
  const QColor levelColor = readinessLevelColor(score.level, dark);
  const QFont small = t.text.bodySmall.font();
  const double smallLine = QFontMetricsF(small).height();
  const int ring = layout.ringSize;

  double y = 0;
  if (layout.centred) y = std::max(0.0, (height() - ring) / 2.0);

  // Ring with the score.
  const double border = ring >= 56 ? 3 : 2.5;
  const QRectF circle(border / 2, y + border / 2, ring - border, ring - border);
  p.setPen(QPen(levelColor, border));
  p.setBrush(Qt::NoBrush);
  p.drawEllipse(circle);
  QFont number = t.text.titleLarge.withWeight(700).font();
  number.setPixelSize(std::max(1, static_cast<int>(std::lround(ring * 0.36))));
  p.setFont(number);
  p.setPen(levelColor);
  p.drawText(QRectF(0, y, ring, ring), Qt::AlignCenter, QString::number(score.score));

  // Level and advice beside the ring.
  const double textLeft = ring + 12;
  const double textWidth = std::max(0.0, width() - textLeft);
  const QFont levelFont = t.text.titleMedium.withWeight(700).font();
  const double levelHeight = QFontMetricsF(levelFont).height();
  const double columnHeight = levelHeight + smallLine * layout.recommendationLines;
  double ty = y + std::max(0.0, (ring - columnHeight) / 2);
  drawLines(p, QRectF(textLeft, ty, textWidth, levelHeight), readinessLevelLabel(score.level, this), levelFont,
            levelColor, 1);
  ty += levelHeight;
  drawLines(p, QRectF(textLeft, ty, textWidth, smallLine * layout.recommendationLines),
            QString::fromStdString(score.recommendation), small, muted(), layout.recommendationLines);
  y += ring;

  if (layout.factors) {
    y += 8;
    p.fillRect(QRectF(0, y, width(), 1), argb(t.scheme.outlineVariant));
    y += 1 + 8;
    const struct {
      QString label;
      std::optional<int> value;
    } rows[] = {{text(this, "Sleep", "Uni"), score.factors.sleep},
                {"HRV", score.factors.hrv},
                {text(this, "RHR", "Leposyke"), score.factors.restingHr},
                {"TSB", score.factors.tsb}};
    const double labelWidth = layout.compact ? 52 : 64;
    for (const auto& row : rows) {
      drawLines(p, QRectF(0, y + (kFactorRowHeight - smallLine) / 2, labelWidth, smallLine), row.label, small, muted(),
                1);
      const double barLeft = labelWidth + 8;
      if (!row.value) {
        drawLines(p, QRectF(barLeft, y + (kFactorRowHeight - smallLine) / 2, std::max(0.0, width() - barLeft), smallLine),
                  "-", small, muted(), 1);
      } else {
        const double barWidth = std::max(0.0, width() - barLeft - 8 - 28);
        const QRectF track(barLeft, y + (kFactorRowHeight - 4) / 2.0, barWidth, 4);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(argb(t.scheme.outlineVariant), 0.4));
        p.drawRoundedRect(track, 2, 2);
        const double fraction = std::clamp(*row.value / 100.0, 0.0, 1.0);
        p.setBrush(readinessLevelColor(readinessLevelForScore(*row.value), dark));
        p.drawRoundedRect(QRectF(track.left(), track.top(), track.width() * fraction, 4), 2, 2);
        drawLines(p, QRectF(width() - 28, y + (kFactorRowHeight - smallLine) / 2, 28, smallLine),
                  QString::number(*row.value), small, argb(t.scheme.onSurface), 1, Qt::AlignRight);
      }
      y += kFactorRowHeight;
    }
  }
  if (layout.limitedDataNote) {
    y += 6;
    drawLines(p, QRectF(0, y, width(), smallLine),
              text(this, "Limited data. Sync more to improve accuracy.",
                   "Rajoitetusti dataa. Synkronoi lis\u00e4\u00e4 parantaaksesi tarkkuutta."),
              small, muted(), 1);
    y += kNoteSection - 6;
  }
  if (layout.insight) {
    y += 6;
    drawLines(p, QRectF(0, y, width(), smallLine * 2), QString::fromStdString(score.insights.front()), small, muted(), 2);
  }
}

QWidget* createReadinessWidgetContent(QWidget* parent) { return new ReadinessWidgetContent(parent); }

}  // namespace kestrun
