#pragma once
// One section of a lane: its widgets in rows (full alone, halves in pairs), and in edit mode the buttons
// to describe or add a widget and to delete the section (with a confirmation when it holds widgets).
#include <QWidget>

#include "core/kestrun_widgets/dashboard_lanes/lane_widget.h"
#include "ui/kestrun_ui_library/dashboard_lanes/lane_builders.h"

namespace kestrun {

class DashboardSectionWidgetUI : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    int laneIndex = 0;
    DashboardSection section;
    std::vector<KestrunWidgetSpecV2> widgets;
    bool isStacked = false;
    double laneWidth = 480;
    bool isEditing = false;
    bool isMobile = false;
    std::function<void(int sectionIndex, bool addAtTop)> onAddWidget;
  };
  DashboardSectionWidgetUI(Options options, const LaneDashboardBuilders& builders, QWidget* parent = nullptr);

  // Asks first when the section holds widgets.
  void showDeleteSectionConfirmation();
  void deleteSection();

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QWidget* buildAddButtons();

  Options o_;
  LaneDashboardBuilders builders_;
};

}  // namespace kestrun
