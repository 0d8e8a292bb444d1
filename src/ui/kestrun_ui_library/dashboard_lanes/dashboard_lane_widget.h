#pragma once
// One lane: its sections top to bottom, and in edit mode "Delete lane" (not when stacked), "Add Section"
// and a dashed outline along its sides.
#include <QWidget>

#include "core/kestrun_widgets/dashboard_lanes/lane_widget.h"
#include "ui/kestrun_ui_library/dashboard_lanes/lane_builders.h"

namespace kestrun {

class DashboardLaneWidget : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    DashboardLaneRenderable lane;
    std::vector<KestrunWidgetSpecV2> widgets;
    bool isStacked = false;
    double laneWidth = 480;
    bool isEditing = false;
    bool isMobile = false;
  };
  DashboardLaneWidget(Options options, const LaneDashboardBuilders& builders, QWidget* parent = nullptr);

  int laneIndex() const { return o_.lane.laneIndex; }
  // Asks first when the lane has sections (empty ones count).
  void showDeleteLaneConfirmation();
  void deleteLane();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  Options o_;
  LaneDashboardBuilders builders_;
};

}  // namespace kestrun
