#include "ui/kestrun_ui_library/dashboard_lanes/dashboard_section_widget.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/surface_frame.h"
#include "ui/kestrun_ui_library/dashboard_lanes/dashboard_lane_kestrun_widget_wrapper.h"
#include "ui/kestrun_ui_library/dashboard_lanes/lane_confirmation.h"
#include "ui/kestrun_ui_library/theme/theme_manager.h"

namespace kestrun {

DashboardSectionWidgetUI::DashboardSectionWidgetUI(Options options, const LaneDashboardBuilders& builders, QWidget* parent)
    : QWidget(parent), o_(std::move(options)), builders_(builders) {
  setObjectName(QStringLiteral("laneSection"));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 8);
  outer->setSpacing(0);
  const auto deleteButton = [this] {
    return builders_.iconButton(this, lane_glyph::deleteLane, [this] { showDeleteSectionConfirmation(); },
                                QStringLiteral("Delete section"), 16);
  };
  if (o_.isEditing && !o_.isStacked) {
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 0);
    header->setSpacing(8);
    header->addWidget(buildAddButtons());
    header->addStretch(1);
    header->addWidget(deleteButton());
    outer->addLayout(header);
  } else if (o_.isEditing) {
    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 8, 12, 0);
    header->addStretch(1);
    header->addWidget(deleteButton());
    outer->addLayout(header);
  }
  auto* content = new QVBoxLayout;
  content->setContentsMargins(12, 12, 12, 12);
  content->setSpacing(0);
  outer->addLayout(content);
  if (o_.section.widgets.empty()) {
    auto* empty = new ThemedLabel(QStringLiteral("No widgets in this section"), [] { return appTheme().text.bodySmall; });
    empty->setAlignment(Qt::AlignCenter);
    content->addWidget(empty);
    return;
  }
  std::vector<DashboardSectionWidget> fitted;
  for (const auto& w : o_.section.widgets)
    fitted.push_back(fitLaneWidgetToSlot(w, findLaneWidget(o_.widgets, w.widgetId), o_.laneWidth, o_.isEditing));
  const auto tile = [&](const DashboardSectionWidget& w) {
    return new LaneDashboardWidgetWrapper(
        {w, o_.widgets, o_.laneIndex, o_.section.index, o_.laneWidth, o_.isEditing, o_.isMobile}, builders_);
  };
  for (const auto& row : groupLaneRows(fitted)) {
    auto* line = new QHBoxLayout;
    line->setSpacing(8);
    line->addWidget(tile(row.left), 1, Qt::AlignTop);
    if (row.right)
      line->addWidget(tile(*row.right), 1, Qt::AlignTop);
    else if (row.left.size == LaneWidgetSize::half)
      line->addStretch(1);
    content->addLayout(line);
    content->addSpacing(8);
  }
  if (o_.isEditing && !o_.isStacked) {
    content->addSpacing(12);
    content->addWidget(buildAddButtons(), 0, Qt::AlignLeft);
  }
}

QWidget* DashboardSectionWidgetUI::buildAddButtons() {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(8);
  if (builders_.aiWidgetCreatorBuilder) {
    auto* describe = new KestrunTextIconButton(lane_glyph::describe, QStringLiteral("Describe new widget"), [this] {
      builders_.aiWidgetCreatorBuilder(o_.laneIndex, o_.section.index, true);
    });
    describe->setForegroundColor(argb(aiAccentColor(ThemeManager::instance().brightness())));
    row->addWidget(describe);
  }
  auto* add = new KestrunOutlinedIconButton(lane_glyph::add, QStringLiteral("Add widget manually"), [this] {
    if (o_.onAddWidget) o_.onAddWidget(o_.section.index, false);
  });
  add->setFixedWidth(200);
  row->addWidget(add);
  return box;
}

void DashboardSectionWidgetUI::showDeleteSectionConfirmation() {
  const auto count = o_.section.widgets.size();
  if (count == 0) {
    deleteSection();
    return;
  }
  confirmLaneDeletion(this, QStringLiteral("Delete Section?"),
                      QString("Are you sure you want to delete this section? This will also remove all %1 widgets.").arg(count),
                      [self = QPointer<DashboardSectionWidgetUI>(this)] {
                        if (self) self->deleteSection();
                      });
}

void DashboardSectionWidgetUI::deleteSection() {
  const int lane = o_.laneIndex, section = o_.section.index;
  removeLaneWidgets(
      o_.widgets, [lane, section](const KestrunWidgetSpecV2& w) { return w.layout().x == lane && w.layout().y == section; },
      builders_.onRemoveWidget, [remove = builders_.onRemoveEmptySection, lane, section] {
        if (remove) remove(lane, section);
      });
}

void DashboardSectionWidgetUI::paintEvent(QPaintEvent*) {
  if (!o_.isEditing) return;
  QPainter p(this);
  DottedHorizontalBorderPainter(laneOutlineColor()).paint(p, QSize(width(), height() - 8));
}

}  // namespace kestrun
