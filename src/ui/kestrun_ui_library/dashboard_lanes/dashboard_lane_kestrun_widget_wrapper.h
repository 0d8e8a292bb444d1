#pragma once
// One widget tile of a lane section: sized to its half or full slot of the lane and to its view's height
// (notes and markdown at least 100 and growing with their text), in the tile chrome with the move toolbar
// over its top-left corner; a widget that is gone shows the error tile instead.
#include <QWidget>

#include "core/kestrun_widgets/dashboard_lanes/lane_widget.h"
#include "ui/kestrun_ui_library/dashboard_lanes/lane_builders.h"

namespace kestrun {

class LaneDashboardWidgetWrapper : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    DashboardSectionWidget sectionWidget;
    std::vector<KestrunWidgetSpecV2> widgets;
    int laneIndex = 0;
    int sectionIndex = 0;
    double laneWidth = 480;
    bool isEditing = false;
    bool isMobile = false;  // the whole window narrower than 600
  };
  LaneDashboardWidgetWrapper(Options options, const LaneDashboardBuilders& builders, QWidget* parent = nullptr);

  // Null for the error tile.
  DashboardWidgetWithActionButtons* tile() const { return tile_; }
  bool isErrorTile() const { return !tile_; }

  static double tileWidth(double laneWidth, LaneWidgetSize size);

 private:
  QWidget* buildErrorWidget(const std::string& widgetId, bool isEditing, const LaneDashboardBuilders& builders);
  DashboardWidgetWithActionButtons* tile_ = nullptr;
};

}  // namespace kestrun
