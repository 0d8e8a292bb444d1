#include "ui/shared/bar_list/kestrun_bar_row_list.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

constexpr double kColumnGap = 10;

TextStyle barLabelStyle(bool emphasized) {
  TextStyle s = appTheme().text.bodySmall.withSize(11).withWeight(emphasized ? 700 : 500);
  s.lineHeight = 1.1;
  return s;
}

TextStyle barValueStyle(bool emphasized) { return appTheme().text.bodySmall.withWeight(emphasized ? 700 : 400); }

struct PillTexts {
  QFont title, subtitle;
  QSizeF size;
};

PillTexts pillLayout(const KestrunBarRow& row) {
  PillTexts t{appTheme().text.bodySmall.withWeight(600).font(), appTheme().text.bodySmall.font(), {}};
  const QFontMetricsF tf(t.title), sf(t.subtitle);
  double w = tf.horizontalAdvance(row.pillTitle), h = tf.height();
  if (row.pillSubtitle) {
    w = std::max(w, sf.horizontalAdvance(*row.pillSubtitle));
    h += 1 + sf.height();
  }
  t.size = {std::ceil(w + 20), std::ceil(h + 10)};
  return t;
}

}  // namespace

KestrunBarRowList::KestrunBarRowList(std::vector<KestrunBarRow> rows, double height, bool reversed, QWidget* parent)
    : QWidget(parent), rows_(std::move(rows)), height_(height), reversed_(reversed) {
  setObjectName(QStringLiteral("kestrunBarRowList"));
  setMouseTracking(true);
  setFixedHeight(static_cast<int>(std::round(height)));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void KestrunBarRowList::setRows(std::vector<KestrunBarRow> rows) {
  rows_ = std::move(rows);
  update();
}

QSize KestrunBarRowList::sizeHint() const { return {360, static_cast<int>(std::round(height_))}; }

BarRowListMetrics KestrunBarRowList::metrics() const { return barRowListMetrics(rows_.size(), height_, width()); }

int KestrunBarRowList::positionOf(int index) const {
  return reversed_ ? static_cast<int>(rows_.size()) - 1 - index : index;
}

QRectF KestrunBarRowList::rowRect(int index) const {
  const auto m = metrics();
  return {0, positionOf(index) * m.rowHeight, static_cast<double>(width()), m.rowHeight};
}

QRectF KestrunBarRowList::barAreaRect(int index) const {
  const auto m = metrics();
  const QRectF row = rowRect(index);
  const double left = m.labelWidth + kColumnGap;
  const double right = width() - m.valueWidth - kColumnGap;
  return {left, row.center().y() - m.barThickness / 2, std::max(0.0, right - left), m.barThickness};
}

QRectF KestrunBarRowList::barRect(int index) const {
  QRectF area = barAreaRect(index);
  area.setWidth(area.width() * barRowFraction(rows_[static_cast<size_t>(index)].fraction));
  return area;
}

QRectF KestrunBarRowList::pillRect() const {
  if (!hovered_) return {};
  const QRectF area = barAreaRect(*hovered_);
  const QSizeF size = pillLayout(rows_[static_cast<size_t>(*hovered_)]).size;
  QRectF r(area.center().x() - size.width() / 2, area.center().y() - size.height() / 2, size.width(), size.height());
  // Centred over the bar; kept inside the list so the first and last rows show it whole.
  if (r.top() < 0) r.moveTop(0);
  if (r.bottom() > height()) r.moveBottom(height());
  return r;
}

std::optional<int> KestrunBarRowList::indexAt(QPointF point) const {
  const auto m = metrics();
  if (rows_.empty() || m.rowHeight <= 0 || point.y() < 0 || point.y() >= rows_.size() * m.rowHeight || point.x() < 0 ||
      point.x() >= width())
    return std::nullopt;
  const int position = static_cast<int>(point.y() / m.rowHeight);
  return positionOf(position);
}

void KestrunBarRowList::setHovered(std::optional<int> index) {
  if (index == hovered_) return;
  hovered_ = index;
  update();
}

void KestrunBarRowList::mouseMoveEvent(QMouseEvent* e) { setHovered(indexAt(e->position())); }

void KestrunBarRowList::mousePressEvent(QMouseEvent* e) {
  const auto index = indexAt(e->position());
  if (!index) return;
  setHovered(index == hovered_ ? std::nullopt : index);
}

void KestrunBarRowList::leaveEvent(QEvent*) { setHovered(std::nullopt); }

void KestrunBarRowList::paintEvent(QPaintEvent*) {
  if (rows_.empty()) return;
  const bool dark = appTheme().isDark();
  const QColor track = dark ? QColor(255, 255, 255, 15) : QColor(0, 0, 0, 13);
  const QColor hoverFill = dark ? QColor(255, 255, 255, 13) : QColor(0, 0, 0, 10);
  const auto m = metrics();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setRenderHint(QPainter::TextAntialiasing);
  for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
    const KestrunBarRow& row = rows_[static_cast<size_t>(i)];
    const bool hovered = hovered_ == i;
    const QRectF r = rowRect(i);
    if (hovered) {
      p.setPen(Qt::NoPen);
      p.setBrush(hoverFill);
      p.drawRoundedRect(r.adjusted(4, m.inset, -4, -m.inset), 6, 6);
    }
    // Label: one or two lines, scaled down (never up) to its column.
    const TextStyle labelStyle = barLabelStyle(row.emphasized);
    const QFont labelFont = labelStyle.font();
    const QFontMetricsF lf(labelFont);
    const QStringList lines = row.label.split('\n').mid(0, 2);
    double natural = 0;
    for (const auto& line : lines) natural = std::max(natural, lf.horizontalAdvance(line));
    const double lineHeight = labelStyle.size * labelStyle.lineHeight;
    const double textHeight = lineHeight * lines.size();
    const double scale = std::min({1.0, natural > 0 ? m.labelWidth / natural : 1.0, textHeight > 0 ? r.height() / textHeight : 1.0});
    p.save();
    p.translate(0, r.center().y() - textHeight * scale / 2);
    p.scale(scale, scale);
    p.setFont(labelFont);
    p.setPen(argb(labelStyle.color));
    for (int k = 0; k < lines.size(); ++k)
      p.drawText(QRectF(0, k * lineHeight, m.labelWidth / scale, lineHeight), Qt::AlignLeft | Qt::AlignVCenter, lines[k]);
    p.restore();
    // Track and bar.
    const QRectF area = barAreaRect(i);
    p.setPen(Qt::NoPen);
    p.setBrush(track);
    p.drawRoundedRect(area, 4, 4);
    const QRectF bar = barRect(i);
    if (bar.width() > 0) {
      p.setBrush(withOpacity(row.color, row.color.alphaF() * (hovered || row.emphasized ? 1.0 : 0.85)));
      p.drawRoundedRect(bar, std::min(4.0, bar.width() / 2), 4);
    }
    // Value and suffix, right-aligned on one line.
    const TextStyle valueStyle = barValueStyle(row.emphasized);
    const QFont valueFont = valueStyle.font();
    const QFont suffixFont = appTheme().text.bodySmall.font();
    const QFontMetricsF vf(valueFont), sf(suffixFont);
    const QRectF valueRect(width() - m.valueWidth, r.top(), m.valueWidth, r.height());
    const QString suffix = row.suffix ? QStringLiteral("  ") + *row.suffix : QString();
    double suffixWidth = std::min(sf.horizontalAdvance(suffix), valueRect.width());
    const QString value = vf.elidedText(row.value, Qt::ElideRight, valueRect.width() - suffixWidth);
    const double valueWidth = vf.horizontalAdvance(value);
    if (valueWidth + suffixWidth > valueRect.width()) suffixWidth = std::max(0.0, valueRect.width() - valueWidth);
    p.setFont(valueFont);
    p.setPen(argb(valueStyle.color));
    p.drawText(QRectF(valueRect.right() - suffixWidth - valueWidth, r.top(), valueWidth + 1, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, value);
    if (!suffix.isEmpty() && suffixWidth > 0) {
      p.setFont(suffixFont);
      const QColor base = argb(appTheme().text.bodySmall.color);
      p.setPen(withOpacity(base, base.alphaF() * 0.6));
      p.drawText(QRectF(valueRect.right() - suffixWidth, r.top(), suffixWidth, r.height()), Qt::AlignLeft | Qt::AlignVCenter,
                 sf.elidedText(suffix, Qt::ElideRight, suffixWidth));
    }
  }
  if (!hovered_) return;
  // The pill over the highlighted bar.
  const KestrunBarRow& row = rows_[static_cast<size_t>(*hovered_)];
  const PillTexts texts = pillLayout(row);
  const QRectF pill = pillRect();
  for (int k = 3; k >= 1; --k) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, static_cast<int>((dark ? 115 : 51) / 6.0 * (4 - k) / 2.0)));
    p.drawRoundedRect(pill.translated(0, 3).adjusted(-k * 1.5, -k * 1.5, k * 1.5, k * 1.5), 8 + k, 8 + k);
  }
  p.setBrush(argb(appTheme().cardColor));
  p.setPen(QPen(dark ? QColor(255, 255, 255, 36) : QColor(0, 0, 0, 26), 1));
  p.drawRoundedRect(pill.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  const QFontMetricsF tf(texts.title);
  const QRectF inner = pill.adjusted(10, 5, -10, -5);
  p.setFont(texts.title);
  p.setPen(argb(appTheme().text.bodySmall.color));
  p.drawText(QRectF(inner.left(), inner.top(), inner.width(), tf.height()), Qt::AlignCenter,
             tf.elidedText(row.pillTitle, Qt::ElideRight, inner.width()));
  if (row.pillSubtitle) {
    const QColor base = argb(appTheme().text.bodySmall.color);
    p.setFont(texts.subtitle);
    p.setPen(withOpacity(base, base.alphaF() * 0.8));
    p.drawText(QRectF(inner.left(), inner.top() + tf.height() + 1, inner.width(), QFontMetricsF(texts.subtitle).height()),
               Qt::AlignCenter, *row.pillSubtitle);
  }
}

}  // namespace kestrun
