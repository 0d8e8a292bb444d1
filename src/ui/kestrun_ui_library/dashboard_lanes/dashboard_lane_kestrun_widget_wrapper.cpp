#include "ui/kestrun_ui_library/dashboard_lanes/dashboard_lane_kestrun_widget_wrapper.h"

#include <QDebug>
#include <QLabel>
#include <QVBoxLayout>

#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/common/components/dashboard/base_dashboard_widget_wrapper.h"
#include "ui/kestrun_ui_library/dashboard_lanes/lane_arrow_buttons.h"
#include "ui/kestrun_ui_library/kestrun_icon/kestrun_icons.h"

namespace kestrun {

double LaneDashboardWidgetWrapper::tileWidth(double laneWidth, LaneWidgetSize size) {
  const double full = laneWidth - 16;
  return size == LaneWidgetSize::half ? (full - 8) / 2 : full;
}

LaneDashboardWidgetWrapper::LaneDashboardWidgetWrapper(Options o, const LaneDashboardBuilders& builders, QWidget* parent)
    : QWidget(parent) {
  setObjectName(QStringLiteral("laneTile"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  // At most its slot; the section lays halves out side by side at equal widths.
  setMaximumWidth(static_cast<int>(tileWidth(o.laneWidth, o.sectionWidget.size)));
  const auto* spec = findLaneWidget(o.widgets, o.sectionWidget.widgetId);
  if (!spec) {
    qDebug().noquote() << QString::fromStdString("Widget not found: " + o.sectionWidget.widgetId);
    l->addWidget(buildErrorWidget(o.sectionWidget.widgetId, o.isEditing, builders));
    return;
  }
  const WidgetView view = spec->view();
  if (view == WidgetView::note || view == WidgetView::markdown)
    setMinimumHeight(100);
  else
    setFixedHeight(static_cast<int>(laneTileHeight(view)));

  LaneArrowButtons::Options arrows{*spec, o.sectionWidget, o.widgets, o.laneIndex, o.sectionIndex, o.isEditing, o.isMobile};
  const auto menuItemBuilder = builders.menuItemBuilder;
  const int lane = o.laneIndex, section = o.sectionIndex;
  const bool isEditing = o.isEditing, isMobile = o.isMobile;
  DashboardWidgetWithActionButtons::Options tile{
      .specification = *spec,
      .widgetBuilder = builders.widgetBuilder,
      .iconButtonBuilder = builders.iconButtonBuilder,
      .contextMenuBuilder = builders.contextMenuBuilder,
      .menuItemBuilder =
          [menuItemBuilder, lane, section, isEditing, isMobile](QWidget* context, const KestrunWidgetSpecV2& s, bool, bool,
                                                               int, int) {
            return menuItemBuilder ? menuItemBuilder(context, s, isEditing, isMobile, lane, section)
                                   : std::vector<DashboardActionButtonMenuItem>{};
          },
      .extraOverlayBuilder =
          [arrows, builders](TileOverlayLayer* layer, FlagNotifier*, FlagNotifier*) {
            if (arrows.isEditing) layer->addOverlay(new LaneArrowButtons(arrows, builders), Qt::AlignTop | Qt::AlignLeft);
          },
      .isMobile = o.isMobile,
      .isEditing = o.isEditing,
  };
  tile_ = new DashboardWidgetWithActionButtons(std::move(tile));
  l->addWidget(tile_);
}

QWidget* LaneDashboardWidgetWrapper::buildErrorWidget(const std::string& widgetId, bool isEditing,
                                                      const LaneDashboardBuilders& builders) {
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("laneErrorTile"));
  box->setAttribute(Qt::WA_StyledBackground);
  box->setStyleSheet(QStringLiteral("#laneErrorTile { border: 1px solid #F44336; border-radius: 4px; }"));
  box->setFixedHeight(100);
  setFixedHeight(100);
  auto* col = new QVBoxLayout(box);
  col->setAlignment(Qt::AlignCenter);
  col->setSpacing(8);
  col->addWidget(new GlyphLabel(lane_glyph::alert, 20, QColor(0xF44336)), 0, Qt::AlignHCenter);
  auto* text = new QLabel(QString::fromStdString("Widget not found: " + widgetId));
  text->setStyleSheet(QStringLiteral("color: #F44336; font-size: 12px;"));
  text->setAlignment(Qt::AlignCenter);
  col->addWidget(text);
  if (isEditing) {
    auto onRemove = builders.onRemoveWidget;
    col->addWidget(new KestrunTextButton(QStringLiteral("Remove"), [onRemove, widgetId] {
                     if (onRemove) onRemove(widgetId);
                   }),
                   0, Qt::AlignHCenter);
  }
  return box;
}

}  // namespace kestrun
