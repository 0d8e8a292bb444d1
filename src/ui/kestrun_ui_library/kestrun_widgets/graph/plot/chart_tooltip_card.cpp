#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_tooltip_card.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {

constexpr double kPadding = 10;
constexpr double kRowGap = 4;
constexpr double kMarkerGap = 6;
constexpr double kMinWidth = 110;
constexpr double kChipHeight = 18;

QString qs(const std::string& s) { return QString::fromStdString(s); }

struct Fonts {
  QFont title, label, value, small, chip;
  QColor text, muted, divider, surface, border;
};

Fonts fontsFor(ChartTooltipCardStyle style) {
  const auto& t = appTheme();
  Fonts f;
  if (style == ChartTooltipCardStyle::standard) {
    f.title = t.text.labelMedium.withWeight(600).font();
    f.label = t.text.labelSmall.font();
    f.value = t.text.labelMedium.withWeight(700).font();
    f.small = t.text.labelSmall.font();
  } else {
    f.title = t.text.bodyMedium.withWeight(700).font();
    f.label = t.text.bodySmall.font();
    f.value = f.label;
    f.small = t.text.bodySmall.withWeight(700).font();
  }
  f.chip = t.text.labelSmall.withSize(10).font();
  f.text = QColor::fromRgba(t.scheme.onSurface);
  f.muted = QColor::fromRgba(t.scheme.onSurfaceVariant);
  f.divider = QColor::fromRgba(t.dividerColor);
  f.surface = QColor::fromRgba(style == ChartTooltipCardStyle::standard ? t.scheme.surfaceContainerHigh : t.cardColor);
  f.border = QColor::fromRgba(t.scheme.outlineVariant);
  return f;
}

// Everything placed once, for measuring and painting alike.
class CardLayout {
 public:
  CardLayout(const ChartTooltipData& d, double maxWidth) : d_(d), f_(fontsFor(d.cardStyle)) {
    const bool standard = d.cardStyle == ChartTooltipCardStyle::standard;
    maxInner_ = std::max(std::min(maxWidth, 300.0) - 2 * kPadding, 10.0);
    double natural = 0;
    const QFontMetricsF title(f_.title), label(f_.label), value(f_.value), small(f_.small), chip(f_.chip);
    if (d.title && !d.title->empty()) natural = std::max(natural, title.horizontalAdvance(qs(*d.title)));
    for (const auto& e : d.entries) {
      double w;
      if (standard) {
        w = 12 + kMarkerGap + label.horizontalAdvance(qs(e.label)) + 8 + value.horizontalAdvance(qs(e.value));
        if (e.secondValue) w += small.horizontalAdvance(" / " + qs(*e.secondValue));
      } else {
        w = label.horizontalAdvance(qs(e.label + ": " + e.value));
      }
      natural = std::max(natural, w);
    }
    if (d.footer) natural = std::max(natural, (d.footer->icon ? 12 + kMarkerGap : 0) +
                                                 (standard ? value : small).horizontalAdvance(qs(d.footer->text)));
    inner_ = std::min(natural, maxInner_);
    if (standard) inner_ = std::max(inner_, std::min(kMinWidth - 2 * kPadding, maxInner_));
    for (const auto& tag : d.tags) inner_ = std::max(inner_, std::min(chip.horizontalAdvance(qs(tag.name)) + 12, maxInner_));

    double y = kPadding;
    if (d.title && !d.title->empty()) {
      const int lines = standard ? 1 : (title.horizontalAdvance(qs(*d.title)) > inner_ ? 2 : 1);
      titleRect_ = QRectF(kPadding, y, inner_, title.height() * lines);
      y += titleRect_.height() + kRowGap;
    }
    const double rowHeight = std::max({value.height(), label.height(), 12.0});
    for (size_t i = 0; i < d.entries.size(); ++i) {
      rows_.push_back(QRectF(kPadding, y, inner_, rowHeight));
      y += rowHeight + kRowGap;
    }
    if (d.footer) {
      dividerY_ = y + 1;
      y += 5;
      footerRect_ = QRectF(kPadding, y, inner_, rowHeight);
      y += rowHeight + kRowGap;
    }
    if (!d.tags.empty()) {
      double x = 0;
      for (const auto& tag : d.tags) {
        const double w = std::min(chip.horizontalAdvance(qs(tag.name)) + 12, inner_);
        if (x > 0 && x + w > inner_) {
          x = 0;
          y += kChipHeight + 4;
        }
        chips_.push_back(QRectF(kPadding + x, y, w, kChipHeight));
        x += w + 4;
      }
      y += kChipHeight + kRowGap;
    }
    size_ = QSizeF(inner_ + 2 * kPadding, y - kRowGap + kPadding);
  }

  QSizeF size() const { return size_; }

  void paint(QPainter& p, QPointF origin) const {
    const bool standard = d_.cardStyle == ChartTooltipCardStyle::standard;
    p.save();
    p.translate(origin);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF card(QPointF(0, 0), size_);
    // A soft shadow under the raised card.
    for (int k = 3; k >= 1; --k) {
      QColor shadow(0, 0, 0, 14);
      p.setPen(Qt::NoPen);
      p.setBrush(shadow);
      p.drawRoundedRect(card.adjusted(-k, -k + 2, k, k + 2), 8 + k, 8 + k);
    }
    p.setBrush(f_.surface);
    p.setPen(QPen(f_.border, 1));
    p.drawRoundedRect(card.adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);

    if (!titleRect_.isNull()) {
      p.setFont(f_.title);
      p.setPen(f_.text);
      const QFontMetricsF m(f_.title);
      const QString title = standard ? m.elidedText(qs(*d_.title), Qt::ElideRight, titleRect_.width()) : qs(*d_.title);
      p.drawText(titleRect_, Qt::AlignLeft | Qt::AlignTop | (standard ? Qt::TextSingleLine : Qt::TextWordWrap), title);
    }
    for (size_t i = 0; i < rows_.size(); ++i) paintEntry(p, rows_[i], d_.entries[i], standard);
    if (d_.footer) {
      p.setPen(QPen(f_.divider, 1));
      p.drawLine(QPointF(kPadding, dividerY_), QPointF(kPadding + inner_, dividerY_));
      const QColor color = QColor::fromRgba(d_.footer->color);
      double x = footerRect_.left();
      if (d_.footer->icon) {
        p.setFont(iconFont(12));
        p.setPen(color);
        p.drawText(QRectF(x, footerRect_.top(), 12, footerRect_.height()), Qt::AlignCenter, glyphText(*d_.footer->icon));
        x += 12 + kMarkerGap;
      }
      p.setFont(standard ? f_.value : f_.small);
      p.setPen(color);
      p.drawText(QRectF(x, footerRect_.top(), footerRect_.right() - x, footerRect_.height()),
                 Qt::AlignLeft | Qt::AlignVCenter, qs(d_.footer->text));
    }
    p.setFont(f_.chip);
    for (size_t i = 0; i < chips_.size(); ++i) {
      const QColor color = QColor::fromRgba(d_.tags[i].color);
      QColor tint = color;
      tint.setAlphaF(0.15f);
      p.setBrush(tint);
      p.setPen(QPen(color, 1));
      p.drawRoundedRect(chips_[i].adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
      p.setPen(f_.text);
      const QFontMetricsF m(f_.chip);
      p.drawText(chips_[i].adjusted(6, 0, -6, 0), Qt::AlignCenter,
                 m.elidedText(qs(d_.tags[i].name), Qt::ElideRight, chips_[i].width() - 12));
    }
    p.restore();
  }

 private:
  void paintEntry(QPainter& p, const QRectF& row, const ChartTooltipEntry& e, bool standard) const {
    if (!standard) {
      p.setFont(f_.label);
      p.setPen(f_.text);
      const QFontMetricsF m(f_.label);
      p.drawText(row, Qt::AlignLeft | Qt::AlignVCenter, m.elidedText(qs(e.label + ": " + e.value), Qt::ElideRight, row.width()));
      return;
    }
    const QColor color = QColor::fromRgba(e.color);
    double x = row.left();
    if (e.icon) {
      p.setFont(iconFont(12));
      p.setPen(color);
      p.drawText(QRectF(x, row.top(), 12, row.height()), Qt::AlignCenter, glyphText(*e.icon));
    } else {
      p.setPen(Qt::NoPen);
      p.setBrush(color);
      p.drawRoundedRect(QRectF(x + 1, row.center().y() - 5, 10, 10), 2, 2);
    }
    x += 12 + kMarkerGap;
    const QFontMetricsF value(f_.value), small(f_.small), label(f_.label);
    const QString second = e.secondValue ? " / " + qs(*e.secondValue) : QString();
    const double valueWidth = value.horizontalAdvance(qs(e.value)) + (second.isEmpty() ? 0 : small.horizontalAdvance(second));
    const double labelRoom = std::max(row.right() - x - valueWidth - 8, 0.0);
    p.setFont(f_.label);
    p.setPen(f_.muted);
    p.drawText(QRectF(x, row.top(), labelRoom, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
               label.elidedText(qs(e.label), Qt::ElideRight, labelRoom));
    double vx = row.right() - valueWidth;
    p.setFont(f_.value);
    p.setPen(f_.text);
    p.drawText(QRectF(vx, row.top(), value.horizontalAdvance(qs(e.value)) + 1, row.height()),
               Qt::AlignLeft | Qt::AlignVCenter, qs(e.value));
    if (!second.isEmpty()) {
      vx += value.horizontalAdvance(qs(e.value));
      p.setFont(f_.small);
      p.setPen(f_.muted);
      p.drawText(QRectF(vx, row.top(), small.horizontalAdvance(second) + 1, row.height()), Qt::AlignLeft | Qt::AlignVCenter,
                 second);
    }
  }

  const ChartTooltipData& d_;
  Fonts f_;
  double maxInner_ = 0, inner_ = 0, dividerY_ = 0;
  QRectF titleRect_;
  std::vector<QRectF> rows_;
  QRectF footerRect_;
  std::vector<QRectF> chips_;
  QSizeF size_;
};

}  // namespace

QSizeF ChartTooltipCard::size(const ChartTooltipData& data, double maxWidth) { return CardLayout(data, maxWidth).size(); }

void ChartTooltipCard::paint(QPainter& p, QPointF topLeft, const ChartTooltipData& data, double maxWidth) {
  CardLayout(data, maxWidth).paint(p, topLeft);
}

}  // namespace kestrun
