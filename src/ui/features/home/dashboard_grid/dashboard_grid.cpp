#include "ui/features/home/dashboard_grid/dashboard_grid.h"

#include <QResizeEvent>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/kestrun_widgets/dashboard_lanes/lane_widget.h"
#include "ui/features/home/dashboard_host.h"
#include "ui/kestrun_ui_library/common/empty_dashboard_state.h"
#include "ui/kestrun_ui_library/common/scroll_controller.h"
#include "ui/kestrun_ui_library/dashboard_grid/dashboard_grid_canvas.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icon_svg.h"

namespace kestrun {

namespace {
QWidget* centredSpinner() {
  auto* box = new QWidget;
  auto* col = new QVBoxLayout(box);
  col->addWidget(new KestrunIconSvgBouncySpinAnimated(KestrunSvgVariant::bike), 0, Qt::AlignCenter);
  return box;
}
}  // namespace

DashboardGrid::DashboardGrid(DashboardHost* host, Options options, QWidget* parent)
    : QWidget(parent), host_(host), o_(std::move(options)), stack_(new QStackedLayout(this)), spinner_(centredSpinner()) {
  setObjectName(QStringLiteral("dashboardGrid"));
  stack_->addWidget(spinner_);
  if (host_) {
    connect(host_, &DashboardHost::isLoadingDashboardsChanged, this, [this] { refresh(); });
    connect(host_, &DashboardHost::selectedDashboardChanged, this, [this] { refresh(); });
    connect(host_, &DashboardHost::isEditingDashboardChanged, this, [this](bool editing) {
      if (canvas_) canvas_->setEditing(editing);
      if (!canvas_) return;
      for (const auto& id : canvas_->builtTileIds())
        if (auto* tile = qobject_cast<kestrun::DashboardWidgetWithActionButtons*>(canvas_->tile(id)))
          tile->setEditing(editing);
    });
  }
  refresh();
}

DashboardGrid::~DashboardGrid() { positions_.clear(); }

QString DashboardGrid::shownState() const {
  if (stack_->currentWidget() == spinner_) return QStringLiteral("spinner");
  if (empty_ && stack_->currentWidget() == empty_) return QStringLiteral("empty");
  return QStringLiteral("grid");
}

void DashboardGrid::refresh() {
  if (!host_) return;
  if (host_->isLoadingDashboards()) {
    stack_->setCurrentWidget(spinner_);
    return;
  }
  if (host_->currentDashboardWidgets().empty()) {
    if (!empty_) {
      empty_ = new EmptyDashboardState({.contentBuilder = o_.emptyStateBuilder,
                                        .onAddWidget = o_.onAddWidget,
                                        .onAddLane = {},
                                        .message = QStringLiteral("No widgets yet")});
      stack_->addWidget(empty_);
    }
    stack_->setCurrentWidget(empty_);
    return;
  }
  rebuildGrid(false);
  if (canvas_) stack_->setCurrentWidget(canvas_);
}

void DashboardGrid::rebuildGrid(bool force) {
  if (!host_ || width() <= 0) return;
  const auto widgets = host_->currentDashboardWidgets();
  const int columns = hysteresis_.update(width());
  const std::string key = "dashboard-" + host_->selectedDashboardName();
  if (canvas_ && key != canvasKey_) {
    // Another dashboard: a fresh component.
    delete canvas_.data();
    builtColumns_.reset();
  }
  const double slotHeight = calculateSlotHeight(width(), widgets);
  if (canvas_ && !force && builtColumns_ == columns && gridWidgetsEqual(widgets, builtWidgets_)) {
    canvas_->setSlotHeight(slotHeight);
    return;
  }
  std::set<std::string> changed;
  for (const auto& w : widgets) {
    const auto* before = findLaneWidget(builtWidgets_, w.id());
    if (!before || before->copyWith({.layout = w.layout()}) != w) changed.insert(w.id());
  }
  const auto items = positions_.buildItems(widgets, columns);
  if (!canvas_) {
    DashboardGridCanvas::Options co;
    co.slotHeight = slotHeight;
    co.padding = QMargins(8, 8, 8, static_cast<int>(o_.bottomPadding) + 8);
    co.itemBuilder = [this](const std::string& id, QWidget* parent) { return buildTile(id, parent); };
    co.onPositionChanged = [this](const GridLayoutItem& item) { onPositionChanged(item); };
    canvas_ = new DashboardGridCanvas(items, columns, co);
    canvas_->setEditing(host_->isEditingDashboard());
    host_->gridScrollController().attach(canvas_);
    stack_->addWidget(canvas_);
    canvasKey_ = key;
  } else {
    canvas_->setSlotHeight(slotHeight);
    canvas_->setItems(items, columns, changed);
  }
  builtColumns_ = columns;
  builtWidgets_ = widgets;
}

QWidget* DashboardGrid::buildTile(const std::string& id, QWidget* parent) {
  const auto* spec = findLaneWidget(builtWidgets_, id);
  if (!spec || !host_) return nullptr;
  return new home::DashboardWidgetWithActionButtons(host_, *spec, o_.callbacks, host_->isEditingDashboard(), parent);
}

void DashboardGrid::onPositionChanged(const GridLayoutItem& item) {
  if (!host_) return;
  const auto update = positions_.onPositionChanged(item, host_->currentDashboardWidgets(), host_->isEditingDashboard());
  if (update) host_->updateWidget(*update, item.id);
}

void DashboardGrid::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (host_ && !host_->isLoadingDashboards() && !host_->currentDashboardWidgets().empty()) {
    rebuildGrid(false);
    if (canvas_) stack_->setCurrentWidget(canvas_);
  }
}

}  // namespace kestrun
