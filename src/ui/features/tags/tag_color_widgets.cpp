#include "ui/features/tags/tag_color_widgets.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>

#include "core/ui_rules/color_utils.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

TagColorContainer::TagColorContainer(const QString& colorText, int size, QWidget* parent)
    : QWidget(parent), color_(QColor::fromRgba(parseColor(colorText.toStdString()).value_or(0xFF9E9E9E))) {
  setFixedSize(size, size);
}

void TagColorContainer::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  p.setBrush(color_);
  p.drawEllipse(rect());
}

}  // namespace kestrun
