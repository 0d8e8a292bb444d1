#pragma once
// Label widths for the chart logic, measured with the fonts the canvas paints with.
#include <QFont>

#include "core/graph/plot/models/chart_context.h"

namespace kestrun {

class QtTextMeasurer final : public TextMeasurer {
 public:
  double width(std::string_view text, const ChartTextStyle& style, double textScale) const override;
};

// The font of a chart text style: its family, else the app font (Inter).
QFont chartFont(const ChartTextStyle& style, double textScale = 1);

}  // namespace kestrun
