#include "ui/kestrun_ui_library/dashboard_lanes/dashboard_lane_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dashboard_lanes/dashboard_section_widget.h"
#include "ui/kestrun_ui_library/dashboard_lanes/lane_confirmation.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

DashboardLaneWidget::DashboardLaneWidget(Options options, const LaneDashboardBuilders& builders, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), builders_(builders) {
  setObjectName(QStringLiteral("dashboardLane"));
  auto* col = new QVBoxLayout(this);
  col->setContentsMargins(8, 0, 8, 4);
  col->setSpacing(0);
  if (o_.isEditing && !o_.isStacked) {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(builders_.iconButton(this, lane_glyph::deleteLane, [this] { showDeleteLaneConfirmation(); },
                                        QStringLiteral("Delete lane"), 16));
    col->addLayout(row);
  }
  for (const auto& section : o_.lane.sections) {
    const int lane = o_.lane.laneIndex;
    auto onAddWidget = builders_.onAddWidget;
    col->addWidget(new DashboardSectionWidgetUI({lane, section, o_.widgets, o_.isStacked, o_.laneWidth, o_.isEditing,
                                                 o_.isMobile,
                                                 [onAddWidget, lane](int sectionIndex, bool addAtTop) {
                                                   if (onAddWidget) onAddWidget(lane, sectionIndex, addAtTop);
                                                 }},
                                                builders_));
    col->addSpacing(8);
  }
  if (o_.lane.sections.empty() && o_.isEditing) {
    auto* empty = new ThemedLabel(QStringLiteral("Empty lane"), [] { return appTheme().text.bodySmall; });
    empty->setContentsMargins(24, 24, 24, 24);
    empty->setAlignment(Qt::AlignCenter);
    col->addWidget(empty);
  }
  if (o_.isEditing) {
    auto* add = new KestrunOutlinedIconButton(lane_glyph::add, QStringLiteral("Add Section"), [this] {
      if (builders_.onAddSection) builders_.onAddSection(o_.lane.laneIndex);
    });
    add->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    col->addWidget(add);
  }
}

void DashboardLaneWidget::showDeleteLaneConfirmation() {
  const auto count = o_.lane.sections.size();
  if (count == 0) {
    deleteLane();
    return;
  }
  confirmLaneDeletion(
      this, QStringLiteral("Delete Lane?"),
      QString("Are you sure you want to delete this lane? This will also remove all %1 sections and their widgets.").arg(count),
      [self = QPointer<DashboardLaneWidget>(this)] {
        if (self) self->deleteLane();
      });
}

void DashboardLaneWidget::deleteLane() {
  const int lane = o_.lane.laneIndex;
  removeLaneWidgets(
      o_.widgets, [lane](const KestrunWidgetSpecV2& w) { return w.layout().x == lane; }, builders_.onRemoveWidget,
      [remove = builders_.onRemoveEmptyLane, lane] {
        if (remove) remove(lane);
      });
}

void DashboardLaneWidget::paintEvent(QPaintEvent*) {
  if (!o_.isEditing) return;
  QPainter p(this);
  DottedSideBorderPainter(laneOutlineColor()).paint(p, size());
}

}  // namespace kestrun
