#include "ui/kestrun_ui_library/common/components/dashboard/dashboard_widget_action_overlay.h"

#include <QVBoxLayout>

#include "core/kernel/flag_notifier.h"
#include "core/logging/kestrun_logger.h"
#include "ui/kestrun_ui_library/button/kestrun_buttons.h"
#include "ui/kestrun_ui_library/context_menu/kit_context_menu.h"

namespace kestrun {

std::vector<KestrunMenuItem> toKestrunMenuItems(const std::vector<DashboardActionButtonMenuItem>& items) {
  std::vector<KestrunMenuItem> out;
  out.reserve(items.size());
  for (const auto& item : items) {
    KestrunMenuItem k;
    k.icon = item.icon;
    k.label = QString::fromStdString(item.label);
    k.onTap = item.onTap;
    if (item.iconColor) k.iconColor = QColor::fromRgba(*item.iconColor);
    if (item.textColor) k.textColor = QColor::fromRgba(*item.textColor);
    out.push_back(std::move(k));
  }
  return out;
}

KestrunMenuPosition toKestrunMenuPosition(const MenuPosition& p) { return {p.left, p.top, p.right, p.bottom}; }
MenuPosition toMenuPosition(const KestrunMenuPosition& p) { return {p.left, p.top, p.right, p.bottom}; }

DashboardWidgetActionOverlay::DashboardWidgetActionOverlay(FlagNotifier* isHovered, FlagNotifier* actionsVisible,
                                                           Options options, QWidget* parent)
    : QWidget(parent), hovered_(isHovered), actionsVisible_(actionsVisible), o_(std::move(options)) {
  setObjectName(QStringLiteral("widgetActionsOverlay"));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  const double size = o_.isMobile ? 16 : 14;
  const QString tooltip = QStringLiteral("Widget actions");
  auto onPressed = [this] { showActionsMenu(); };
  if (o_.iconButtonBuilder) {
    button_ = o_.iconButtonBuilder(this, tile_glyph::widgetActions, onPressed, tooltip, size);
  } else {
    KestrunIconButton::Options buttonOptions;
    buttonOptions.tooltip = tooltip;
    buttonOptions.size = size;
    button_ = new KestrunIconButton(tile_glyph::widgetActions, onPressed, buttonOptions);
  }
  button_->setObjectName(QStringLiteral("widgetActionsButton"));
  auto* l = new QVBoxLayout(this);
  l->setContentsMargins(0, 0, 0, 0);
  l->addWidget(button_);
  connect(hovered_, &FlagNotifier::changed, this, &DashboardWidgetActionOverlay::refreshVisibility);
  connect(actionsVisible_, &FlagNotifier::changed, this, &DashboardWidgetActionOverlay::refreshVisibility);
  refreshVisibility();
}

void DashboardWidgetActionOverlay::setEditing(bool editing) {
  o_.isEditing = editing;
  refreshVisibility();
}

void DashboardWidgetActionOverlay::setMobile(bool mobile) {
  o_.isMobile = mobile;
  refreshVisibility();
}

void DashboardWidgetActionOverlay::refreshVisibility() {
  setVisible(isTileActionButtonShown(o_.isMobile, hovered_->value(), actionsVisible_->value(), o_.isEditing));
}

QFuture<void> DashboardWidgetActionOverlay::showActionsMenu() {
  try {
    if (!o_.menuItemBuilder || !o_.contextMenuBuilder) return QtFuture::makeReadyFuture();
    const auto items =
        o_.menuItemBuilder(this, o_.specification, o_.isEditing, o_.isMobile, o_.laneIndex, o_.sectionIndex);
    if (items.empty()) return QtFuture::makeReadyFuture();
    const MenuPosition anchor = toMenuPosition(leftAlignedKestrunMenuPosition(button_));
    return o_.contextMenuBuilder(this, DashboardMenuHelper::bindToAnchor(items, anchor), anchor);
  } catch (const std::exception& error) {
    LogManager::logger().error("Could not open the widget actions menu", std::string(error.what()));
    return QtFuture::makeReadyFuture();
  }
}

}  // namespace kestrun
