#pragma once
// The home page's view of a grid dashboard: the bouncing bike while dashboards load, the empty state
// without widgets, else the grid component with one tile per widget. Columns follow the width (kept
// within 20 px), slot heights the widgets' views; the positions the component reports are remembered,
// and in edit mode they become the widgets' layouts in the controller (saved when edit mode ends).
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "core/kestrun_widgets/dashboard_grid/dashboard_grid_rules.h"
#include "ui/features/home/dashboard_grid/dashboard_widget_with_action_buttons.h"

class QStackedLayout;

namespace kestrun {

class DashboardGridCanvas;
class DashboardHost;

class DashboardGrid : public QWidget {
  Q_OBJECT
 public:
  struct Options {
    home::DashboardTileCallbacks callbacks;
    std::function<QWidget*()> emptyStateBuilder;  // optional: the AI widget creator
    std::function<void()> onAddWidget;
    double bottomPadding = 0;
  };
  DashboardGrid(DashboardHost* host, Options options, QWidget* parent = nullptr);
  ~DashboardGrid() override;

  DashboardGridCanvas* canvas() const { return canvas_; }
  std::optional<int> columnCount() const { return hysteresis_.columns(); }
  const DashboardGridPositions& positions() const { return positions_; }
  // Shown: "spinner", "empty" or "grid".
  QString shownState() const;

 protected:
  void resizeEvent(QResizeEvent*) override;

 private:
  void refresh();
  void rebuildGrid(bool force);
  void onPositionChanged(const GridLayoutItem& item);
  QWidget* buildTile(const std::string& id, QWidget* parent);

  QPointer<DashboardHost> host_;
  Options o_;
  QStackedLayout* stack_;
  QWidget* spinner_;
  QWidget* empty_ = nullptr;
  QPointer<DashboardGridCanvas> canvas_;
  std::string canvasKey_;
  GridColumnHysteresis hysteresis_;
  DashboardGridPositions positions_;
  std::optional<int> builtColumns_;
  std::vector<KestrunWidgetSpecV2> builtWidgets_;
};

}  // namespace kestrun
