#include "ui/features/home/dashboard_lanes/lane_dashboard_view.h"

#include <QPointer>
#include <QVBoxLayout>

#include "ui/features/home/dashboard_host.h"
#include "ui/features/home/dashboard_lanes/kestrun_dashboard_adapters.h"
#include "ui/features/home/providers/home_dashboard_scope.h"

namespace kestrun::home {

LaneDashboardBuilders LaneDashboardView::buildersFor(DashboardHost* host, const HomeDashboardActions& a,
                                                     QWidget* rawContext,
                                                     std::function<QWidget*(int, int, bool)> aiWidgetCreatorBuilder) {
  const QPointer<QWidget> context(rawContext);
  LaneDashboardBuilders b;
  b.widgetBuilder = KestrunDashboardAdapters::createWidgetBuilder(host);
  b.iconButtonBuilder = KestrunDashboardAdapters::createIconButtonBuilder();
  b.contextMenuBuilder = KestrunDashboardAdapters::createContextMenuBuilder();
  b.menuItemBuilder = KestrunDashboardAdapters::createMenuItemBuilder(
      host, a.onEditWidget, a.onRemoveWidget,
      [show = a.onShowFullScreen, context](const KestrunWidgetSpecV2& w) {
        if (show) show(w, context);
      },
      [update = a.onUpdateWidget](const KestrunWidgetSpecV2& w) {
        if (update) update(w);
      });
  b.onAddWidget = a.onAddWidget;
  b.onAddSection = a.onAddSection;
  b.onAddLane = a.onAddLane;
  b.onUpdateWidget = [update = a.onUpdateWidget](const KestrunWidgetSpecV2& w) {
    if (update) update(w);
  };
  b.onRemoveWidget = a.onRemoveWidget;
  b.onRemoveEmptyLane = a.onRemoveEmptyLane;
  b.onRemoveEmptySection = a.onRemoveEmptySection;
  b.aiWidgetCreatorBuilder = std::move(aiWidgetCreatorBuilder);
  return b;
}

LaneDashboardView::LaneDashboardView(DashboardHost* host, const HomeDashboardActions& actions, Options o, QWidget* parent)
    : QWidget(parent), host_(host) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  kestrun::LaneDashboardView::Options lo;
  lo.widgets = host->currentDashboardWidgets();
  lo.emptyLanes = host->emptyLaneIndices();
  lo.emptySections = host->emptySectionIndices();
  lo.onRefresh = o.onRefresh;
  lo.isEditing = host->isEditingDashboard();
  lo.scrollController = &host->gridScrollController();
  lo.bottomPadding = o.bottomPadding;
  view_ = new kestrun::LaneDashboardView(lo, buildersFor(host, actions, this, o.aiWidgetCreatorBuilder));
  l->addWidget(view_);
  for (auto signal : {&DashboardHost::selectedDashboardChanged, &DashboardHost::emptyLaneIndicesChanged,
                      &DashboardHost::emptySectionIndicesChanged})
    connect(host, signal, this, &LaneDashboardView::refresh);
  connect(host, &DashboardHost::isEditingDashboardChanged, this, &LaneDashboardView::refresh);
}

void LaneDashboardView::refresh() {
  if (!host_) return;
  view_->setState(host_->currentDashboardWidgets(), host_->emptyLaneIndices(), host_->emptySectionIndices(),
                  host_->isEditingDashboard());
}

}  // namespace kestrun::home
