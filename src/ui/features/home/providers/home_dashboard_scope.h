#pragma once
// Hands the dashboard views below it the home page controller and the actions a tile can trigger, so that
// the views depend on neither the home page nor its controller's class. Views find both by walking up
// from themselves (`HomeDashboardScope::hostOf`, `HomeDashboardActions::of`).
#include <QFuture>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/kernel/json.h"
#include "core/ui_rules/overlay_geometry.h"

namespace kestrun {

class DashboardHost;
class KestrunWidgetSpecV2;

// The five operations of the home page that the views reach through the scope.
struct HomePageOperations {
  std::function<void(const KestrunWidgetSpecV2&, const std::string& dashboardName)> openWidgetEditor;
  std::function<void(const KestrunWidgetSpecV2&, QWidget* context)> showFullScreen;
  // The record behind a clicked row, route or sample point of the widget.
  std::function<void(const KestrunWidgetSpecV2&, const Json& dataPoint)> openDataPoint;
  std::function<void(std::optional<int> laneIndex, std::optional<int> sectionIndex, bool addAtTop)> openAddWidgetDialog;
  // Empty while there is no AI chat to attach widgets to.
  std::function<void(const KestrunWidgetSpecV2&)> attachToAiChat;
};

// What a tile or a dashboard view can trigger, bound by the scope to its controller, its context and the
// page's operations. Layout edits reach storage only through the controller (see DashboardHost).
struct HomeDashboardActions {
  // The widget editor, naming the controller's selected dashboard.
  std::function<void(const KestrunWidgetSpecV2&)> onEditWidget;
  std::function<void(const KestrunWidgetSpecV2&, QWidget* context)> onShowFullScreen;
  std::function<void(const KestrunWidgetSpecV2&, const Json& dataPoint)> onOpenDataPoint;
  std::function<void(const KestrunWidgetSpecV2&)> onAttachToAiChat;  // empty without an AI chat
  // DashboardHost::modifyWidget: in edit mode only marks unsaved, outside it saves at once.
  std::function<QFuture<void>(const KestrunWidgetSpecV2&)> onUpdateWidget;
  std::function<void(const KestrunWidgetSpecV2&)> onCopyWidget;
  // The copy-with-changes chat for the widget's lane (x) and section (y): in the top-right corner, or
  // beside the given anchor.
  std::function<void(const KestrunWidgetSpecV2&)> onCopyWithChanges;
  std::function<void(const KestrunWidgetSpecV2&, const MenuPosition& anchor)> onCopyWithChangesAt;
  // The first widget of the shown dashboard with that id; nothing when none has it.
  std::function<void(const std::string& widgetId)> onRemoveWidget;
  // Edit mode on first, then the add-widget dialog: a cancelled dialog leaves edit mode on.
  std::function<void(int laneIndex, int sectionIndex, bool addAtTop)> onAddWidget;
  // The empty-lane and empty-section markers of a lane dashboard.
  std::function<void(std::optional<int> atIndex)> onAddLane;
  std::function<void(int laneIndex)> onRemoveEmptyLane;
  std::function<void(int laneIndex)> onAddSection;
  std::function<void(int laneIndex, int sectionIndex)> onRemoveEmptySection;

  // The actions of the nearest scope around `context`, or null.
  static const HomeDashboardActions* of(const QWidget* context);
};

// The copy-with-changes chat for a widget, whose made widget goes to that lane and section; beside the
// anchor when one is given.
void openCopyWithChangesChat(DashboardHost* host, QWidget* context, const KestrunWidgetSpecV2& source, int laneIndex,
                             int sectionIndex, std::optional<MenuPosition> anchor = std::nullopt);

// Removes the first widget of the shown dashboard with that id; nothing when none has it (any more).
void removeDashboardWidgetById(DashboardHost& host, const std::string& widgetId);

class HomeDashboardScope : public QWidget {
  Q_OBJECT
 public:
  HomeDashboardScope(DashboardHost* host, HomePageOperations operations, QWidget* child, QWidget* parent = nullptr);

  DashboardHost* host() const { return host_; }
  QWidget* child() const { return child_; }
  // Created on first use; lives as long as the scope.
  const HomeDashboardActions& actions() const;

  static HomeDashboardScope* of(const QWidget* context);
  static DashboardHost* hostOf(const QWidget* context);

  // The actions bound to a controller, the context they open things from and the page's operations.
  static HomeDashboardActions buildActions(DashboardHost* host, QWidget* context, HomePageOperations operations);

 private:
  QPointer<DashboardHost> host_;
  HomePageOperations operations_;
  QWidget* child_;
  mutable std::optional<HomeDashboardActions> actions_;
};

}  // namespace kestrun
