#pragma once
// What the dashboard views, their tiles and the AI panels need of the home page controller, and nothing
// more: the layout state they show (observable through the signals), the widget and marker operations they
// trigger, the overlays and the chart links of the tiles. The home page controller implements it and owns
// the one OverlayManager; the views never depend on the controller itself.
//
// Everything runs on the UI thread. Getters return copies, so a view may keep what it read while the
// controller goes on changing its own state.
#include <QFuture>
#include <QObject>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/features/dashboard/dashboard.h"
#include "core/ui_rules/overlay_geometry.h"

class QWidget;

namespace kestrun {

class ChartHoverController;
class OverlayManager;
class ScrollController;

class DashboardHost : public QObject {
  Q_OBJECT
 public:
  using QObject::QObject;

  // --- Layout state -------------------------------------------------------------------------------------
  // Edit mode of the shown dashboard. Views switch it on directly (adding a widget, the grid's empty
  // state); it goes off only through toggleDashboardEditing after a successful save.
  virtual bool isEditingDashboard() const = 0;
  virtual void setEditingDashboard(bool editing) = 0;
  // True while the dashboards load, and from creation until the first load ends.
  virtual bool isLoadingDashboards() const = 0;
  // The shown dashboard: an in-memory copy that widget operations replace by modified copies.
  virtual std::optional<Dashboard> selectedDashboard() const = 0;
  // A widget was added, changed or removed in edit mode and no successful save followed.
  virtual bool hasUnsavedChanges() const = 0;
  // Lanes, and sections per lane, that the user added and that hold no widget yet; never stored.
  virtual std::set<int> emptyLaneIndices() const = 0;
  virtual std::map<int, std::set<int>> emptySectionIndices() const = 0;
  // Advanced after every reload of all widget queries; the recent-records contents follow it.
  virtual int widgetDataReloadCount() const = 0;
  // True while at least one dashboard chart is in inspect mode.
  virtual bool isChartInspectActive() const = 0;
  // True once the controller has closed; a chart that goes away after that reports nothing.
  virtual bool isClosed() const = 0;

  // The shown dashboard's widgets in stored order (empty without one) and its name ("default" without one).
  virtual std::vector<KestrunWidgetSpecV2> currentDashboardWidgets() const = 0;
  virtual std::string selectedDashboardName() const = 0;
  // The widgets ordered for the phone-sized list: smallScreenY (else y), smallScreenX (else x), then z.
  virtual std::vector<KestrunWidgetSpecV2> getMobileListOrderedWidgets() const = 0;

  // The dashboard's main scroll view (grid, lanes or phone-sized list), also used by the tiles.
  virtual ScrollController& gridScrollController() = 0;
  // The floating AI panels, the copy state (which widget is being copied) and the pending chat attachment.
  virtual OverlayManager& overlayManager() = 0;

  // --- Widget operations --------------------------------------------------------------------------------
  // Replaces the widget with the specification's id in place (a stale id is logged and skipped); sets the
  // unsaved flag in edit mode. Never saves.
  virtual void updateWidget(const KestrunWidgetSpecV2& specification, const std::string& id) = 0;
  // Replaces (or appends) the widget, pushes it to its data controller, then marks unsaved in edit mode or
  // saves at once outside it.
  virtual QFuture<void> modifyWidget(const KestrunWidgetSpecV2& specification) = 0;
  // Removes every widget with that id; marks unsaved in edit mode or saves at once outside it.
  virtual QFuture<void> removeWidget(const KestrunWidgetSpecV2& specification) = 0;
  // Adds "Copy of <title>" with a new id next to the widget and scrolls to it; does not save.
  virtual void copyWidget(const KestrunWidgetSpecV2& specification) = 0;
  // Puts an AI-made widget at that lane and section (lane dashboards) or the best free grid place, scrolls
  // to it, loads its data and saves the dashboard.
  virtual QFuture<void> addAiGeneratedWidgetToLayout(const KestrunWidgetSpecV2& specification, int laneIndex,
                                                     int sectionIndex) = 0;
  // The largest z in that lane and section plus one; 0 for an empty section.
  virtual int findNextZValueForSection(int laneIndex, int sectionIndex) const = 0;
  // Reloads one widget's data; reports errors itself and never fails.
  virtual QFuture<void> reloadWidgetData(const KestrunWidgetSpecV2& specification) = 0;
  virtual void showExportWidgetDialog(const KestrunWidgetSpecV2& specification) = 0;
  // Moves a widget of the phone-sized list and renumbers the small-screen layout of all; does not save.
  virtual void reorderMobileListWidgets(int oldIndex, int newIndex) = 0;
  // Outside edit mode: enters it. In edit mode: saves, and leaves edit mode only after a successful save.
  virtual QFuture<void> toggleDashboardEditing() = 0;
  // The add-widget dialog for that place (no lane and section: the controller's default place).
  virtual void openAddWidgetDialog(QWidget* context, std::optional<int> laneIndex = {},
                                   std::optional<int> sectionIndex = {}, bool addAtTop = false) = 0;

  // --- Empty lanes and sections of a lane dashboard -----------------------------------------------------
  // Without an index: one past the largest lane among the widgets and the markers.
  virtual void addEmptyLane(std::optional<int> atIndex = {}) = 0;
  virtual void removeEmptyLane(int laneIndex) = 0;
  // One past the largest section of that lane among its widgets and markers.
  virtual void addEmptySection(int laneIndex) = 0;
  virtual void removeEmptySection(int laneIndex, int sectionIndex) = 0;

  // --- Copy with described changes ----------------------------------------------------------------------
  // Hands the chat box (ownership too) to the overlay manager, anchored beside `position` (the source
  // widget's rectangle as distances from the window's edges) when given, then scrolls the source widget
  // into view.
  virtual void showCopyWithAdditionsOverlay(QWidget* context, QWidget* chatInterface, int laneIndex,
                                            int sectionIndex, const KestrunWidgetSpecV2& sourceWidget,
                                            std::optional<MenuPosition> position = {}) = 0;
  virtual void hideCopyWithAdditionsOverlay() = 0;

  // --- Dashboard charts ---------------------------------------------------------------------------------
  // A cursor move of a chart (x in epoch milliseconds), published on the app's chart hover bus.
  virtual void handleChartHover(const std::string& widgetId, double x, double y) = 0;
  // Subscribes the chart's cursor to the hover bus; a later call for the same id replaces the earlier.
  virtual void addChartHoverController(const std::string& widgetId, ChartHoverController* controller) = 0;
  virtual void setChartInspectActiveFor(const std::string& widgetId, bool active) = 0;
  // The pointer entered (true) or left (false) a chart: only the active chart's moves reach the others.
  virtual void setChartActive(const std::string& /*widgetId*/, bool /*active*/) {}

 signals:
  void isEditingDashboardChanged(bool editing);
  void isLoadingDashboardsChanged(bool loading);
  // On every replacement of the shown dashboard, even by an equal copy.
  void selectedDashboardChanged();
  void hasUnsavedChangesChanged(bool unsaved);
  void emptyLaneIndicesChanged();
  void emptySectionIndicesChanged();
  void widgetDataReloadCountChanged(int count);
  void isChartInspectActiveChanged(bool active);
};

}  // namespace kestrun
