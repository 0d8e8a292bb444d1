#include "ui/kestrun_ui_library/kestrun_widgets/template_card/workout_structure_strip.h"

#include <QPainter>
#include <QPainterPath>

#include "core/kestrun_widgets/template_card_rules.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/theme/app_theme.h"

namespace kestrun {

WorkoutStructureStrip::WorkoutStructureStrip(std::vector<WorkoutStepData> structure, QColor color, QWidget* parent)
    : QWidget(parent), structure_(std::move(structure)), color_(color) {
  empty_ = flattenWorkoutStructure(structure_).empty();
  // An empty strip takes no space.
  if (empty_) setFixedHeight(0);
}

std::vector<QRectF> WorkoutStructureStrip::blockRects() const {
  std::vector<QRectF> rects;
  for (const WorkoutStripBlock& b : workoutStripBlocks(structure_, width())) {
    const double h = b.heightFactor * height();
    rects.emplace_back(b.x, height() - h, b.width, h);
  }
  return rects;
}

void WorkoutStructureStrip::paintEvent(QPaintEvent*) {
  if (empty_) return;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const auto blocks = workoutStripBlocks(structure_, width());
  const auto rects = blockRects();
  for (size_t i = 0; i < blocks.size(); ++i) {
    p.setBrush(withOpacity(color_, blocks[i].opacity));
    p.drawPath(roundedSurfacePath(rects[i], std::min(2.0, rects[i].width() / 2), true));
  }
}

}  // namespace kestrun
