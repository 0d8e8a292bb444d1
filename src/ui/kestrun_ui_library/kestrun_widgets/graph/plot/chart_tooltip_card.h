#pragma once
// The card of the cursor layer: title, one row per entry (marker, label, value, second value), footer and
// tag chips, as a raised card on the theme's surface (standard), or the plain-text card.
#include <QRectF>
#include <QSizeF>

#include "core/graph/plot/models/chart_tooltip_data.h"

class QPainter;

namespace kestrun {

class ChartTooltipCard {
 public:
  // The card's size for content no wider than maxWidth (standard cards at least 110).
  static QSizeF size(const ChartTooltipData& data, double maxWidth);
  static void paint(QPainter& p, QPointF topLeft, const ChartTooltipData& data, double maxWidth);
};

}  // namespace kestrun
