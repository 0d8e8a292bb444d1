#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/qt_text_measurer.h"

#include <QFontMetricsF>

namespace kestrun {

QFont chartFont(const ChartTextStyle& style, double textScale) {
  QFont font(style.family.empty() ? QStringLiteral("Inter") : QString::fromStdString(style.family));
  font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.fontSize * textScale))));
  font.setWeight(static_cast<QFont::Weight>(std::clamp(style.weight, 100, 900)));
  return font;
}

double QtTextMeasurer::width(std::string_view text, const ChartTextStyle& style, double textScale) const {
  const QFontMetricsF metrics(chartFont(style, textScale));
  return metrics.horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

}  // namespace kestrun
