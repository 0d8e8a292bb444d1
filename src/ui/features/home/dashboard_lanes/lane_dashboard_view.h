#pragma once
// The home page's view of a lane dashboard: the library's lane view bound to the home page controller
// and the dashboard actions through KestrunDashboardAdapters.
#include <QPointer>
#include <QWidget>
#include <functional>

#include "ui/kestrun_ui_library/dashboard_lanes/lane_dashboard_view.h"

namespace kestrun {

class DashboardHost;
struct HomeDashboardActions;

namespace home {

class LaneDashboardView : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    std::function<void()> onRefresh;
    // Optional: the home page's AI widget creator for a lane and section.
    std::function<QWidget*(int laneIndex, int sectionIndex, bool showInDialog)> aiWidgetCreatorBuilder;
    double bottomPadding = 0;
  };
  LaneDashboardView(DashboardHost* host, const HomeDashboardActions& actions, Options options, QWidget* parent = nullptr);

  kestrun::LaneDashboardView* library() const { return view_; }

  static LaneDashboardBuilders buildersFor(DashboardHost* host, const HomeDashboardActions& actions, QWidget* context,
                                           std::function<QWidget*(int, int, bool)> aiWidgetCreatorBuilder);

 private:
  void refresh();

  QPointer<DashboardHost> host_;
  kestrun::LaneDashboardView* view_;
};

}  // namespace home
}  // namespace kestrun
