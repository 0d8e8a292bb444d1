#include "ui/kestrun_ui_library/dashboard_grid/dashboard_widget_with_action_buttons.h"

#include <QVBoxLayout>

namespace kestrun {

DashboardWidgetWithActionButtons::DashboardWidgetWithActionButtons(Options o, QWidget* parent)
    : QWidget(parent), specification_(o.specification) {
  setObjectName(QStringLiteral("dashboardTile"));
  // The content's box; on a phone-sized library screen the toolkit first set it on a plain surface so its
  // touch feedback had one, which Qt widgets do not need.
  auto* box = new QWidget;
  box->setObjectName(QStringLiteral("dashboardTileContent"));
  auto* boxLayout = new QVBoxLayout(box);
  boxLayout->setContentsMargins(0, 0, 0, 0);
  content_ = o.widgetBuilder ? o.widgetBuilder(box, specification_) : nullptr;
  if (content_) boxLayout->addWidget(content_);

  DashboardWidgetActionOverlay::Options overlayOptions{specification_, o.isEditing, std::move(o.contextMenuBuilder),
                                                       std::move(o.menuItemBuilder), std::move(o.iconButtonBuilder),
                                                       0, 0, o.isMobile};
  auto extra = std::move(o.extraOverlayBuilder);
  wrapper_ = new BaseDashboardWidgetWrapper(
      box, [this, &overlayOptions, &extra](TileOverlayLayer* layer, FlagNotifier* hovered, FlagNotifier* visible) {
        if (extra) extra(layer, hovered, visible);
        actionOverlay_ = new DashboardWidgetActionOverlay(hovered, visible, std::move(overlayOptions));
        layer->addOverlay(actionOverlay_, Qt::AlignTop | Qt::AlignRight);
      });
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(wrapper_);
}

void DashboardWidgetWithActionButtons::setEditing(bool editing) {
  if (actionOverlay_) actionOverlay_->setEditing(editing);
}

void DashboardWidgetWithActionButtons::setMobile(bool mobile) {
  if (actionOverlay_) actionOverlay_->setMobile(mobile);
}

}  // namespace kestrun
