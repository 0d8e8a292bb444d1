#pragma once
// The move toolbar of a lane tile in edit mode: left, up, down, right on the desktop; up, down and the
// half/full width toggle on phone-sized screens. The moves are computed by LaneMoves and handed to the
// host one replacement at a time.
#include <QWidget>

#include "core/kestrun_widgets/dashboard_lanes/lane_moves.h"
#include "ui/kestrun_ui_library/dashboard_lanes/lane_builders.h"

namespace kestrun {

class LaneArrowButtons : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    KestrunWidgetSpecV2 widget;
    DashboardSectionWidget sectionWidget;
    std::vector<KestrunWidgetSpecV2> widgets;
    int laneIndex = 0;
    int sectionIndex = 0;
    bool isEditing = false;
    bool isMobile = false;
  };
  LaneArrowButtons(Options options, const LaneDashboardBuilders& builders, QWidget* parent = nullptr);

  void moveUp() { apply(moves().moveUp()); }
  void moveDown() { apply(moves().moveDown()); }
  void moveLeft();
  void moveRight();
  void toggleWidth() { apply(moves().toggleWidth()); }

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  LaneMoves moves() const;
  void apply(const LaneMovePlan& plan) const;

  Options o_;
  std::function<void(const KestrunWidgetSpecV2&)> onUpdateWidget_;
  std::function<void(std::optional<int>)> onAddLane_;
};

}  // namespace kestrun
