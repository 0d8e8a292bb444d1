#include "ui/kestrun_ui_library/dashboard_lanes/lane_dashboard_view.h"

#include <QHBoxLayout>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "core/kestrun_widgets/dashboard_lanes/lane_layout.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/empty_dashboard_state.h"
#include "ui/kestrun_ui_library/common/scroll_controller.h"
#include "ui/kestrun_ui_library/dashboard_lanes/dashboard_lane_widget.h"
#include "ui/kestrun_ui_library/utils/device_class.h"

namespace kestrun {

LaneDashboardView::LaneDashboardView(Options options, LaneDashboardBuilders builders, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), builders_(std::move(builders)), scroll_(new QScrollArea(this)) {
  setObjectName(QStringLiteral("laneDashboardView"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(scroll_);
  scroll_->setFrameShape(QFrame::NoFrame);
  scroll_->setWidgetResizable(true);
  scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll_->viewport()->setAutoFillBackground(false);
  if (o_.scrollController) o_.scrollController->attach(scroll_);
  rebuild();
}

void LaneDashboardView::setState(std::vector<KestrunWidgetSpecV2> widgets, std::set<int> emptyLanes,
                                 EmptySectionMarkers emptySections, bool isEditing) {
  o_.widgets = std::move(widgets);
  o_.emptyLanes = std::move(emptyLanes);
  o_.emptySections = std::move(emptySections);
  o_.isEditing = isEditing;
  builtFor_.clear();
  rebuild();
}

void LaneDashboardView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  rebuild();
}

void LaneDashboardView::rebuild() {
  const double width = std::max(0, this->width());
  const auto lanes = LanesFromWidgets::buildLanes(o_.widgets, o_.emptyLanes, o_.emptySections);
  QString key;
  if (lanes.empty()) {
    key = QStringLiteral("empty");
  } else if (LaneLayout::isStacked(width)) {
    key = QStringLiteral("stacked:%1").arg(width);
  } else {
    const auto c = LaneLayout::balanceColumns(lanes, o_.widgets, width);
    key = QStringLiteral("columns:%1:%2").arg(c.laneWidth).arg(c.lanes.size());
  }
  key += QStringLiteral(":%1").arg(isMobileSize(this));
  if (key == builtFor_) return;
  builtFor_ = key;
  const int offset = scroll_->verticalScrollBar()->value();
  // The old content goes later: its buttons may be what asked for this rebuild.
  if (QWidget* old = scroll_->takeWidget()) {
    old->hide();
    old->deleteLater();
  }
  QWidget* content;
  if (lanes.empty()) {
    kind_ = QStringLiteral("empty");
    columns_.clear();
    content = buildEmptyState();
  } else if (LaneLayout::isStacked(width)) {
    kind_ = QStringLiteral("stacked");
    content = buildStackedLayout(lanes, width);
  } else {
    kind_ = QStringLiteral("columns");
    content = buildSideBySideLayout(lanes, width);
  }
  content->setAutoFillBackground(false);
  scroll_->setWidget(content);
  scroll_->verticalScrollBar()->setValue(offset);
}

QWidget* LaneDashboardView::laneWidget(const DashboardLaneRenderable& lane, bool stacked, double laneWidth) {
  auto* w = new DashboardLaneWidget({lane, o_.widgets, stacked, laneWidth, o_.isEditing, isMobileSize(this)}, builders_);
  w->setFixedWidth(static_cast<int>(laneWidth));
  return w;
}

QWidget* LaneDashboardView::buildSideBySideLayout(const std::vector<DashboardLaneRenderable>& lanes, double width) {
  const auto balanced = LaneLayout::balanceColumns(lanes, o_.widgets, width);
  laneWidth_ = balanced.laneWidth;
  columns_.clear();
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  auto* row = new QHBoxLayout;
  row->setSpacing(0);
  row->addStretch(1);
  for (const auto& lanesOfColumn : balanced.lanes) {
    auto* column = new QVBoxLayout;
    column->setContentsMargins(8, 8, 8, 8);
    column->setSpacing(16);
    std::vector<int> indices;
    for (int i : lanesOfColumn) {
      column->addWidget(laneWidget(lanes[static_cast<size_t>(i)], false, laneWidth_), 0, Qt::AlignTop);
      indices.push_back(lanes[static_cast<size_t>(i)].laneIndex);
    }
    column->addStretch(1);
    columns_.push_back(std::move(indices));
    row->addLayout(column);
  }
  row->addStretch(1);
  col->addLayout(row);
  if (o_.isEditing) {
    auto onAddLane = builders_.onAddLane;
    auto* add = new KestrunOutlinedButton(QStringLiteral("+ Add Lane"), [onAddLane] {
      if (onAddLane) onAddLane(std::nullopt);
    });
    add->setMaximumWidth(static_cast<int>(laneWidth_));
    add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* line = new QHBoxLayout;
    line->setContentsMargins(8, 8, 8, 8);
    line->addWidget(add, 0, Qt::AlignHCenter);
    col->addLayout(line);
  }
  if (o_.bottomPadding > 0) col->addSpacing(static_cast<int>(o_.bottomPadding));
  col->addStretch(1);
  return content;
}

QWidget* LaneDashboardView::buildStackedLayout(const std::vector<DashboardLaneRenderable>& lanes, double width) {
  laneWidth_ = std::max(0.0, width - 16);
  std::vector<int> indices;
  auto* content = new QWidget;
  auto* col = new QVBoxLayout(content);
  col->setContentsMargins(8, 8, 8, 8);
  col->setSpacing(16);
  for (const auto& lane : lanes) {
    col->addWidget(laneWidget(lane, true, laneWidth_));
    indices.push_back(lane.laneIndex);
  }
  columns_ = {indices};
  if (o_.bottomPadding > 0) col->addSpacing(static_cast<int>(o_.bottomPadding));
  col->addStretch(1);
  return content;
}

QWidget* LaneDashboardView::buildEmptyState() {
  EmptyDashboardState::Options e;
  if (builders_.aiWidgetCreatorBuilder) {
    auto creator = builders_.aiWidgetCreatorBuilder;
    e.contentBuilder = [creator] { return creator(0, 0, false); };
  }
  auto onAddWidget = builders_.onAddWidget;
  auto onAddLane = builders_.onAddLane;
  e.onAddWidget = [onAddWidget] {
    if (onAddWidget) onAddWidget(0, 0, false);
  };
  e.onAddLane = [onAddLane] {
    if (onAddLane) onAddLane(std::nullopt);
  };
  e.message = QStringLiteral("No lanes yet");
  auto* box = new QWidget;
  auto* col = new QVBoxLayout(box);
  col->addStretch(1);
  emptyState_ = new EmptyDashboardState(e);
  col->addWidget(emptyState_);
  col->addStretch(1);
  return box;
}

}  // namespace kestrun
