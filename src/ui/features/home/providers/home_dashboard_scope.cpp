#include "ui/features/home/providers/home_dashboard_scope.h"

#include <QVBoxLayout>

#include "core/features/home/widget_add/copy_with_additions_chat_controller.h"
#include "ui/features/home/dashboard_host.h"
#include "ui/features/home/widget_add/copy_with_additions_chat_interface.h"

namespace kestrun {
namespace {

// Builds the copy-with-changes chat for the widget at its lane and section (grid: its x and y) and asks
// the controller to show it, beside `anchor` when given.
void openCopyWithChanges(const QPointer<DashboardHost>& host, const QPointer<QWidget>& context,
                         const KestrunWidgetSpecV2& source, std::optional<MenuPosition> anchor) {
  openCopyWithChangesChat(host, context, source, static_cast<int>(source.layout().x),
                          static_cast<int>(source.layout().y), anchor);
}

}  // namespace

void openCopyWithChangesChat(DashboardHost* rawHost, QWidget* rawContext, const KestrunWidgetSpecV2& source, int lane,
                             int section, std::optional<MenuPosition> anchor) {
  const QPointer<DashboardHost> host(rawHost);
  const QPointer<QWidget> context(rawContext);
  if (!host) return;
  auto onWidgetCreated = [host, lane, section](const KestrunWidgetSpecV2& made) {
    if (host) host->addAiGeneratedWidgetToLayout(made, lane, section);
  };
  auto nextZValue = [host, lane, section]() -> std::optional<int> {
    if (!host) return std::nullopt;
    return host->findNextZValueForSection(lane, section);
  };
  auto onClose = [host] {
    if (host) host->hideCopyWithAdditionsOverlay();
  };
  CopyWithAdditionsChatOptions options{source, lane, section, onWidgetCreated, nextZValue, onClose};
  host->showCopyWithAdditionsOverlay(context, new CopyWithAdditionsChatInterface(std::move(options)), lane, section,
                                     source, anchor);
}

const HomeDashboardActions* HomeDashboardActions::of(const QWidget* context) {
  HomeDashboardScope* scope = HomeDashboardScope::of(context);
  return scope ? &scope->actions() : nullptr;
}

void removeDashboardWidgetById(DashboardHost& host, const std::string& widgetId) {
  for (const auto& widget : host.currentDashboardWidgets())
    if (widget.id() == widgetId) {
      host.removeWidget(widget);
      return;
    }
}

HomeDashboardScope::HomeDashboardScope(DashboardHost* host, HomePageOperations operations, QWidget* child,
                                       QWidget* parent)
    : QWidget(parent), host_(host), operations_(std::move(operations)), child_(child) {
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  if (child_) l->addWidget(child_);
}

const HomeDashboardActions& HomeDashboardScope::actions() const {
  if (!actions_) actions_ = buildActions(host_, const_cast<HomeDashboardScope*>(this), operations_);
  return *actions_;
}

HomeDashboardScope* HomeDashboardScope::of(const QWidget* context) {
  for (const QWidget* w = context; w; w = w->parentWidget())
    if (auto* scope = qobject_cast<const HomeDashboardScope*>(w)) return const_cast<HomeDashboardScope*>(scope);
  return nullptr;
}

DashboardHost* HomeDashboardScope::hostOf(const QWidget* context) {
  HomeDashboardScope* scope = of(context);
  return scope ? scope->host() : nullptr;
}

HomeDashboardActions HomeDashboardScope::buildActions(DashboardHost* rawHost, QWidget* rawContext,
                                                      HomePageOperations ops) {
  const QPointer<DashboardHost> host(rawHost);
  const QPointer<QWidget> context(rawContext);
  HomeDashboardActions a;
  a.onEditWidget = [host, open = ops.openWidgetEditor](const KestrunWidgetSpecV2& spec) {
    if (host && open) open(spec, host->selectedDashboardName());
  };
  a.onShowFullScreen = [show = ops.showFullScreen](const KestrunWidgetSpecV2& spec, QWidget* from) {
    if (show) show(spec, from);
  };
  a.onOpenDataPoint = [open = ops.openDataPoint](const KestrunWidgetSpecV2& spec, const Json& dataPoint) {
    if (open) open(spec, dataPoint);
  };
  if (ops.attachToAiChat) a.onAttachToAiChat = ops.attachToAiChat;
  a.onUpdateWidget = [host](const KestrunWidgetSpecV2& spec) -> QFuture<void> {
    return host ? host->modifyWidget(spec) : QtFuture::makeReadyFuture();
  };
  a.onCopyWidget = [host](const KestrunWidgetSpecV2& spec) {
    if (host) host->copyWidget(spec);
  };
  a.onCopyWithChanges = [host, context](const KestrunWidgetSpecV2& spec) {
    openCopyWithChanges(host, context, spec, std::nullopt);
  };
  a.onCopyWithChangesAt = [host, context](const KestrunWidgetSpecV2& spec, const MenuPosition& anchor) {
    openCopyWithChanges(host, context, spec, anchor);
  };
  a.onRemoveWidget = [host](const std::string& id) {
    if (host) removeDashboardWidgetById(*host, id);
  };
  // Edit mode goes on before the dialog opens, so a cancelled dialog leaves the dashboard in edit mode.
  a.onAddWidget = [host, open = ops.openAddWidgetDialog](int lane, int section, bool addAtTop) {
    if (!host) return;
    host->setEditingDashboard(true);
    if (open) open(lane, section, addAtTop);
  };
  a.onAddLane = [host](std::optional<int> atIndex) {
    if (host) host->addEmptyLane(atIndex);
  };
  a.onRemoveEmptyLane = [host](int lane) {
    if (host) host->removeEmptyLane(lane);
  };
  a.onAddSection = [host](int lane) {
    if (host) host->addEmptySection(lane);
  };
  a.onRemoveEmptySection = [host](int lane, int section) {
    if (host) host->removeEmptySection(lane, section);
  };
  return a;
}

}  // namespace kestrun
