#pragma once
// A lane dashboard: the lanes built from the widgets and the host's markers, side by side in balanced
// columns above 600 of width (with "+ Add Lane" in edit mode) and stacked at 600 or less; the empty state
// without lanes. It draws no content itself and changes nothing: everything goes through the builders.
#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <set>

#include "core/kestrun_widgets/dashboard_lanes/lane_widget.h"
#include "ui/kestrun_ui_library/dashboard_lanes/lane_builders.h"

class QScrollArea;

namespace kestrun {

class ScrollController;

class LaneDashboardView : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::vector<KestrunWidgetSpecV2> widgets;
    std::set<int> emptyLanes;
    EmptySectionMarkers emptySections;
    std::function<void()> onRefresh;
    bool isEditing = false;
    ScrollController* scrollController = nullptr;
    double bottomPadding = 0;
  };
  LaneDashboardView(Options options, LaneDashboardBuilders builders, QWidget* parent = nullptr);

  // New parameters from the host; the lanes are rebuilt.
  void setState(std::vector<KestrunWidgetSpecV2> widgets, std::set<int> emptyLanes, EmptySectionMarkers emptySections,
                bool isEditing);
  // "empty", "stacked" or "columns".
  QString layoutKind() const { return kind_; }
  // Lane indices per column as laid out (one column when stacked).
  const std::vector<std::vector<int>>& columns() const { return columns_; }
  double laneWidth() const { return laneWidth_; }
  QScrollArea* scrollArea() const { return scroll_; }

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void rebuild();
  QWidget* buildSideBySideLayout(const std::vector<DashboardLaneRenderable>& lanes, double width);
  QWidget* buildStackedLayout(const std::vector<DashboardLaneRenderable>& lanes, double width);
  QWidget* buildEmptyState();
  QWidget* laneWidget(const DashboardLaneRenderable& lane, bool stacked, double laneWidth);

  Options o_;
  LaneDashboardBuilders builders_;
  QScrollArea* scroll_;
  QPointer<QWidget> emptyState_;
  QString kind_;
  std::vector<std::vector<int>> columns_;
  double laneWidth_ = 0;
  QString builtFor_;  // what the current content was built for; a resize rebuilds only when it changes
};

}  // namespace kestrun
