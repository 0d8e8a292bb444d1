#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/chart_pill_value_label.h"

#include <QFontMetricsF>
#include <QPainter>

#include "core/graph/graph_tag_lookup.h"
#include "ui/kestrun_ui_library/kestrun_widgets/graph/plot/qt_text_measurer.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {
namespace {
QFont pillFont() { return chartFont({"", GraphLabelTheme::pillFontSize, 500}); }
}  // namespace

ChartPillValueLabel::ChartPillValueLabel(QString text, QWidget* parent) : QWidget(parent), text_(std::move(text)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&ThemeManager::instance(), &ThemeManager::themeChanged, this, qOverload<>(&QWidget::update));
}

void ChartPillValueLabel::setText(QString text) {
  text_ = std::move(text);
  updateGeometry();
  update();
}

QSize ChartPillValueLabel::sizeHint() const {
  const QFontMetricsF m(pillFont());
  return QSizeF(m.horizontalAdvance(text_) + 12, m.height() + 6).toSize() + QSize(1, 0);
}

void ChartPillValueLabel::paintEvent(QPaintEvent*) {
  const bool dark = appTheme().isDark();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing, true);
  p.setPen(Qt::NoPen);
  p.setBrush(dark ? QColor(255, 255, 255, 179) : QColor(0, 0, 0, 179));
  p.drawRoundedRect(QRectF(rect()), 4, 4);
  p.setFont(pillFont());
  p.setPen(dark ? Qt::black : Qt::white);
  p.drawText(QRectF(rect()).adjusted(6, 3, -6, -3), Qt::AlignCenter, text_);
}

}  // namespace kestrun
