#pragma once
// A workout's structure as a strip of blocks standing on one baseline: widths proportional to the step
// lengths, heights and opacities by intensity class, repeat blocks unrolled.
#include <QColor>
#include <QWidget>
#include <vector>

#include "core/kestrun_widgets/training_session_template_data.h"

namespace kestrun {

class WorkoutStructureStrip : public QWidget {
  Q_OBJECT
 public:
  WorkoutStructureStrip(std::vector<WorkoutStepData> structure, QColor color, QWidget* parent = nullptr);
  // Blocks at the current width, in widget coordinates.
  std::vector<QRectF> blockRects() const;
  bool isEmpty() const { return empty_; }
  QSize sizeHint() const override { return {200, 36}; }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  std::vector<WorkoutStepData> structure_;
  QColor color_;
  bool empty_;
};

}  // namespace kestrun
